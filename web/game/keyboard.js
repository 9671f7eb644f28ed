// The game page's keyboard: Tab kept inside an open dialog, Escape, Space and Enter as
// its texts say, I for the guide on the start screen, and Tab on the canvas moving on to
// the page's buttons rather than into the game.
const byId = (id) => document.getElementById(id);

function focusablesOf(elements) {
  return elements.filter((element) => !element.hidden);
}

// Keeps Tab inside an open dialog.
function trapTab(event, focusables) {
  const index = focusables.indexOf(document.activeElement);
  const step = event.shiftKey ? -1 : 1;
  const next = (index + step + focusables.length) % focusables.length;
  focusables[index < 0 ? 0 : next].focus();
  event.preventDefault();
}

// Starts listening. `forgetPress()` and `keyChose()` are told of keys on the canvas (an
// answer chosen by keys carries the game's own ring); `closeConfirm(backToGame)` closes the
// 그만하기 question; `sendAction(word)` sends a word to the game.
export function listenToKeys({ canvas, forgetPress, keyChose, closeConfirm, sendAction }) {
  const menu = byId("menu");
  const backdrop = byId("backdrop");
  const guideText = byId("guide-text");
  const primaryButton = byId("dialog-primary");
  const secondaryButton = byId("dialog-secondary");
  const confirmBackdrop = byId("confirm-backdrop");
  const confirmStop = byId("confirm-stop");
  const confirmCancel = byId("confirm-cancel");

  // Tab on the canvas moves on to the page's buttons instead of going to the game, which
  // would keep it.
  window.addEventListener(
    "keydown",
    (event) => {
      if (event.target === canvas) {
        if (event.key === "Tab") {
          event.stopImmediatePropagation();
        } else {
          // An answer chosen by the keyboard carries the game's own ring.
          forgetPress();
          if (event.key === " " || event.key === "Enter") {
            keyChose();
          }
        }
      }
    },
    { capture: true },
  );

  document.addEventListener("keydown", (event) => {
    if (event.target === canvas) {
      return;
    }
    if (!confirmBackdrop.hidden) {
      if (event.key === "Tab") {
        trapTab(event, [confirmCancel, confirmStop]);
      } else if (event.key === "Escape") {
        closeConfirm(true);
        event.preventDefault();
      }
      return;
    }
    if (!backdrop.hidden) {
      if (event.key === "Tab") {
        trapTab(event, focusablesOf([guideText, primaryButton, secondaryButton]));
      } else if (event.key === "Escape" && primaryButton.dataset.action === "menu") {
        // The guide says Esc leaves it; the final summary leaves the same way.
        sendAction("menu");
        event.preventDefault();
      } else if (
        (event.key === " " || event.key === "Enter") &&
        !(event.target instanceof Element && event.target.closest("button")) &&
        guideText.hidden &&
        !primaryButton.hidden
      ) {
        // The level summary says Space goes on, wherever the keyboard is in the dialog.
        primaryButton.click();
        event.preventDefault();
      }
      return;
    }
    if (
      !menu.hidden &&
      event.code === "KeyI" &&
      !event.ctrlKey &&
      !event.metaKey &&
      !event.altKey
    ) {
      // I opens the guide, as on the desktop.
      sendAction("guide");
      event.preventDefault();
    }
  });

  // Presses on a dialog's backdrop neither reach the canvas nor take the keyboard away.
  for (const element of [backdrop, confirmBackdrop]) {
    element.addEventListener("mousedown", (event) => {
      if (event.target === element) {
        event.preventDefault();
      }
    });
  }
}
