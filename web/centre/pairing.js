// A paired device: pairing this browser with the centre's records server (기관 연결, a
// 6-digit code on a large keypad); on a centre's shared tablet the 누구세요? choice of who
// plays before every game (after each game, and after a few idle minutes, again), on a
// resident's own device that resident without asking; the chosen name in the top bar, the
// player's own medicine list and the level they go on from. The device token lives in
// localStorage, the chosen player in sessionStorage; names are shown as text, never markup.
// Its parts are built and listen once start() is called.
import { FACTS } from "../shared/facts.js";
import { medicines } from "../game/medicines.js";
// The report reads the chosen player under the same name.
import { PLAYER_KEY } from "../records/record_reader.js";

const TOKEN_KEY = "byeorisom-device";
// The last list of players the server gave, so a tablet reloaded offline still asks.
const PLAYERS_KEY = "byeorisom-players";
// Set when the server refused the token: the page offers to pair again.
const REVOKED_KEY = "byeorisom-device-revoked";
// "home" for one resident's own device, else a centre's shared tablet.
const KIND_KEY = "byeorisom-device-kind";
// Who played last in this tab, offered in one tap on the next 누구세요?.
const LAST_KEY = "byeorisom-last-player";
// The highest level each resident finished on this device, by id: with what the server
// last said, where they go on from while the outbox has not reached it.
const PROGRESS_KEY = "byeorisom-progress";
// A centre's tablet left this long on the start screen asks 누구세요? again.
const IDLE_MS = 3 * 60 * 1000;
const IDLE_CHECK_MS = 5000;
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
  again: (name, note) => name + " 님" + (note ? "(" + note + ")" : "") + ", 계속하시겠어요?",
  againButton: "네, 계속하기",
  againHelp: "다른 분이면 아래에서 이름을 눌러 주세요.",
  noPlayers: "아직 등록된 분이 없어요. 기관 담당자에게 말씀해 주세요.",
  playersUnreachable: "이름 목록을 불러오지 못했어요. 잠시 뒤에 다시 눌러 주세요.",
  reload: "다시 불러오기",
  loadingPlayers: "이름 목록을 불러오고 있어요…",
  change: "다른 분으로 바꾸기",
  playerLine: (name, note) => name + " 님" + (note ? " · " + note : ""),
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

// A player as the server lists them: the note tells two of one name apart, `resume` is
// the level they go on from (0: none).
function asPlayer(value) {
  if (!(value && Number.isInteger(value.id) && value.id > 0 && typeof value.name === "string")) {
    return null;
  }
  const resume = Number.isInteger(value.resume_level) ? value.resume_level : value.resume;
  return {
    id: value.id,
    name: value.name,
    note: typeof value.note === "string" ? value.note : "",
    resume: Number.isInteger(resume) && resume > 0 ? resume : 0,
    slow_feedback: value.slow_feedback === true,
  };
}

const homeDevice = () => readLocal(KIND_KEY) === "home";
// A device paired now, or whose pairing the server refused: its games are still a
// resident's, waiting in the outbox for the next pairing.
const pairedOnce = () => token() !== null || readLocal(REVOKED_KEY) === "1";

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

// Who played last, offered again in one tap; null when nobody.
function lastPlayer() {
  try {
    return asPlayer(JSON.parse(window.sessionStorage.getItem(LAST_KEY)));
  } catch (error) {
    return null;
  }
}

function setLastPlayer(value) {
  try {
    if (value) {
      window.sessionStorage.setItem(LAST_KEY, JSON.stringify(value));
    } else {
      window.sessionStorage.removeItem(LAST_KEY);
    }
  } catch (error) {
    // Then the next 누구세요? offers the names only.
  }
}

// ---- Each resident's progress ----

function progress() {
  try {
    const kept = JSON.parse(readLocal(PROGRESS_KEY));
    return kept && typeof kept === "object" ? kept : {};
  } catch (error) {
    return {};
  }
}

// The highest level the chosen player has finished, as far as this device knows: what the
// server said when it last listed them, or what they finished here since.
function finishedLevel() {
  const current = chosen();
  if (!current) {
    return 0;
  }
  const listed = (cachedPlayers() || []).find((entry) => entry.id === current.id) || current;
  const fromServer = listed.resume > 0 ? listed.resume - 1 : 0;
  const here = Number(progress()[current.id]);
  return Math.max(fromServer, Number.isInteger(here) ? here : 0);
}

