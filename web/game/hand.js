// The hand the player uses (touch, keys or a mouse), told by their last press: the page
// shows the game's words about keys to keys and a mouse, and its own words for the hand to
// touch. watchTheHand() starts watching; nothing of it runs on import.
import { FACTS } from "../shared/facts.js";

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

// `pendingSettings`: the queue of setting words the game empties each frame; the game is
// told "keys" at the first key pressed.
function watchTheHand({ pendingSettings }) {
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

  return { showForHand };
}

export { touchWords, watchTheHand };
