// The host page's start: start() (called by start_game.js) starts the page's parts in
// order (the medicine list, the outbox, pairing, the records store, then the page) and
// joins them where they meet. It keeps what they share: the double-tap guard, the words
// waiting for the game and the page's notice. The screens are screens.js's, the hand in use
// hand.js's, the reading settings reading_settings.js's, 이어서 하기 level_progress.js's,
// loading the game game_loader.js's, the dialogs dialogs.js's, the screen's place and
// scale layout.js's, the keys keyboard.js's.
import { FACTS } from "../shared/facts.js";
import { offerBridge } from "./bridge.js";
import { openDialogs } from "./dialogs.js";
import { offerDownloads } from "./downloads.js";
import { loadGame } from "./game_loader.js";
import { gameFiles } from "./game_files.js";
import { touchWords, watchTheHand } from "./hand.js";
import { listenToKeys } from "./keyboard.js";
import { layOut } from "./layout.js";
import { levelProgress } from "./level_progress.js";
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

  // Presses on the game screen this soon after a page button, or after a new medicine
  // list appeared, are the second half of a double tap and are kept from the game.
  const DOUBLE_TAP_MS = FACTS.doubleTapMs;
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

  const { showForHand } = watchTheHand({ pendingSettings });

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

  const { levelFinished, offerContinue } = levelProgress({ continueButton });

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
