// The dialogs over the game: the game's own (its guide, drawn by the page line by line; a
// level's and the game's summary), headed in the page's Korean, and the question 그만하기
// asks before a level stops.
import { FACTS } from "../shared/facts.js";
import { medicines } from "./medicines.js";
import { asList, asText } from "./state_values.js";

// The page's own Korean heading for each kind of dialog the typed frame names.
export const DIALOG_HEADINGS = {
  level_complete: "단계 완료",
  game_complete: "모두 완료",
  guide: "게임 안내",
};
// The game's guide text, line by line; the state the game sends carries only its title.
const GUIDE_LINES = FACTS.guideLines;
// The guide's line that calls its medicines made up, and what the page says in its place
// while the player's own list is played.
const INVENTED_LINE = GUIDE_LINES.find((line) => line.includes("지어낸")) || null;
const OWN_LIST_LINE = "지금 나오는 약은 직접 정해 둔 약 목록에서 가져왔어요.";
// Headings of the guide, shown larger.
const GUIDE_HEADINGS = new Set(FACTS.guideHeadings);
const byId = (id) => document.getElementById(id);

// Starts the 그만하기 question's buttons. `showForHand(element, text, touch)` and
// `touchWords(text, kind, label)` give a text in the words for the hand in use;
// `focusCanvas()`, `sendAction(word)` and `guardPresses()` are the page's. Returns
// renderDialog(state, view), which says whether a dialog has just opened or turned into
// another one, and closeConfirm(backToGame).
export function openDialogs({ showForHand, touchWords, focusCanvas, sendAction, guardPresses }) {
  const backdrop = byId("backdrop");
  const dialogKicker = byId("dialog-kicker");
  const dialogTitle = byId("dialog-title");
  const dialogBody = byId("dialog-body");
  const dialogLines = byId("dialog-lines");
  const guideText = byId("guide-text");
  const primaryButton = byId("dialog-primary");
  const secondaryButton = byId("dialog-secondary");
  const stopButton = byId("stop-button");
  const confirmBackdrop = byId("confirm-backdrop");
  const confirmStop = byId("confirm-stop");
  const confirmCancel = byId("confirm-cancel");

  function renderGuide() {
    const paragraphs = [];
    const ownList = medicines.current() !== null;
    for (const guideLine of GUIDE_LINES) {
      // The guide says its medicines are made up; a player's own list is not.
      const line = ownList && guideLine === INVENTED_LINE ? OWN_LIST_LINE : guideLine;
      const span = document.createElement("span");
      span.className = "guide-line";
      showForHand(span, line);
      const previous = paragraphs[paragraphs.length - 1];
      if (line.startsWith(" ") && previous) {
        previous.append(span);
        continue;
      }
      const paragraph = document.createElement("p");
      paragraph.className = "guide-paragraph";
      if (line === "") {
        paragraph.classList.add("blank");
      } else if (GUIDE_HEADINGS.has(line)) {
        paragraph.classList.add("heading");
      } else if (line.startsWith("- ")) {
        paragraph.classList.add("bullet");
      }
      paragraph.append(span);
      paragraphs.push(paragraph);
    }
    guideText.replaceChildren(...paragraphs);
  }

  let dialogKey = null;

  // Returns whether a dialog has just opened or turned into another one.
  function renderDialog(state, view) {
    if (!state.modalVisible) {
      backdrop.hidden = true;
      dialogKey = null;
      return false;
    }
    // The game's own label of the dialog stays in its state; the player reads Korean.
    const kind = view.dialogKind;
    const isGuide = kind === "guide";
    const heading = Object.hasOwn(DIALOG_HEADINGS, kind) ? DIALOG_HEADINGS[kind] : "";
    dialogKicker.textContent = heading;
    // The guide's heading is its title already: said once.
    dialogKicker.hidden = heading === "" || heading === asText(state.modalTitle);
    dialogTitle.textContent = asText(state.modalTitle);
    showForHand(
      dialogBody,
      asText(state.modalBody),
      touchWords(asText(state.modalBody), kind, asText(state.primaryLabel)),
    );
    dialogLines.replaceChildren(
      ...asList(state.modalLines).map((line) => {
        const item = document.createElement("li");
        item.textContent = line;
        return item;
      }),
    );
    // Drawn anew each time it opens: the medicines it speaks of may have changed.
    if (isGuide && guideText.hidden) {
      renderGuide();
    }
    guideText.hidden = !isGuide;
    for (const [button, action, label] of [
      [primaryButton, state.primaryAction, state.primaryLabel],
      [secondaryButton, state.secondaryAction, state.secondaryLabel],
    ]) {
      button.dataset.action = asText(action);
      button.textContent = asText(label);
      button.hidden = !asText(action) || !asText(label);
    }
    backdrop.hidden = false;
    const key = kind + "\n" + asText(state.modalKicker) + "\n" + dialogTitle.textContent;
    if (key === dialogKey) {
      return false;
    }
    dialogKey = key;
    guideText.scrollTop = 0;
    return true;
  }

  function openConfirm() {
    if (!confirmBackdrop.hidden) {
      return;
    }
    confirmBackdrop.hidden = false;
    confirmCancel.focus({ preventScroll: true });
  }

  function closeConfirm(backToGame) {
    if (confirmBackdrop.hidden) {
      return;
    }
    confirmBackdrop.hidden = true;
    if (backToGame) {
      focusCanvas();
    }
  }

  stopButton.addEventListener("click", openConfirm);
  confirmStop.addEventListener("click", () => {
    closeConfirm(false);
    sendAction("stop");
  });
  confirmCancel.addEventListener("click", () => {
    closeConfirm(true);
    guardPresses();
  });

  return { renderDialog, closeConfirm };
}
