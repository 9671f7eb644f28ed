// A centre's tablet: pairing this browser with the centre's records server (기관 연결, a
// 6-digit code on a large keypad), the 누구세요? choice of who plays, the chosen name in the
// top bar, and the player's own medicine list. The device token lives in localStorage, the
// chosen player in sessionStorage; names are shown as text, never as markup.
import { FACTS } from "./facts.js";
import { medicines } from "./medicines.js";
import { outbox } from "./outbox.js";
// The report reads the chosen player under the same name.
import { PLAYER_KEY } from "./record_reader.js";

const TOKEN_KEY = "byeorisom-device";
// The last list of players the server gave, so a tablet reloaded offline still asks.
const PLAYERS_KEY = "byeorisom-players";
// Set when the server refused the token: the page offers to pair again.
const REVOKED_KEY = "byeorisom-device-revoked";
const CODE_LENGTH = 6;
// A press this soon after a screen here changed is the second half of a double tap: it
// must not choose a name or start a game on the screen that came up under the finger.
const DOUBLE_TAP_MS = FACTS.doubleTapMs;
const HEALTH_TIMEOUT_MS = 5000;

const MESSAGES = {
  pairTitle: "기관 연결",
  pairHelp: "기관에서 받은 연결 번호 6자리를 눌러 주세요.",
  pairButton: "기관 연결",
  connect: "연결하기",
  close: "닫기",
  erase: "지우기",
  eraseAll: "모두 지우기",
  codeShort: "연결 번호 6자리를 모두 눌러 주세요.",
  codeWrong: "연결 번호가 맞지 않거나 시간이 지났어요.",
  tooMany: "잘못 누른 횟수가 많아요. 잠시 뒤에 다시 해 주세요.",
  unreachable: "기관 서버에 연결할 수 없어요. 인터넷 연결을 확인하고 다시 눌러 주세요.",
  serverTrouble: "기관 서버가 지금 연결을 받지 못해요. 잠시 뒤에 다시 해 주세요.",
  connecting: "연결하고 있어요…",
  paired: "기관에 연결되었어요.",
  revoked: "이 기기의 기관 연결이 끊겼어요. 기관에서 새 연결 번호를 받아 다시 연결해 주세요.",
  who: "누구세요?",
  whoHelp: "이름을 눌러 주세요.",
  noPlayers: "아직 등록된 분이 없어요. 기관 담당자에게 말씀해 주세요.",
  playersUnreachable: "이름 목록을 불러오지 못했어요. 잠시 뒤에 다시 눌러 주세요.",
  reload: "다시 불러오기",
  loadingPlayers: "이름 목록을 불러오고 있어요…",
  change: "다른 분으로 바꾸기",
  playerLine: (name) => name + " 님",
  codeLabel: (count) => "연결 번호, " + count + "자리 눌림",
};

const served = location.protocol === "http:" || location.protocol === "https:";

// ---- Stored state ----

function readLocal(key) {
  try {
    return window.localStorage.getItem(key);
  } catch (error) {
    return null;
  }
}

function writeLocal(key, value) {
  try {
    if (value === null) {
      window.localStorage.removeItem(key);
    } else {
      window.localStorage.setItem(key, value);
    }
  } catch (error) {
    // Without storage the tablet pairs again on its next visit.
  }
}

function token() {
  const value = readLocal(TOKEN_KEY);
  return value && value.length > 0 ? value : null;
}

function asPlayer(value) {
  return value &&
    Number.isInteger(value.id) &&
    value.id > 0 &&
    typeof value.name === "string"
    ? { id: value.id, name: value.name }
    : null;
}

// The player chosen in this tab, or null. It stays while the token is refused, so the
// records made meanwhile wait in the outbox for the next pairing.
function player() {
  try {
    return asPlayer(JSON.parse(window.sessionStorage.getItem(PLAYER_KEY)));
  } catch (error) {
    return null;
  }
}

