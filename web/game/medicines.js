// The player's own medicine list on the page: `medicines`, which keeps the list in this
// browser (or holds a paired tablet's list for its player) and checks it by the game's
// rules, and the 내 약 목록 screen reached from the start screen. The game reads current()
// as each new game starts, and checks the list again itself. The screen is built by start().
import { FACTS } from "../shared/facts.js";

const STORAGE_KEY = "byeorisom-medicines";
const TIMES = FACTS.medicineTimes;
const RULES = FACTS.medicineRules;
const LIST_MIN = FACTS.medicineListMin;
const LIST_MAX = FACTS.medicineListMax;
const NAME_MAX = FACTS.medicineNameMax;
// The characters a name may hold, as [first, last] code points: Hangul syllables, Latin
// letters, digits, the space and ( ) - ·, nothing that could act as markup, a field
// separator or a control.
const NAME_CHARACTERS = FACTS.medicineNameCharacters;
const nameCharacter = (c) => {
  const point = c.codePointAt(0);
  return c.length === 1 && NAME_CHARACTERS.some(([first, last]) => point >= first && point <= last);
};

// The game's own reasons, each after the row's number and FACTS.medicineRowWord.
const REASONS = {
  ...FACTS.medicineReasons,
  sameName: (earlier) => earlier + FACTS.medicineReasons.sameName,
};

// ---- The rules, the same as the game's ----

// Only the ASCII spaces and line breaks around a text, as the game trims.
const trimmed = (value) =>
  typeof value === "string" ? value.replace(/^[ \t\r\n\v\f]+|[ \t\r\n\v\f]+$/g, "") : "";

function trimmedList(list) {
  return list.map((medicine) => ({
    name: trimmed(medicine && medicine.name),
    time: trimmed(medicine && medicine.time),
    rule: trimmed(medicine && medicine.rule),
  }));
}

function nameReason(name) {
  const characters = Array.from(name);
  // A lone surrogate is text no file can hold.
  if (
    characters.some((c) => c.length === 1 && c.charCodeAt(0) >= 0xd800 && c.charCodeAt(0) <= 0xdfff)
  ) {
    return REASONS.unreadable;
  }
  if (characters.length === 0) {
    return REASONS.noName;
  }
  if (characters.length > NAME_MAX) {
    return REASONS.tooLong;
  }
  if (!characters.every(nameCharacter)) {
    return REASONS.badCharacter;
  }
  return "";
}

// The first fault as {row (1-based), reason}, or null when the list can be played.
function fault(list) {
  if (!Array.isArray(list)) {
    return { row: 1, reason: REASONS.noName };
  }
  if (list.length > LIST_MAX) {
    return { row: LIST_MAX + 1, reason: REASONS.tooMany };
  }
  const rows = trimmedList(list);
  for (let i = 0; i < rows.length; i++) {
    const reason =
      nameReason(rows[i].name) ||
      (TIMES.includes(rows[i].time) ? "" : REASONS.badTime) ||
      (RULES.includes(rows[i].rule) ? "" : REASONS.badRule);
    if (reason) {
      return { row: i + 1, reason };
    }
    const earlier = rows.findIndex((other) => other.name === rows[i].name);
    if (earlier < i) {
      return { row: i + 1, reason: REASONS.sameName(earlier + 1) };
    }
  }
  if (rows.length > 0 && rows.length < LIST_MIN) {
    return { row: LIST_MIN, reason: REASONS.tooFew };
  }
  return null;
}

// The Korean reason naming the row, or "" when the list can be played (empty = none).
function problem(list) {
  const found = fault(list);
  return found ? found.row + FACTS.medicineRowWord + found.reason : "";
}

// ---- Where the list is kept ----

// A paired tablet's list for its player: undefined while no player's list is set; an
// empty list when the player practises with the built-in medicines.
let playerList;
// The start screen's line saying which medicines the next game plays; set once made.
let summary = null;

function storedList() {
  try {
    const text = window.localStorage.getItem(STORAGE_KEY);
    const list = text === null ? null : JSON.parse(text);
    return Array.isArray(list) && list.length > 0 && problem(list) === ""
      ? trimmedList(list)
      : null;
  } catch (error) {
    return null;
  }
}

const keeper = {
  start,
  // The list the next game plays, or null for the built-in table.
  current() {
    if (playerList !== undefined) {
      return playerList.length > 0 ? trimmedList(playerList) : null;
    }
    return storedList();
  },
  // Keeps the list in this browser; the reason it was refused, or "" once kept.
  save(list) {
    const reason = problem(list);
    if (reason) {
      return reason;
    }
    if (list.length === 0) {
      keeper.reset();
      return "";
    }
    try {
      window.localStorage.setItem(STORAGE_KEY, JSON.stringify(trimmedList(list)));
    } catch (error) {
      return "이 브라우저에는 약 목록을 저장할 수 없어요.";
    }
    return "";
  },
  // Back to the built-in medicines in this browser.
  reset() {
    try {
      window.localStorage.removeItem(STORAGE_KEY);
    } catch (error) {
      // Nothing was kept, then.
    }
  },
  problem,
  // A paired tablet's player list (from the records server), or null to drop it; a list
  // that breaks the rules plays the built-in medicines.
  useForPlayer(list) {
    if (list === null || list === undefined) {
      playerList = undefined;
    } else {
      playerList = Array.isArray(list) && problem(list) === "" ? trimmedList(list) : [];
    }
    renderSummary();
  },
};