// The game finished `level` for the chosen player.
function levelFinished(level) {
  const current = chosen();
  if (!current || !Number.isInteger(level) || level <= 0) {
    return;
  }
  const kept = progress();
  if (!(Number(kept[current.id]) >= level)) {
    kept[current.id] = level;
    writeLocal(PROGRESS_KEY, JSON.stringify(kept));
  }
}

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
      if (
        reply.status === 200 &&
        Array.isArray(list) &&
        chosen() &&
        chosen().id === chosenPlayer.id
      ) {
        medicines.useForPlayer(list);
      }
    })
    .catch(() => {});
}

// ---- The page's parts (only on the game page) ----

let menuBox = null;
let menu = null;
let serverHere = false;
// Told when this device has just been paired (start() is given it).
let paired = () => {};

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

function guardClicks() {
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
}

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
  // A modal dialog while it shows (`refresh`): nothing behind it is reachable then.
  const who = element("section", {
    id: "who",
    "aria-labelledby": "who-title",
    tabindex: "-1",
    hidden: "",
  });
  const whoBox = element("div", { id: "who-box" });
  const whoTitle = element("h1", { id: "who-title" }, MESSAGES.who);
  // The one who played last, in one tap.
  const again = element("div", { id: "who-again", hidden: "" });
  const againText = element("p", { id: "who-again-text" });
  const againButton = element(
    "button",
    { type: "button", id: "who-continue", class: "button primary big" },
    MESSAGES.againButton,
  );
  again.append(againText, againButton);
  const whoHelp = element("p", { id: "who-help" }, MESSAGES.whoHelp);
  const whoButtons = element("div", { id: "who-buttons" });
  const whoMessage = element("p", { id: "who-message", role: "status", hidden: "" });
  const whoReload = element(
    "button",
    { type: "button", id: "who-reload", class: "button secondary", hidden: "" },
    MESSAGES.reload,
  );
  // A refused pairing: said here too, with the way to pair again.
  const whoRevoked = element("p", { id: "who-revoked", hidden: "" }, MESSAGES.revoked);
  const whoPair = element(
    "button",
    { type: "button", id: "who-pair", class: "button secondary", hidden: "" },
    MESSAGES.pairButton,
  );
  whoBox.append(whoTitle, again, whoHelp, whoButtons, whoMessage, whoReload, whoRevoked, whoPair);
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
    whoRevoked,
    whoPair,
    again,
    againText,
    againButton,
    whoHelp,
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
  holdModal(ui.panel);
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
        if (
          (reply.status === 201 || reply.status === 200) &&
          typeof deviceToken === "string" &&
          deviceToken !== ""
        ) {
          writeLocal(TOKEN_KEY, deviceToken);
          const kind = reply.json.kind === "home" ? "home" : "centre";
          const owner =
            kind === "home" && Number.isInteger(reply.json.player) ? reply.json.player : null;
          const before = chosen();
          // Records waiting from before stay theirs; a new kind of pairing, or a device now
          // another resident's own, asks afresh.
          if (readLocal(KIND_KEY) !== kind || (owner !== null && before && before.id !== owner)) {
            setPlayer(null);
            setLastPlayer(null);
          }
          // The names the last pairing listed are not this one's.
          writeLocal(PLAYERS_KEY, null);
          writeLocal(KIND_KEY, kind);
          writeLocal(REVOKED_KEY, null);
          code = "";
          guardPresses();
          ui.panel.hidden = true;
          players = null;
          refresh();
          // What waited in the outbox goes out under the new pairing.
          paired();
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
      if (entry.note) {
        // Small under the name: what tells two residents of one name apart.
        button.append(element("span", { class: "who-note" }, entry.note));
        button.setAttribute("aria-label", entry.name + ", " + entry.note);
      }
      button.dataset.player = String(entry.id);
      button.addEventListener("click", () => choose(entry));
      return button;
    }),
  );
  whoMessage(list.length === 0 ? MESSAGES.noPlayers : "", list.length === 0);
  // The names came after the dialog opened: the keyboard goes to the first.
  if (
    !ui.who.hidden &&
    (!ui.who.contains(document.activeElement) || document.activeElement === ui.who)
  ) {
    const first = ui.again.hidden ? ui.whoButtons.querySelector("button") : ui.againButton;
    if (first) {
      first.focus({ preventScroll: true });
    }
  }
  // A resident's own device is theirs: chosen without asking.
  if (homeDevice() && list.length === 1 && !chosen()) {
    choose(list[0]);
  }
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
  setLastPlayer(null);
  setPlayed(false);
  refresh();
  loadMedicines(entry);
  // The start screen offers this player's own 이어서 하기.
  window.dispatchEvent(new Event("byeorisom-player"));
  const start = document.getElementById("start-button");
  if (start && !menu.hidden) {
    start.focus({ preventScroll: true });
  }
}

