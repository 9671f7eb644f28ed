// The host page's start: start() (called by start_game.js) starts the page's parts in
// order (the medicine list, the outbox, pairing, the records store, then the page) and
// joins them where they meet. It keeps what they share: the hand in use, the double-tap
// guard and the words waiting for the game. The screens are screens.js's, the reading
// settings reading_settings.js's, loading the game game_loader.js's, the dialogs
// dialogs.js's, the screen's place and scale layout.js's, the keys keyboard.js's.
import { FACTS } from "../shared/facts.js";
import { offerBridge } from "./bridge.js";
import { openDialogs } from "./dialogs.js";
import { offerDownloads } from "./downloads.js";
import { loadGame } from "./game_loader.js";
import { gameFiles } from "./game_files.js";
import { listenToKeys } from "./keyboard.js";
import { layOut } from "./layout.js";
import { medicines } from "./medicines.js";
import { outbox } from "../centre/outbox.js";
import { pairing } from "../centre/pairing.js";
import { readingSettings } from "./reading_settings.js";
import { records } from "../records/records.js";
import { makeScreens } from "./screens.js";
import { slowFeedback } from "./slow_feedback.js";

function start() {
  const { gameCode, gameScript } = gameFiles();
  medicines.start();
  // The outbox sends under this device's pairing; a new pairing sends what waited.
  outbox.start({ token: pairing.token, revoked: pairing.revoked });
  pairing.start({ whenPaired: outbox.wake });
  // A record of a chosen player also waits in the outbox for the centre's server. The
  // outbox takes what it keeps of the entry itself.
  records.onAppended((entry) => (entry.player === undefined ? undefined : outbox.enqueue(entry)));
  records.start({ player: pairing.player });

  const MESSAGES = {
    loading: "게임을 불러오고 있어요…",
    recordsUnkept:
      "지금은 이 브라우저에 기록을 저장하지 못하고 있어요. 게임은 계속하셔도 돼요. " +
      "이 화면을 닫지 않으시면 저장할 수 있게 되는 대로 다시 저장해요.",
    noticeOk: "확인",
  };

  const byId = (id) => document.getElementById(id);
  const canvas = byId("canvas");
  const frame = byId("frame");
  const layer = byId("layer");
  const hud = byId("hud");
  const hudLeft = byId("hud-left");
  const hudCenter = byId("hud-center");
  const hudRight = byId("hud-right");
  const blocks = byId("blocks");
  const toast = byId("toast");
  const toastBox = byId("toast-box");
  const toastMore = byId("toast-more");
  const toastAnswer = byId("toast-answer");
  const toastNext = byId("toast-next");
  const shield = byId("shield");
  const menu = byId("menu");
  const recordsCorner = byId("records");
  const recordsMessage = byId("records-message");
  const dialog = byId("dialog");
  const primaryButton = byId("dialog-primary");
  const secondaryButton = byId("dialog-secondary");
  const notice = byId("notice");
  const startButton = byId("start-button");
  const continueButton = byId("continue-button");
  const guideButton = byId("guide-button");
  const stopButton = byId("stop-button");
  const confirmBackdrop = byId("confirm-backdrop");
  const announcer = byId("announce");
  const stage = byId("stage");
  const studyNextButton = byId("study-next");
  const slowButton = byId("slow-button");
  const readingBox = byId("reading");
  const textSizeButtons = [...document.querySelectorAll("#text-size [data-size]")];

  // ---- What the page knows of the game beyond the state it is sent ----

  const LEVEL_COUNT = FACTS.levelCount;
  // Presses on the game screen this soon after a page button, or after a new medicine
  // list appeared, are the second half of a double tap and are kept from the game.
  const DOUBLE_TAP_MS = FACTS.doubleTapMs;
  const FINISHED_LEVEL_KEY = "byeorisom-finished-level";
  const continueLabel = (level) => "이어서 하기 (" + level + "단계부터)";
  // Where the game's own texts speak of keys (the study screen's line, the level summary's,
  // the guide's), a page used by touch says it for the hand; keys and a mouse keep them.
  const KEY_WORDS = /스페이스|space|esc/i;
  const TOUCH_STUDY = "다 보셨으면 화면을 누르세요.";
  const TOUCH_DIALOG = {
    level_complete: (label) => "'" + label + "' 버튼을 누르면 이어서 할 수 있어요.",
    guide: (label) => "'" + label + "' 버튼을 누르면 처음 화면으로 돌아가요.",
  };

  // The touch words for one of the game's texts, or "" where it speaks of no key. `kind`
  // and `label`: the dialog it heads and its main button.
  function touchWords(text, kind = "", label = "") {
    if (!KEY_WORDS.test(text)) {
      return "";
    }
    if (Object.hasOwn(TOUCH_DIALOG, kind) && label) {
      return TOUCH_DIALOG[kind](label);
    }
    const study = FACTS.texts.study_continue;
    if (text === study || text === "- " + study) {
      return text.replace(study, TOUCH_STUDY);
    }
    return "";
  }

  const loading = document.createElement("p");
  loading.id = "loading";
  loading.textContent = MESSAGES.loading;
  frame.appendChild(loading);

  function showNotice(text) {
    notice.classList.remove("calm");
    notice.textContent = text;
    notice.hidden = false;
  }

  function hideNotice() {
    notice.hidden = true;
    notice.textContent = "";
  }

  // A global the game reads; a page that cannot set it still shows the game.
  function publish(name, value) {
    try {
      window[name] = value;
    } catch (error) {
      // The game then does without it.
    }
  }

  // ---- Keeping the second half of a double tap from the game ----

  let pressGuardUntil = 0;
  // Words waiting for the game: the buttons' actions, taken one a frame, and the settings
  // (천천히 보기, a key pressed), a queue of their own the game empties each frame.
  const pendingActions = [];
  const pendingSettings = [];

  function guardPresses() {
    pressGuardUntil = performance.now() + DOUBLE_TAP_MS;
  }

  // Registered before every other listener, in the capture phase on the window, so a
  // stopped press reaches neither the game's own handlers on the canvas nor the page's.
  for (const type of ["pointerdown", "mousedown", "touchstart", "click"]) {
    window.addEventListener(
      type,
      (event) => {
        if (event.target === canvas && performance.now() < pressGuardUntil) {
          event.stopImmediatePropagation();
          if (type === "touchstart" && event.cancelable) {
            // No made-up mouse press follows the touch either.
            event.preventDefault();
          }
        }
      },
      { capture: true, passive: false },
    );
  }

  // ---- The hand in use: touch, keys or a mouse ----

  // Before any input, a touch screen counts as touch. The game's own words about keys stay
  // for keys and a mouse; touch gets the page's words for the hand.
  let hand =
    window.matchMedia && window.matchMedia("(pointer: coarse)").matches ? "touch" : "mouse";
  let keysTold = false;
  document.documentElement.classList.toggle("by-touch", hand === "touch");

  function useHand(next) {
    if (next === hand) {
      return;
    }
    hand = next;
    document.documentElement.classList.toggle("by-touch", hand === "touch");
    // The texts that depend on it change in place; nothing else is drawn again.
    for (const element of document.querySelectorAll("[data-hand-text]")) {
      element.textContent = forHand(element.dataset.handText, element.dataset.touchText);
    }
  }

  // Shows the game's `text`, in the words for the hand in use.
  function showForHand(element, text, touch = touchWords(text)) {
    element.dataset.handText = text;
    element.dataset.touchText = touch;
    element.textContent = forHand(text, touch);
  }

  function forHand(text, touch) {
    return hand === "touch" && touch ? touch : text;
  }

  window.addEventListener(
    "pointerdown",
    (event) => useHand(event.pointerType === "mouse" ? "mouse" : "touch"),
    { capture: true, passive: true },
  );
  window.addEventListener(
    "keydown",
    (event) => {
      if (["Shift", "Control", "Alt", "Meta"].includes(event.key)) {
        return;
      }
      useHand("keys");
      // The game shows its keyboard ring from the first key on, wherever it was pressed.
      if (!keysTold) {
        keysTold = true;
        pendingSettings.push("keys");
      }
    },
    { capture: true },
  );

  // ---- Action words waiting for the game ----

  // A word already waiting is not queued twice (a double tap sends it once).
  function sendAction(word) {
    const starts = word === "start" || /^continue:/.test(String(word));
    // A paired device starts no game before it knows who plays: it asks 누구세요? instead.
    if (starts && !pairing.mayStart()) {
      pairing.refresh();
      return;
    }
    if (starts) {
      pairing.gameStarting();
      // The game starts with this player's 천천히 보기.
      reading.syncSlow();
    }
    if (word && !pendingActions.includes(word)) {
      pendingActions.push(word);
    }
    guardPresses();
  }

  function focusCanvas() {
    canvas.focus({ preventScroll: true });
  }

  // ---- Place of the canvas on the page, and scaling the game screen to the viewport ----

  const layout = layOut({ canvas, frame, layer, hud, stopButton, publish });
  const { fitToViewport } = layout;

  // ---- Dialogs: the game's (its guide, a level's summary) and 그만하기's question ----

  const { renderDialog, closeConfirm } = openDialogs({
    showForHand,
    touchWords,
    focusCanvas,
    sendAction,
    guardPresses,
  });

  // ---- Drawing the game's state ----

  const screens = makeScreens({
    elements: {
      canvas,
      loading,
      layer,
      hud,
      hudLeft,
      hudCenter,
      hudRight,
      blocks,
      toast,
      toastBox,
      toastMore,
      toastAnswer,
      toastNext,
      shield,
      menu,
      recordsMessage,
      dialog,
      primaryButton,
      startButton,
      stopButton,
      confirmBackdrop,
      announcer,
      stage,
      studyNextButton,
    },
    layout,
    dialogs: { renderDialog, closeConfirm },
    showForHand,
    sendAction,
    guardPresses,
    focusCanvas,
    showInTopBar: pairing.showInTopBar,
    menuShown() {
      offerContinue();
      reading.syncSlow();
      // A caregiver may have changed it on the dashboard since.
      slowFeedback.refresh().then(reading.syncSlow);
    },
  });

  // ---- Going on from the last level finished ----

  function finishedLevel() {
    try {
      const level = Number(window.localStorage.getItem(FINISHED_LEVEL_KEY));
      return Number.isInteger(level) && level > 0 && level <= LEVEL_COUNT ? level : 0;
    } catch (error) {
      return 0;
    }
  }

  // The game tells each level it finishes; the highest one is kept across visits.
  function levelFinished(level) {
    const value = Number(level);
    if (!Number.isInteger(value) || value < 1 || value > LEVEL_COUNT) {
      return;
    }
    pairing.levelFinished(value);
    if (value > finishedLevel()) {
      try {
        window.localStorage.setItem(FINISHED_LEVEL_KEY, String(value));
      } catch (error) {
        // Without storage the player starts from the first level next time.
      }
    }
  }

  function offerContinue() {
    // On a paired device the chosen resident's own progress, wherever they played.
    const finished = pairing.player() ? pairing.finishedLevel() : finishedLevel();
    const offered = finished > 0 && finished < LEVEL_COUNT;
    continueButton.hidden = !offered;
    if (offered) {
      continueButton.textContent = continueLabel(finished + 1);
      continueButton.dataset.action = "continue:" + (finished + 1);
    }
  }

  // ---- The bridge the game calls ----

  offerBridge({
    name: "__nobraGameUi",
    publish,
    draw: screens.render,
    failed: screens.failed,
    actions: pendingActions,
    settings: pendingSettings,
    focusCanvas,
    levelFinished,
  });

  // ---- The page's own controls ----

  // A press anywhere on the menu starts, as its line says, except on its other buttons
  // and on the records corner.
  menu.addEventListener("click", (event) => {
    const target = event.target;
    if (
      recordsCorner.contains(target) ||
      guideButton.contains(target) ||
      continueButton.contains(target) ||
      readingBox.contains(target)
    ) {
      return;
    }
    sendAction("start");
  });
  guideButton.addEventListener("click", () => sendAction("guide"));

  // ---- The reading settings: 글자 크게 / 보통 and 천천히 보기 ----

  const reading = readingSettings({
    textSizeButtons,
    slowButton,
    menu,
    fitToViewport,
    pendingSettings,
  });

  // The study screens' 다 외웠어요, where the page lays them out: a tap on the game's screen
  // goes on there, and the game's screen is out of the way.
  function studied() {
    if (performance.now() >= pressGuardUntil) {
      sendAction("studied");
    }
  }
  studyNextButton.addEventListener("click", studied);
  // The study screen says a press on the screen goes on: so it does, anywhere on the page's
  // own screen too.
  layer.addEventListener("click", (event) => {
    if (layout.stacked() && !studyNextButton.hidden && !event.target.closest("button")) {
      studied();
    }
  });
  continueButton.addEventListener("click", () => sendAction(continueButton.dataset.action));
  // Another resident chosen on the start screen: their own 이어서 하기.
  window.addEventListener("byeorisom-player", () => {
    if (!menu.hidden) {
      offerContinue();
      reading.syncSlow();
    }
  });
  // Pressing the menu's background keeps the keyboard where it was.
  menu.addEventListener("mousedown", (event) => {
    if (!event.target.closest("button, a")) {
      event.preventDefault();
    }
  });

  for (const button of [primaryButton, secondaryButton]) {
    button.addEventListener("click", () => sendAction(button.dataset.action));
  }

  // ---- The keyboard ----

  listenToKeys({
    canvas,
    forgetPress: layout.forgetPress,
    keyChose: screens.keyChose,
    closeConfirm,
    sendAction,
  });

  // ---- Downloading the record files ----

  offerDownloads(recordsMessage);

  // ---- Records this browser cannot keep for now (records.js says so once) ----

  let recordsNoticeShown = false;
  window.addEventListener("byeorisom-records-unkept", () => {
    recordsNoticeShown = true;
    showNotice(MESSAGES.recordsUnkept);
    notice.classList.add("calm");
    const ok = document.createElement("button");
    ok.type = "button";
    ok.className = "button secondary notice-ok";
    ok.textContent = MESSAGES.noticeOk;
    ok.addEventListener("click", () => {
      hideNotice();
      // The second half of a double tap on the button is no answer in the game under it.
      guardPresses();
      if (!menu.hidden) {
        startButton.focus({ preventScroll: true });
      } else if (stopButton.hidden === false) {
        focusCanvas();
      }
    });
    notice.append(ok);
  });

  // ---- Loading the game ----

  loadGame({
    canvas,
    loading,
    showNotice,
    hideNotice,
    noticeKept: () => recordsNoticeShown,
    gameCode,
    gameScript,
  });
}

export { start };