export const medicines = keeper;

// The start screen's line saying which medicines the next game uses.
function renderSummary() {
  if (!summary) {
    return;
  }
  const list = keeper.current();
  summary.textContent = list
    ? "지금은 내 약 " + list.length + "가지로 연습해요."
    : "지금은 기본 약으로 연습해요.";
}

// ---- The 내 약 목록 screen ----

let menuBox = null;
let guideButton = null;
// Built only on the page that has the start screen.
function buildScreen() {
  function element(tag, properties, children) {
    const made = Object.assign(document.createElement(tag), properties || {});
    for (const child of children || []) {
      made.append(child);
    }
    return made;
  }

  const openButton = element("button", {
    type: "button",
    id: "medicines-button",
    className: "button secondary",
    textContent: "내 약 목록",
  });
  summary = element("p", { id: "medicines-summary" });
  const entry = element("div", { id: "medicines-entry" }, [openButton, summary]);
  menuBox.insertBefore(entry, guideButton ? guideButton.nextSibling : null);

  const title = element("h1", { id: "medicines-title", textContent: "내 약 목록" });
  const intro = element("p", {
    id: "medicines-intro",
    textContent:
      "실제로 드시는 약을 2가지에서 8가지까지 적어 두면 그 약으로 연습해요. 적지 않으면 기본 약으로 연습해요.",
  });
  const rowsList = element("ol", { id: "medicine-rows" });
  const message = element("p", { id: "medicines-message", role: "alert" });
  const addButton = element("button", {
    type: "button",
    id: "medicine-add",
    className: "button secondary",
    textContent: "약 추가",
  });
  const saveButton = element("button", {
    type: "button",
    id: "medicines-save",
    className: "button primary big",
    textContent: "저장",
  });
  const resetButton = element("button", {
    type: "button",
    id: "medicines-reset",
    className: "button secondary",
    textContent: "기본 약으로 되돌리기",
  });
  const backButton = element("button", {
    type: "button",
    id: "medicines-back",
    className: "button secondary",
    textContent: "저장하지 않고 돌아가기",
  });
  const box = element("div", { id: "medicines-box" }, [
    title,
    intro,
    rowsList,
    addButton,
    message,
    element("div", { id: "medicines-buttons" }, [saveButton, resetButton, backButton]),
  ]);
  const page = element("section", { id: "medicines-page", hidden: true }, [box]);
  page.setAttribute("aria-labelledby", "medicines-title");
  document.body.appendChild(page);

  function choices(label, words, chosen) {
    const select = element(
      "select",
      {},
      words.map((word) =>
        element("option", { value: word, textContent: word, selected: word === chosen }),
      ),
    );
    return element("label", { className: "medicine-field" }, [
      element("span", { className: "medicine-label", textContent: label }),
      select,
    ]);
  }

  function addRow(medicine) {
    const number = element("span", { className: "medicine-number" });
    const name = element("input", {
      type: "text",
      value: medicine.name,
      autocomplete: "off",
      spellcheck: false,
    });
    name.setAttribute("enterkeyhint", "done");
    const remove = element("button", {
      type: "button",
      className: "button secondary small medicine-remove",
      textContent: "빼기",
    });
    const row = element("li", { className: "medicine-row" }, [
      number,
      element("label", { className: "medicine-field medicine-name" }, [
        element("span", { className: "medicine-label", textContent: "약 이름" }),
        name,
      ]),
      choices("먹는 때", TIMES, medicine.time),
      choices("규칙", RULES, medicine.rule),
      remove,
    ]);
    remove.addEventListener("click", () => {
      const next = row.nextElementSibling || row.previousElementSibling;
      row.remove();
      renumber();
      message.textContent = "";
      (next ? next.querySelector("input") : addButton).focus();
    });
    rowsList.appendChild(row);
    renumber();
    return row;
  }

  // Each row says its number, and its fields name it for screen readers.
  function renumber() {
    const rows = [...rowsList.children];
    rows.forEach((row, i) => {
      row.querySelector(".medicine-number").textContent = i + 1 + ".";
      for (const control of row.querySelectorAll("input, select")) {
        const label = control.previousElementSibling.textContent;
        control.setAttribute("aria-label", i + 1 + "번째 약의 " + label.replace(/^약 /, ""));
        control.removeAttribute("aria-invalid");
      }
      row.querySelector(".medicine-remove").setAttribute("aria-label", i + 1 + "번째 약 빼기");
    });
    addButton.disabled = rows.length >= LIST_MAX || playerList !== undefined;
  }

  function formList() {
    return [...rowsList.children].map((row) => {
      const [name, time, rule] = row.querySelectorAll("input, select");
      return { name: name.value, time: time.value, rule: rule.value };
    });
  }

  function fillForm(list) {
    rowsList.replaceChildren();
    const rows =
      list && list.length > 0
        ? list
        : [
            { name: "", time: TIMES[0], rule: RULES[1] },
            { name: "", time: TIMES[0], rule: RULES[1] },
          ];
    rows.forEach(addRow);
  }

  // The page's other parts are out of reach while the list is open; only those this
  // screen made inert are given back.
  let madeInert = [];
  let returnFocus = null;

  function openPage() {
    const fromPlayer = playerList !== undefined;
    fillForm(keeper.current());
    message.textContent = fromPlayer
      ? "기관에서 정한 약 목록이에요. 바꾸시려면 기관 담당자에게 말씀해 주세요."
      : "";
    for (const control of rowsList.querySelectorAll("input, select, button")) {
      control.disabled = fromPlayer;
    }
    addButton.disabled = fromPlayer || rowsList.children.length >= LIST_MAX;
    saveButton.hidden = fromPlayer;
    resetButton.hidden = fromPlayer;
    backButton.textContent = fromPlayer ? "돌아가기" : "저장하지 않고 돌아가기";
    returnFocus = document.activeElement;
    madeInert = [...document.body.children].filter(
      (child) => child !== page && child.tagName !== "SCRIPT" && !child.inert,
    );
    for (const other of madeInert) {
      other.inert = true;
    }
    page.hidden = false;
    page.scrollTop = 0;
    (fromPlayer ? backButton : rowsList.querySelector("input")).focus({ preventScroll: true });
  }

  // The second half of a double tap on 저장 or 돌아가기 would land on the start screen,
  // where any press starts a game; presses there this soon after are dropped.
  const DOUBLE_TAP_MS = FACTS.doubleTapMs;
  let closedAt = -Infinity;
  const menu = document.getElementById("menu");
  window.addEventListener(
    "click",
    (event) => {
      if (menu && menu.contains(event.target) && performance.now() - closedAt < DOUBLE_TAP_MS) {
        event.stopImmediatePropagation();
        event.preventDefault();
      }
    },
    { capture: true },
  );

  function closePage() {
    closedAt = performance.now();
    page.hidden = true;
    for (const other of madeInert) {
      other.inert = false;
    }
    madeInert = [];
    renderSummary();
    (returnFocus && returnFocus.isConnected ? returnFocus : openButton).focus({
      preventScroll: true,
    });
  }

  // Marks the row at fault and takes the keyboard to the field to mend.
  function showFault(found) {
    message.textContent = found.row + FACTS.medicineRowWord + found.reason;
    const row = rowsList.children[Math.min(found.row, rowsList.children.length) - 1];
    if (!row) {
      addButton.focus();
      return;
    }
    const [name, time, rule] = row.querySelectorAll("input, select");
    const field =
      found.reason === REASONS.badTime ? time : found.reason === REASONS.badRule ? rule : name;
    if (found.reason === REASONS.tooFew || found.reason === REASONS.tooMany) {
      addButton.focus();
      return;
    }
    field.setAttribute("aria-invalid", "true");
    field.focus();
  }

  openButton.addEventListener("click", (event) => {
    // The start screen starts a game on any other press; this one opens the list.
    event.stopPropagation();
    openPage();
  });
  addButton.addEventListener("click", () => {
    if (rowsList.children.length >= LIST_MAX) {
      return;
    }
    message.textContent = "";
    addRow({ name: "", time: TIMES[0], rule: RULES[1] }).querySelector("input").focus();
  });
  saveButton.addEventListener("click", () => {
    for (const control of rowsList.querySelectorAll("[aria-invalid]")) {
      control.removeAttribute("aria-invalid");
    }
    let list = formList();
    // A form left with no name at all keeps no list: the built-in medicines.
    if (list.every((medicine) => trimmed(medicine.name) === "")) {
      list = [];
    }
    const found = fault(list);
    if (found) {
      showFault(found);
      return;
    }
    const reason = keeper.save(list);
    if (reason) {
      message.textContent = reason;
      return;
    }
    closePage();
  });
  resetButton.addEventListener("click", () => {
    keeper.reset();
    closePage();
  });
  backButton.addEventListener("click", closePage);
  page.addEventListener("keydown", (event) => {
    // The start screen's own keys (I for the guide) are not for this screen.
    event.stopPropagation();
    if (event.key === "Escape") {
      event.preventDefault();
      closePage();
    } else if (event.key === "Enter" && event.target instanceof HTMLInputElement) {
      event.preventDefault();
      saveButton.click();
    }
  });

  renderSummary();
}

// Builds the 내 약 목록 screen on the page that has the start screen.
function start() {
  menuBox = document.getElementById("menu-box");
  guideButton = document.getElementById("guide-button");
  if (menuBox) {
    buildScreen();
  }
}