// ---- Asking again on a centre's tablet ----

// Set once a game starts for the chosen player; that game over, the tablet asks again.
// Kept in the tab's storage: a page reloaded mid-game comes back to the start screen, and
// the next one there may be someone else.
const PLAYED_KEY = "byeorisom-played";
let playedHere = false;
const playedSinceChoice = () => {
  try {
    return window.sessionStorage.getItem(PLAYED_KEY) === "1" || playedHere;
  } catch (error) {
    return playedHere;
  }
};
function setPlayed(value) {
  playedHere = value;
  try {
    if (value) {
      window.sessionStorage.setItem(PLAYED_KEY, "1");
    } else {
      window.sessionStorage.removeItem(PLAYED_KEY);
    }
  } catch (error) {
    // Then only this page remembers.
  }
}
let lastInput = performance.now();

// The next resident may be someone else: the one who played is offered in one tap.
function askAgain() {
  const current = chosen();
  if (!current || homeDevice() || !pairedOnce()) {
    return;
  }
  setLastPlayer(current);
  setPlayer(null);
  setPlayed(false);
  medicines.useForPlayer(null);
  players = null;
  refresh();
}

// Whether a game may start now: a paired device needs to know who plays.
function mayStart() {
  return !pairedOnce() || chosen() !== null;
}

// The page starts a game (시작하기, 이어서 하기): that game is the chosen player's.
function gameStarting() {
  setPlayed(true);
}

function noteInput() {
  // A screen reader or switch activates a button with a click alone, no pointer or key.
  for (const type of ["pointerdown", "keydown", "wheel", "touchstart", "click"]) {
    window.addEventListener(
      type,
      () => {
        lastInput = performance.now();
      },
      { capture: true, passive: true },
    );
  }
}

// ---- Keeping the parts in step ----

// The page's other parts, made inert while a screen of ours covers them: neither Tab, a
// screen reader nor a touch reaches them. Those made inert here are given back.
const madeInert = new Set();

function holdModal(over) {
  for (const child of document.body.children) {
    const behind = over && child !== over && child.tagName !== "SCRIPT";
    if (behind && !child.inert) {
      child.inert = true;
      madeInert.add(child);
    } else if (!behind && madeInert.has(child)) {
      child.inert = false;
      madeInert.delete(child);
    }
  }
  if (!over) {
    for (const child of madeInert) {
      child.inert = false;
    }
    madeInert.clear();
  }
}

// Tab and Shift+Tab go round the covering screen's own buttons.
function trapTab(event, box) {
  if (event.key !== "Tab") {
    return;
  }
  const stops = [...box.querySelectorAll("button")].filter(
    (button) => !button.disabled && button.getClientRects().length > 0,
  );
  if (stops.length === 0) {
    event.preventDefault();
    return;
  }
  const at = stops.indexOf(document.activeElement);
  const next = event.shiftKey
    ? at <= 0
      ? stops[stops.length - 1]
      : stops[at - 1]
    : at === -1 || at === stops.length - 1
      ? stops[0]
      : stops[at + 1];
  event.preventDefault();
  next.focus({ preventScroll: true });
}