function setPlayer(value) {
  try {
    if (value) {
      window.sessionStorage.setItem(PLAYER_KEY, JSON.stringify(value));
    } else {
      window.sessionStorage.removeItem(PLAYER_KEY);
    }
  } catch (error) {
    // The choice then lasts for this page only.
  }
  chosenHere = value;
}

// A choice that sessionStorage would not keep still holds for this page.
let chosenHere = null;
const chosen = () => player() || chosenHere;

function cachedPlayers() {
  try {
    const list = JSON.parse(readLocal(PLAYERS_KEY));
    return Array.isArray(list) ? list.map(asPlayer).filter(Boolean) : null;
  } catch (error) {
    return null;
  }
}

// ---- Talking to the server ----

function request(method, path, body, withToken) {
  const headers = { Accept: "application/json" };
  if (body !== undefined) {
    headers["Content-Type"] = "application/json";
  }
  if (withToken) {
    headers.Authorization = "Bearer " + withToken;
  }
  return fetch(path, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
    cache: "no-store",
    credentials: "omit",
  }).then((response) =>
    response
      .json()
      .catch(() => null)
      .then((json) => ({ status: response.status, json })),
  );
}

// The Korean reason the server gave, when it gave one.
const reasonOf = (reply, fallback) =>
  reply.json && typeof reply.json.error === "string" && reply.json.error !== ""
    ? reply.json.error
    : fallback;

// Whether this page is served by a records server (then it can offer 기관 연결).
function askHealth() {
  if (!served || typeof fetch !== "function") {
    return Promise.resolve(false);
  }
  const controller = typeof AbortController === "function" ? new AbortController() : null;
  const timer = controller ? setTimeout(() => controller.abort(), HEALTH_TIMEOUT_MS) : null;
  return fetch("api/v1/health", {
    cache: "no-store",
    credentials: "omit",
    signal: controller ? controller.signal : undefined,
  })
    .then((response) => (response.ok ? response.json() : null))
    .then((json) => Boolean(json && json.server === "byeorisom" && json.api === 1))
    .catch(() => false)
    .finally(() => clearTimeout(timer));
}

// The server refused the token: forgotten, and the page offers to pair again. The chosen
// player stays, and the outbox keeps what it holds.
function revoked() {
  if (token() !== null) {
    writeLocal(TOKEN_KEY, null);
  }
  writeLocal(REVOKED_KEY, "1");
  serverHere = serverHere || served;
  refresh();
}

function fetchPlayers() {
  const device = token();
  if (!device) {
    return Promise.resolve(null);
  }
  return request("GET", "api/v1/players", undefined, device).then((reply) => {
    if (reply.status === 401) {
      revoked();
      return null;
    }
    if (reply.status !== 200 || !Array.isArray(reply.json)) {
      throw new Error("players " + reply.status);
    }
    const list = reply.json.map(asPlayer).filter(Boolean);
    writeLocal(PLAYERS_KEY, JSON.stringify(list));
    return list;
  });
}

// Hands the chosen player's own medicine list to the game as the server gave it (an empty
// list means the built-in table); without an answer the game keeps what it had.
function loadMedicines(chosenPlayer) {
  const device = token();
  if (!chosenPlayer || !device) {
    return;
  }
  request("GET", "api/v1/players/" + chosenPlayer.id + "/medicines", undefined, device)
    .then((reply) => {
      if (reply.status === 401) {
        revoked();
        return;
      }
      const list = reply.json && reply.json.medicines;
      if (reply.status === 200 && Array.isArray(list) && chosen() && chosen().id === chosenPlayer.id) {
        medicines.useForPlayer(list);
      }
    })
    .catch(() => {});
}

// ---- The page's parts (only on the game page) ----

const menuBox = document.getElementById("menu-box");
const menu = document.getElementById("menu");
let serverHere = false;

function element(tag, attributes, text) {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes || {})) {
    made.setAttribute(name, value);
  }
  if (text !== undefined) {
    made.textContent = text;
  }
  return made;
}

