// The host page's side of the browser build: the game's screens drawn from the state the
// game sends through its bridge (bridge.js, window.__nobraGameUi), the page's own controls
// and the loading of the game. Its dialogs are dialogs.js's, the screen's place and scale
// (with the canvas metrics the game reads, window.__nobraCanvasMetrics) layout.js's, the
// keys keyboard.js's, the record files' downloads downloads.js's. Nothing of it runs before
// start(), which start_game.js calls: it starts the page's other parts too (the medicine
// list, the outbox, pairing, the records store), in that order, and joins them where they
// meet.
import { FACTS } from "../shared/facts.js";
import { offerBridge } from "./bridge.js";
import { DIALOG_HEADINGS, openDialogs } from "./dialogs.js";
import { offerDownloads } from "./downloads.js";
import { gameFiles, keptCopies } from "./game_files.js";
import { listenToKeys } from "./keyboard.js";
import { layOut } from "./layout.js";
import { ensureKoreanFont } from "../shared/korean_font.js";
import { medicines } from "./medicines.js";
import { outbox } from "../centre/outbox.js";
import { pairing } from "../centre/pairing.js";
import { records } from "../records/records.js";
import { slowFeedback } from "./slow_feedback.js";
import { asColor, asList, asNumber, asText } from "./state_values.js";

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
    noGameFile: "게임 파일을 불러오지 못했어요. 화면을 새로 고쳐 주세요.",
    stopped: "게임이 멈추었어요. 화면을 새로 고쳐 주세요.",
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

  // The typed frame's screens with the medicine list, and those with the answer buttons.
  const STUDY_SCREENS = new Set(["study", "question_study"]);
  const ANSWER_SCREENS = new Set(["question", "feedback"]);
  const TOAST_KINDS = new Set(["good", "bad"]);
  // The game's own word before the question's number in its top bar.
  const QUESTION_WORD = FACTS.texts.question;
  const LEVEL_COUNT = FACTS.levelCount;
  // Presses on the game screen this soon after a page button, or after a new medicine
  // list appeared, are the second half of a double tap and are kept from the game.
  const DOUBLE_TAP_MS = FACTS.doubleTapMs;
  // How long a press on the game screen may come before the toast it caused.
  const CHOICE_MARK_MS = 1500;
  const FINISHED_LEVEL_KEY = "byeorisom-finished-level";
  // The player's own choice of 글자 크게, kept across visits.
  const TEXT_SIZE_KEY = "byeorisom-text-size";
  // A live message is taken out of the page once read, so the texts it repeats are not
  // found twice by a screen reader's reading of the page.
  const ANNOUNCE_CLEAR_MS = 6000;
  const continueLabel = (level) => "이어서 하기 (" + level + "단계부터)";
  // After a wrong answer the page says which was right, in its own words.
  function rightAnswerLine(answer) {
    // 이에요 after a closing consonant ('아침'이에요), 예요 after a vowel ('식후'예요).
    const last = answer.trim().slice(-1).charCodeAt(0);
    const syllable = last >= 0xac00 && last <= 0xd7a3;
    const vowelEnd = syllable && (last - 0xac00) % 28 === 0;
    return "정답은 '" + answer.trim() + "'" + (vowelEnd ? "예요." : "이에요.");
  }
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
      syncSlow();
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
  const { fitToViewport, placeStopButton, keepBelowTopBar } = layout;

  // ---- Dialogs: the game's (its guide, a level's summary) and 그만하기's question ----

  const { renderDialog, closeConfirm } = openDialogs({
    showForHand,
    touchWords,
    focusCanvas,
    sendAction,
    guardPresses,
  });

  // ---- Drawing the game's state ----

  function fillLines(container, lines) {
    container.replaceChildren(
      ...lines.map((line) => {
        const row = document.createElement("div");
        row.textContent = line;
        return row;
      }),
    );
  }

  // An answer is a button named by its text, so a screen reader offers it as one; presses
  // on it still go through to the game's canvas underneath (the layer takes none).
  function makeBlock(block, optionIndex) {
    const isOption = optionIndex >= 0;
    const element = document.createElement(isOption ? "button" : "div");
    element.className = isOption ? "block option" : "block";
    if (isOption) {
      element.type = "button";
      // Reached by Tab in screen order, after the game's canvas.
      element.tabIndex = 0;
      element.addEventListener("click", () => {
        // Laid out by the page, the answers take taps themselves: the second half of a
        // double tap that brought the question is no answer.
        if (layout.stacked() && performance.now() < optionsGuardUntil) {
          return;
        }
        lastChoice = { index: optionIndex, at: performance.now() };
        sendAction("choose:" + optionIndex);
      });
    }
    const style = element.style;
    style.left = asNumber(block.x, 0) + "px";
    style.top = asNumber(block.y, 0) + "px";
    style.width = Math.max(0, asNumber(block.w, 0)) + "px";
    style.height = Math.max(0, asNumber(block.h, 0)) + "px";
    style.fontSize = asNumber(block.fontSize, FACTS.textSizes.small) + "px";
    style.fontWeight = String(asNumber(block.fontWeight, 800));
    style.lineHeight = String(asNumber(block.lineHeight, 1.25));
    style.padding = asNumber(block.paddingY, 0) + "px " + asNumber(block.paddingX, 0) + "px";
    const color = asColor(block.color);
    if (color) {
      style.color = color;
    }
    const background = asColor(block.bgColor);
    if (background) {
      style.backgroundColor = background;
    }
    const border = asColor(block.borderColor);
    if (border) {
      style.border = "2px solid " + border;
    }
    if (isOption) {
      element.textContent = asText(block.text);
    } else {
      showForHand(element, asText(block.text));
    }
    return element;
  }

  // The answer chosen by a button of the page (a screen reader's), until the toast shows.
  let lastChoice = null;
  // The last Space or Enter on the game's canvas: it chooses the ringed answer.
  let lastKeyChoice = 0;
  let optionElements = [];
  let optionBoxes = [];
  // The answer the game's keyboard ring is on (-1: none known), and whether it was moved
  // on this question.
  let ringed = -1;
  let ringMoved = false;
  let optionsGuardUntil = 0;

  // Marks the answer that the toast now reports: the one pressed on the game screen, or
  // the one chosen through its button.
  function markChoice(toastStyle) {
    const now = performance.now();
    let index = -1;
    if (lastChoice && now - lastChoice.at < CHOICE_MARK_MS) {
      index = lastChoice.index;
    } else if (layout.lastPress() && now - layout.lastPress().at < CHOICE_MARK_MS) {
      const press = layout.lastPress();
      index = optionBoxes.findIndex(
        (box) =>
          press.x >= box.x && press.x < box.x + box.w && press.y >= box.y && press.y < box.y + box.h,
      );
    }
    if (index < 0 && now - lastKeyChoice < CHOICE_MARK_MS) {
      index = ringed;
    }
    lastChoice = null;
    layout.forgetPress();
    lastKeyChoice = 0;
    const element = optionElements[index];
    if (element) {
      element.classList.add("chosen");
      if (toastStyle) {
        element.classList.add(toastStyle);
      }
    }
    return element ? element.textContent : "";
  }

  function clearChoiceMark() {
    for (const element of optionElements) {
      element.classList.remove("chosen", "good", "bad");
    }
  }

  // `view` is the typed frame: the toast takes the colour of the answer it reports, says the
  // right answer after a wrong one, and offers 다음 while it waits for the player (천천히
  // 보기). `fresh`: the toast has just appeared, rather than turned to waiting.
  function renderToast(text, view, fresh) {
    const right = text && view.toastKind === "bad" ? optionElements[view.correctOption] : null;
    const answerLine = right ? rightAnswerLine(right.textContent) : "";
    toastAnswer.textContent = answerLine;
    toastAnswer.hidden = answerLine === "";
    toastNext.hidden = !(text && view.toastWaits);
    toastMore.hidden = toastAnswer.hidden && toastNext.hidden;
    toastBox.classList.toggle("more", !toastMore.hidden);
    if (!text) {
      toast.replaceChildren();
      clearChoiceMark();
      return;
    }
    const style = TOAST_KINDS.has(view.toastKind) ? view.toastKind : "";
    const bubble = document.createElement("span");
    bubble.className = "toast-text " + style;
    bubble.textContent = text;
    toast.replaceChildren(bubble);
    if (fresh) {
      // Read out the same way whether the answer was tapped, keyed or pressed by a reader.
      const chosen = markChoice(style);
      const said = answerLine ? text + " " + answerLine : text;
      announce(chosen ? chosen + ", " + said : said);
    }
    if (!toastNext.hidden && confirmBackdrop.hidden) {
      // The player moves on from here; a screen reader has heard the result first.
      toastNext.focus({ preventScroll: true });
    }
  }

  toastNext.addEventListener("click", () => sendAction("next"));

  // One paragraph per guide line; a line indented with blanks carries on the line before
  // it, so the two flow together and wrap to the dialog's width.
  // Read out politely: the medicine list when it appears, a question with its answers.
  let announceTimer = 0;

  function announce(text) {
    if (text && announcer.textContent !== text) {
      announcer.textContent = text;
      clearTimeout(announceTimer);
      announceTimer = setTimeout(() => {
        announcer.textContent = "";
      }, ANNOUNCE_CLEAR_MS);
    }
  }

  function clearAnnouncement() {
    clearTimeout(announceTimer);
    announcer.textContent = "";
  }

  // Where the ring is: read out when the arrow keys move it, shown on the page's answers
  // when the page lays them out.
  function renderRing(view, answering, newQuestion) {
    const index = view.ringedOption;
    if (!answering || index < 0) {
      // Kept through the toast, for the answer a key chose.
      return;
    }
    if (newQuestion) {
      ringMoved = false;
    } else if (index !== ringed && index >= 0) {
      ringMoved = true;
      const element = optionElements[index];
      if (element) {
        announce(
          element.textContent + " (" + optionElements.length + "개 중 " + (index + 1) + "번째)",
        );
      }
    }
    ringed = index;
    optionElements.forEach((element, i) => {
      element.classList.toggle("ringed", (view.ringShown || ringMoved) && i === index);
    });
  }

  // What the typed frame beside the state says is on screen; a frame missing or malformed
  // counts as no toast, no dialog and no question.
  function readFrame(frame) {
    const value = frame && typeof frame === "object" ? frame : {};
    const name = (field, names) => (names.includes(value[field]) ? value[field] : "");
    const count = (field, fallback) =>
      Number.isInteger(value[field]) ? value[field] : fallback;
    return {
      screen: name("screen", Array.isArray(FACTS.screens) ? FACTS.screens : []),
      toastKind: name("toastKind", [...TOAST_KINDS]),
      dialogKind: name("dialogKind", Object.keys(DIALOG_HEADINGS)),
      question: count("question", 0),
      questionCount: count("questionCount", 0),
      ringedOption: count("ringedOption", -1),
      correctOption: count("correctOption", -1),
      ringShown: value.ringShown === true,
      toastWaits: value.toastWaits === true,
    };
  }

  function isStudyScreen(state, view) {
    return state.hudVisible === true && STUDY_SCREENS.has(view.screen);
  }

  // The parts of the last state drawn, each as text, so a part that stays is not redrawn.
  const drawn = { hud: null, blocks: null, toast: null, dialog: null };
  let current = null;

  function render(state, frame) {
    const view = readFrame(frame);
    const previous = current;
    current = state;
    loading.hidden = true;

    // Who takes presses comes first, so nothing later can leave the game covered.
    shield.hidden = state.blockPointer !== true;
    const menuWasHidden = menu.hidden;
    menu.hidden = state.menuVisible !== true;
    const playing = state.hudVisible === true;
    const wasPlaying = previous !== null && previous.hudVisible === true;
    stopButton.hidden = !playing;
    canvas.tabIndex = playing ? 0 : -1;
    if (!playing) {
      closeConfirm(false);
    }
    // The play screen under the menu or a dialog is not read out, nor its last words.
    const covered = !playing || state.modalVisible === true;
    if (covered) {
      stage.setAttribute("aria-hidden", "true");
    } else {
      stage.removeAttribute("aria-hidden");
    }
    const wasCovered = previous === null || !wasPlaying || previous.modalVisible === true;
    if (covered && !wasCovered) {
      clearAnnouncement();
    }

    const hudKey = JSON.stringify([state.leftLines, state.centerLine, state.rightLines, playing]);
    if (hudKey !== drawn.hud) {
      drawn.hud = hudKey;
      hud.hidden = !playing;
      fillLines(hudLeft, asList(state.leftLines));
      hudCenter.textContent = asText(state.centerLine);
      fillLines(hudRight, asList(state.rightLines));
      // On a centre's tablet, who is playing.
      pairing.showInTopBar(hudRight);
      placeStopButton();
      keepBelowTopBar();
    }

    const list = (Array.isArray(state.contentBlocks) ? state.contentBlocks : []).filter(
      (block) => block && typeof block === "object",
    );
    const answering = playing && ANSWER_SCREENS.has(view.screen);
    const blocksKey = JSON.stringify([list, answering]);
    const newBlocks = blocksKey !== drawn.blocks;
    const studying = isStudyScreen(state, view);
    studyNextButton.hidden = !studying;
    if (newBlocks) {
      drawn.blocks = blocksKey;
      drawn.toast = null;
      // On a question the first block is the question and the others its answers.
      const elements = list.map((block, i) => makeBlock(block, answering && i > 0 ? i - 1 : -1));
      if (answering && elements[0]) {
        // The question heads its answers.
        elements[0].setAttribute("role", "heading");
        elements[0].setAttribute("aria-level", "2");
      }
      optionsGuardUntil = performance.now() + DOUBLE_TAP_MS;
      optionElements = answering ? elements.slice(1) : [];
      optionBoxes = answering
        ? list.slice(1).map((block) => ({
            x: asNumber(block.x, 0),
            y: asNumber(block.y, 0),
            w: asNumber(block.w, 0),
            h: asNumber(block.h, 0),
          }))
        : [];
      blocks.replaceChildren(...elements);
      // On the page's own layout the answers stand two by two, as on the game's screen.
      blocks.classList.toggle("answers", answering);
      // Every new screen opens at its top: a question never keeps the medicines' scroll.
      layer.scrollTop = 0;
      const texts = list.map((block) => asText(block.text)).filter((text) => text !== "");
      if (studying) {
        // A new medicine list: a second tap of the press that brought it is no answer.
        guardPresses();
        announce(texts.join(" "));
      } else if (answering && texts.length > 0) {
        const number =
          view.question > 0
            ? QUESTION_WORD + " " + view.question + " / " + view.questionCount
            : "";
        announce(
          (number ? number + ". " : "") + texts[0] + " " + texts.slice(1).join(", "),
        );
      }
    }

    renderRing(view, answering, newBlocks);

    const toastText = playing ? asText(state.toastText) : "";
    const toastKey = JSON.stringify([toastText, view.toastKind, view.correctOption, view.toastWaits]);
    if (toastKey !== drawn.toast) {
      const fresh = drawn.toast === null || JSON.parse(drawn.toast)[0] !== toastText;
      drawn.toast = toastKey;
      renderToast(toastText, view, fresh);
    }

    const dialogOpened = renderDialog(state, view);

    if (menu.hidden) {
      recordsMessage.textContent = "";
    } else if (menuWasHidden) {
      offerContinue();
      syncSlow();
      // A caregiver may have changed it on the dashboard since.
      slowFeedback.refresh().then(syncSlow);
    }

    // The keyboard goes where the player now acts: a dialog's main button, the menu's
    // first button, or the game on its canvas.
    if (dialogOpened) {
      (primaryButton.hidden ? dialog : primaryButton).focus({ preventScroll: true });
    } else if (!menu.hidden && menuWasHidden) {
      startButton.focus({ preventScroll: true });
    } else if (playing && !wasPlaying && confirmBackdrop.hidden) {
      focusCanvas();
    }
  }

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
    draw: render,
    failed(state) {
      // Whatever else failed, a game that wants presses is not left covered.
      shield.hidden = state.blockPointer !== true;
      menu.hidden = state.menuVisible !== true;
      drawn.hud = drawn.blocks = drawn.toast = null;
    },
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

  // ---- 글자 크게 / 보통 ----


  function storedTextSize() {
    try {
      return window.localStorage.getItem(TEXT_SIZE_KEY) === "large" ? "large" : "normal";
    } catch (error) {
      return "normal";
    }
  }

  function applyTextSize(size) {
    document.documentElement.classList.toggle("text-large", size === "large");
    for (const button of textSizeButtons) {
      button.setAttribute("aria-pressed", String(button.dataset.size === size));
    }
    fitToViewport();
  }

  for (const button of textSizeButtons) {
    button.addEventListener("click", () => {
      const size = button.dataset.size;
      try {
        window.localStorage.setItem(TEXT_SIZE_KEY, size);
      } catch (error) {
        // Without storage the choice holds for this visit only.
      }
      applyTextSize(size);
    });
  }
  applyTextSize(storedTextSize());

  // ---- 천천히 보기 ----

  // What the game was last told (it starts with 천천히 보기 off), so each change is one word.
  let slowTold = false;

  function syncSlow() {
    const on = slowFeedback.current();
    slowButton.setAttribute("aria-pressed", String(on));
    if (on !== slowTold) {
      slowTold = on;
      pendingSettings.push(on ? "slow:1" : "slow:0");
    }
  }

  slowButton.addEventListener("click", () => {
    slowFeedback.set(!slowFeedback.current());
    syncSlow();
  });
  // Choosing who plays (on a centre's tablet) changes whose setting holds.
  menu.addEventListener("click", () => setTimeout(syncSlow, 0), true);
  syncSlow();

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
      syncSlow();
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
    keyChose() {
      lastKeyChoice = performance.now();
    },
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

  // After one visit the game starts without a network (the kept files are updated on every
  // visit that reaches the server). Registered once the game has started, so its own
  // downloads do not slow the start.
  let workerRegistered = false;
  function registerWorker() {
    if (workerRegistered || !("serviceWorker" in navigator) || location.protocol === "file:") {
      return;
    }
    workerRegistered = true;
    Promise.allSettled(keptCopies).then(() =>
      navigator.serviceWorker.register("sw.js").catch(() => {}),
    );
  }

  // Korean where the browser has no Korean font, looked into once the page and the game have
  // loaded, so that it costs the start nothing.
  window.addEventListener("load", () => setTimeout(ensureKoreanFont, 0));

  function gameFileMissing() {
    loading.hidden = true;
    showNotice(MESSAGES.noGameFile);
    registerWorker();
  }

  // The game keeps its records and reads the player's medicine list through these two, which
  // it looks up on the page by name.
  window.ByeorisomRecords = records;
  window.ByeorisomMedicines = medicines;

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onAbort: () => showNotice(MESSAGES.stopped),
    onRuntimeInitialized: () => {
      loading.hidden = true;
      registerWorker();
    },
    instantiateWasm(imports, receiveInstance) {
      gameCode
        .then((module) =>
          WebAssembly.instantiate(module, imports).then((instance) =>
            receiveInstance(instance, module),
          ),
        )
        .catch(gameFileMissing);
      return {};
    },
  };

  let gameScriptUrl = "";
  window.addEventListener("error", (event) => {
    if (event.filename && gameScriptUrl && event.filename === gameScriptUrl) {
      showNotice(MESSAGES.stopped);
    }
  });

  function runGameScript(url) {
    const script = document.createElement("script");
    script.src = gameScriptUrl = url;
    script.async = true;
    script.onload = () => {
      if (!recordsNoticeShown) {
        hideNotice();
      }
    };
    script.onerror = gameFileMissing;
    document.body.appendChild(script);
  }

  // The script, fetched as text from the start, runs from that same copy; where fetching does
  // not work (a page opened from the disk) it is loaded the plain way.
  gameScript.then(
    (code) => runGameScript(URL.createObjectURL(new Blob([code], { type: "text/javascript" }))),
    (error) =>
      String(error).includes("byeorisom.js:") ? gameFileMissing() : runGameScript("byeorisom.js"),
  );
}

export { start };