function refresh() {
  if (!ui) {
    return;
  }
  const paired = token() !== null;
  const current = chosen();
  const wasRevoked = readLocal(REVOKED_KEY) === "1";
  const menuShown = !menu.hidden;
  const home = homeDevice();

  ui.pairButton.hidden = paired || !serverHere;
  ui.linkNotice.hidden = paired || !wasRevoked;
  ui.linkNotice.textContent = wasRevoked && !paired ? MESSAGES.revoked : "";
  ui.playerLine.hidden = !current;
  ui.playerName.textContent = current ? MESSAGES.playerLine(current.name, current.note) : "";
  ui.changeButton.hidden = !paired || home;
  ui.link.hidden = ui.pairButton.hidden && ui.linkNotice.hidden && ui.playerLine.hidden;

  const asking = pairedOnce() && !current && menuShown && ui.panel.hidden;
  const wasAsking = !ui.who.hidden;
  const last = asking && !home ? lastPlayer() : null;
  ui.again.hidden = !last;
  ui.againText.textContent = last ? MESSAGES.again(last.name, last.note) : "";
  ui.whoHelp.textContent = last ? MESSAGES.againHelp : MESSAGES.whoHelp;
  ui.whoRevoked.hidden = paired;
  ui.whoPair.hidden = paired || !serverHere;
  ui.who.hidden = !asking;
  for (const [name, value] of [
    ["role", "dialog"],
    ["aria-modal", "true"],
  ]) {
    if (asking) {
      ui.who.setAttribute(name, value);
    } else {
      ui.who.removeAttribute(name);
    }
  }
  holdModal(asking ? ui.who : ui.panel.hidden ? null : ui.panel);
  if (asking && !wasAsking) {
    loadPlayers();
    const first = last ? ui.againButton : ui.whoButtons.querySelector("button");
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
  line.textContent = MESSAGES.playerLine(current.name, current.note);
  container.append(line);
}

// Builds the parts on the game page and keeps them in step; `whenPaired` is told each
// time this device has just been paired.
function start({ whenPaired = () => {} } = {}) {
  paired = whenPaired;
  menuBox = document.getElementById("menu-box");
  menu = document.getElementById("menu");
  lastInput = performance.now();
  guardClicks();
  noteInput();
  if (menuBox && menu) {
    ui = buildUi();
    ui.pairButton.addEventListener("click", openPanel);
    ui.whoPair.addEventListener("click", openPanel);
    ui.changeButton.addEventListener("click", () => {
      guardPresses();
      setPlayer(null);
      medicines.useForPlayer(null);
      players = null;
      refresh();
    });
    ui.againButton.addEventListener("click", () => {
      const last = lastPlayer();
      if (last) {
        choose((cachedPlayers() || []).find((entry) => entry.id === last.id) || last);
      }
    });
    ui.who.addEventListener("keydown", (event) => trapTab(event, ui.who));
    ui.panel.addEventListener("keydown", (event) => trapTab(event, ui.panel));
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
      } else if (
        event.key === "Enter" &&
        !(event.target instanceof Element && event.target.closest("button"))
      ) {
        connect();
      } else {
        return;
      }
      event.preventDefault();
      event.stopPropagation();
    });
    // The menu is shown and hidden by the game's state; the parts over it follow. Back on
    // the menu after a game (its end, 그만하기, 메인으로), a centre's tablet asks again.
    new MutationObserver(() => {
      if (!menu.hidden && playedSinceChoice()) {
        askAgain();
      }
      refresh();
    }).observe(menu, { attributes: true, attributeFilter: ["hidden"] });
    // A few minutes untouched on the start screen: the next one there may be someone else.
    setInterval(() => {
      if (!menu.hidden && chosen() && performance.now() - lastInput >= IDLE_MS) {
        askAgain();
      }
    }, IDLE_CHECK_MS);
    // A page reloaded after a game had started asks again, as that game's end would have.
    if (playedSinceChoice()) {
      askAgain();
    }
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
}

export const pairing = {
  start,
  token,
  player: chosen,
  revoked,
  showInTopBar,
  refresh,
  mayStart,
  gameStarting,
  // "home", "centre", or null when this browser is not paired.
  kind: () => (token() === null ? null : homeDevice() ? "home" : "centre"),
  finishedLevel,
  levelFinished,
};