// Presses here must not reach the menu behind, which starts a game on any press.
function keepFromMenu(node) {
  for (const type of ["click", "mousedown", "pointerdown"]) {
    node.addEventListener(type, (event) => event.stopPropagation());
  }
}

let ui = null;
let pressGuardUntil = 0;

function guardPresses() {
  pressGuardUntil = performance.now() + DOUBLE_TAP_MS;
}

window.addEventListener(
  "click",
  (event) => {
    if (performance.now() < pressGuardUntil) {
      event.stopImmediatePropagation();
      event.preventDefault();
    }
  },
  { capture: true },
);

function buildUi() {
  // On the menu: who plays now, a way to change, the pairing button and its notice.
  const link = element("div", { id: "center-link", hidden: "" });
  const playerLine = element("p", { id: "player-line", hidden: "" });
  const playerName = element("span", { id: "player-name" });
  const changeButton = element(
    "button",
    { type: "button", id: "change-player", class: "button secondary small" },
    MESSAGES.change,
  );
  playerLine.append(playerName, changeButton);
  const pairButton = element(
    "button",
    { type: "button", id: "pair-button", class: "button secondary", hidden: "" },
    MESSAGES.pairButton,
  );
  const linkNotice = element("p", { id: "pair-notice", role: "status", hidden: "" });
  link.append(playerLine, linkNotice, pairButton);
  keepFromMenu(link);
  const records = document.getElementById("records");
  menuBox.insertBefore(link, records);

  // 누구세요?: one large button per player.
  const who = element("section", { id: "who", "aria-labelledby": "who-title", hidden: "" });
  const whoBox = element("div", { id: "who-box" });
  const whoTitle = element("h1", { id: "who-title" }, MESSAGES.who);
  const whoHelp = element("p", { id: "who-help" }, MESSAGES.whoHelp);
  const whoButtons = element("div", { id: "who-buttons" });
  const whoMessage = element("p", { id: "who-message", role: "status", hidden: "" });
  const whoReload = element(
    "button",
    { type: "button", id: "who-reload", class: "button secondary", hidden: "" },
    MESSAGES.reload,
  );
  whoBox.append(whoTitle, whoHelp, whoButtons, whoMessage, whoReload);
  who.append(whoBox);
  keepFromMenu(who);

  // 기관 연결: the code on a large keypad.
  // A whole screen of its own, over the menu, as 누구세요? is.
  const panel = element("section", {
    id: "pair-panel",
    "aria-labelledby": "pair-title",
    hidden: "",
  });
  const panelBox = element("div", { id: "pair-box" });
  const panelTitle = element("h2", { id: "pair-title" }, MESSAGES.pairTitle);
  const panelHelp = element("p", { id: "pair-help" }, MESSAGES.pairHelp);
  const codeBox = element("div", { id: "pair-code", role: "status", "aria-live": "polite" });
  const cells = [];
  for (let i = 0; i < CODE_LENGTH; i++) {
    const cell = element("span", { class: "code-cell" });
    cells.push(cell);
    codeBox.append(cell);
  }
  const keypad = element("div", { id: "pair-keypad" });
  for (const key of ["1", "2", "3", "4", "5", "6", "7", "8", "9", "clear", "0", "back"]) {
    const label = key === "clear" ? MESSAGES.eraseAll : key === "back" ? MESSAGES.erase : key;
    const button = element(
      "button",
      { type: "button", class: "button secondary key", "data-key": key },
      label,
    );
    if (key === "clear" || key === "back") {
      button.classList.add("key-word");
    }
    keypad.append(button);
  }
  const panelMessage = element("p", { id: "pair-message", role: "alert", hidden: "" });
  const panelButtons = element("div", { id: "pair-buttons" });
  const connectButton = element(
    "button",
    { type: "button", id: "pair-connect", class: "button primary big" },
    MESSAGES.connect,
  );
  const closeButton = element(
    "button",
    { type: "button", id: "pair-close", class: "button secondary big" },
    MESSAGES.close,
  );
  panelButtons.append(connectButton, closeButton);
  panelBox.append(panelTitle, panelHelp, codeBox, keypad, panelMessage, panelButtons);
  panel.append(panelBox);
  keepFromMenu(panel);

  document.body.append(who, panel);
  return {
    link,
    playerLine,
    playerName,
    changeButton,
    pairButton,
    linkNotice,
    who,
    whoButtons,
    whoMessage,
    whoReload,
    panel,
    cells,
    keypad,
    codeBox,
    panelMessage,
    connectButton,
    closeButton,
  };
}

