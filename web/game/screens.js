// The game's screens drawn on the page from the state the game sends each frame: the top
// bar, the text blocks, the answers (and the one the keyboard ring is on), the toast and
// what is read out. makeScreens() keeps what was last drawn; nothing of it runs on import.
import { FACTS } from "../shared/facts.js";
import { DIALOG_HEADINGS } from "./dialogs.js";
import { asColor, asList, asNumber, asText } from "./state_values.js";

// The typed frame's screens with the medicine list, and those with the answer buttons.
const STUDY_SCREENS = new Set(["study", "question_study"]);
const ANSWER_SCREENS = new Set(["question", "feedback"]);
const TOAST_KINDS = new Set(["good", "bad"]);
// The game's own word before the question's number in its top bar.
const QUESTION_WORD = FACTS.texts.question;
// Presses on the game screen this soon after a page button, or after a new medicine
// list appeared, are the second half of a double tap and are kept from the game.
const DOUBLE_TAP_MS = FACTS.doubleTapMs;
// How long a press on the game screen may come before the toast it caused.
const CHOICE_MARK_MS = 1500;
// A live message is taken out of the page once read, so the texts it repeats are not
// found twice by a screen reader's reading of the page.
const ANNOUNCE_CLEAR_MS = 6000;

// After a wrong answer the page says which was right, in its own words.
function rightAnswerLine(answer) {
  // 이에요 after a closing consonant ('아침'이에요), 예요 after a vowel ('식후'예요).
  const last = answer.trim().slice(-1).charCodeAt(0);
  const syllable = last >= 0xac00 && last <= 0xd7a3;
  const vowelEnd = syllable && (last - 0xac00) % 28 === 0;
  return "정답은 '" + answer.trim() + "'" + (vowelEnd ? "예요." : "이에요.");
}

// `elements`: the page's elements it draws in or reads; `layout`: layout.js's; `dialogs`:
// dialogs.js's renderDialog and closeConfirm; `showForHand`, `sendAction`, `guardPresses`
// and `focusCanvas`: the host's; `showInTopBar`: who plays, on a centre's tablet;
// `menuShown`: called each time the start screen comes back.
function makeScreens({
  elements,
  layout,
  dialogs,
  showForHand,
  sendAction,
  guardPresses,
  focusCanvas,
  showInTopBar,
  menuShown,
}) {
  const {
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
  } = elements;
  const { placeStopButton, keepBelowTopBar } = layout;
  const { renderDialog, closeConfirm } = dialogs;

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
          press.x >= box.x &&
          press.x < box.x + box.w &&
          press.y >= box.y &&
          press.y < box.y + box.h,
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
    const count = (field, fallback) => (Number.isInteger(value[field]) ? value[field] : fallback);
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
      showInTopBar(hudRight);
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
          view.question > 0 ? QUESTION_WORD + " " + view.question + " / " + view.questionCount : "";
        announce((number ? number + ". " : "") + texts[0] + " " + texts.slice(1).join(", "));
      }
    }

    renderRing(view, answering, newBlocks);

    const toastText = playing ? asText(state.toastText) : "";
    const toastKey = JSON.stringify([
      toastText,
      view.toastKind,
      view.correctOption,
      view.toastWaits,
    ]);
    if (toastKey !== drawn.toast) {
      const fresh = drawn.toast === null || JSON.parse(drawn.toast)[0] !== toastText;
      drawn.toast = toastKey;
      renderToast(toastText, view, fresh);
    }

    const dialogOpened = renderDialog(state, view);

    if (menu.hidden) {
      recordsMessage.textContent = "";
    } else if (menuWasHidden) {
      menuShown();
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

  // A frame the page failed to draw: whatever else failed, a game that wants presses is not
  // left covered, and the next frame is drawn whole.
  function failed(state) {
    shield.hidden = state.blockPointer !== true;
    menu.hidden = state.menuVisible !== true;
    drawn.hud = drawn.blocks = drawn.toast = null;
  }

  // Space or Enter on the game's canvas: it chooses the ringed answer.
  function keyChose() {
    lastKeyChoice = performance.now();
  }

  return { render, failed, keyChose };
}

export { makeScreens };