// ---- The code keypad ----

let code = "";
let connecting = false;

function showCode() {
  ui.cells.forEach((cell, i) => {
    cell.textContent = code[i] || "";
    cell.classList.toggle("filled", i < code.length);
  });
  ui.codeBox.setAttribute("aria-label", MESSAGES.codeLabel(code.length));
}

function setPanelMessage(text) {
  ui.panelMessage.textContent = text || "";
  ui.panelMessage.hidden = !text;
}

function press(key) {
  if (connecting) {
    return;
  }
  if (key === "back") {
    code = code.slice(0, -1);
  } else if (key === "clear") {
    code = "";
  } else if (/^[0-9]$/.test(key) && code.length < CODE_LENGTH) {
    code += key;
  }
  setPanelMessage("");
  showCode();
}

function openPanel() {
  code = "";
  showCode();
  setPanelMessage("");
  ui.panel.hidden = false;
  ui.connectButton.focus({ preventScroll: true });
}

function closePanel() {
  ui.panel.hidden = true;
  refresh();
}

function connect() {
  if (connecting) {
    return;
  }
  if (code.length !== CODE_LENGTH) {
    setPanelMessage(MESSAGES.codeShort);
    return;
  }
  connecting = true;
  ui.connectButton.disabled = true;
  setPanelMessage(MESSAGES.connecting);
  request("POST", "api/v1/devices", { code })
    .then(
      (reply) => {
        const deviceToken = reply.json && reply.json.device_token;
        if ((reply.status === 201 || reply.status === 200) && typeof deviceToken === "string" && deviceToken !== "") {
          writeLocal(TOKEN_KEY, deviceToken);
          writeLocal(REVOKED_KEY, null);
          code = "";
          guardPresses();
          ui.panel.hidden = true;
          players = null;
          refresh();
          // What waited in the outbox goes out under the new pairing.
          outbox.wake();
          return;
        }
        code = "";
        showCode();
        if (reply.status === 401 || reply.status === 400 || reply.status === 422) {
          setPanelMessage(reasonOf(reply, MESSAGES.codeWrong));
        } else if (reply.status === 429) {
          setPanelMessage(reasonOf(reply, MESSAGES.tooMany));
        } else {
          setPanelMessage(MESSAGES.serverTrouble);
        }
      },
      () => setPanelMessage(MESSAGES.unreachable),
    )
    .finally(() => {
      connecting = false;
      ui.connectButton.disabled = false;
    });
}

// ---- 누구세요? ----

// The server's list once fetched in this page; null until then.
let players = null;
let loadingPlayers = false;

function whoMessage(text, offerReload) {
  ui.whoMessage.textContent = text || "";
  ui.whoMessage.hidden = !text;
  ui.whoReload.hidden = !offerReload;
}

function showPlayers(list) {
  ui.whoButtons.replaceChildren(
    ...list.map((entry) => {
      const button = element("button", { type: "button", class: "button primary big who-name" });
      button.textContent = entry.name;
      button.dataset.player = String(entry.id);
      button.addEventListener("click", () => choose(entry));
      return button;
    }),
  );
  whoMessage(list.length === 0 ? MESSAGES.noPlayers : "", list.length === 0);
}

function loadPlayers() {
  if (loadingPlayers) {
    return;
  }
  loadingPlayers = true;
  const cached = cachedPlayers();
  if (cached && players === null) {
    showPlayers(cached);
  } else if (players === null) {
    ui.whoButtons.replaceChildren();
    whoMessage(MESSAGES.loadingPlayers, false);
  }
  fetchPlayers()
    .then(
      (list) => {
        if (list) {
          players = list;
          showPlayers(list);
        }
      },
      () => {
        if (!cached) {
          whoMessage(MESSAGES.playersUnreachable, true);
        }
      },
    )
    .finally(() => {
      loadingPlayers = false;
    });
}

function choose(entry) {
  guardPresses();
  setPlayer(entry);
  refresh();
  loadMedicines(entry);
  const start = document.getElementById("start-button");
  if (start && !menu.hidden) {
    start.focus({ preventScroll: true });
  }
}

// ---- Keeping the parts in step ----

function refresh() {
  if (!ui) {
    return;
  }
  const paired = token() !== null;
  const current = chosen();
  const wasRevoked = readLocal(REVOKED_KEY) === "1";
  const menuShown = !menu.hidden;

  ui.pairButton.hidden = paired || !serverHere;
  ui.linkNotice.hidden = paired || !wasRevoked;
  ui.linkNotice.textContent = wasRevoked && !paired ? MESSAGES.revoked : "";
  ui.playerLine.hidden = !current;
  ui.playerName.textContent = current ? MESSAGES.playerLine(current.name) : "";
  ui.changeButton.hidden = !paired;
  ui.link.hidden = ui.pairButton.hidden && ui.linkNotice.hidden && ui.playerLine.hidden;

  const asking = paired && !current && menuShown && ui.panel.hidden;
  const wasAsking = !ui.who.hidden;
  ui.who.hidden = !asking;
  if (asking && !wasAsking) {
    loadPlayers();
    const first = ui.whoButtons.querySelector("button");
    (first || ui.who).focus({ preventScroll: true });
  }
}

// Puts the chosen name in the top bar's right part, under the game's own line.
function showInTopBar(container) {
  const current = chosen();
  if (!current || !container) {
    return;
  }
  const line = element("div", { id: "hud-player" });
  line.textContent = MESSAGES.playerLine(current.name);
  container.append(line);
}

if (menuBox && menu) {
  ui = buildUi();
  ui.pairButton.addEventListener("click", openPanel);
  ui.changeButton.addEventListener("click", () => {
    guardPresses();
    setPlayer(null);
    medicines.useForPlayer(null);
    players = null;
    refresh();
  });
  ui.whoReload.addEventListener("click", () => {
    players = null;
    loadPlayers();
  });
  ui.keypad.addEventListener("click", (event) => {
    const key = event.target.closest("button[data-key]");
    if (key) {
      press(key.dataset.key);
    }
  });
  ui.connectButton.addEventListener("click", connect);
  ui.closeButton.addEventListener("click", closePanel);
  ui.panel.addEventListener("keydown", (event) => {
    if (/^[0-9]$/.test(event.key)) {
      press(event.key);
    } else if (event.key === "Backspace") {
      press("back");
    } else if (event.key === "Escape") {
      closePanel();
    } else if (event.key === "Enter" && !(event.target instanceof Element && event.target.closest("button"))) {
      connect();
    } else {
      return;
    }
    event.preventDefault();
    event.stopPropagation();
  });
  // The menu is shown and hidden by the game's state; the parts over it follow.
  new MutationObserver(refresh).observe(menu, { attributes: true, attributeFilter: ["hidden"] });
  refresh();
  askHealth().then((here) => {
    serverHere = here;
    refresh();
  });
  const current = chosen();
  if (current && token()) {
    loadMedicines(current);
  }
}

export const pairing = {
  token,
  player: chosen,
  revoked,
  showInTopBar,
  refresh,
};
