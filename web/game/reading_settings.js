// The start screen's reading settings: 글자 크게 / 보통 (the player's choice, kept across
// visits) and 천천히 보기 (slow_feedback.js's, told to the game as a setting word). Nothing
// of it runs on import; readingSettings() sets them up.
import { slowFeedback } from "./slow_feedback.js";

// The player's own choice of 글자 크게, kept across visits.
const TEXT_SIZE_KEY = "byeorisom-text-size";

function storedTextSize() {
  try {
    return window.localStorage.getItem(TEXT_SIZE_KEY) === "large" ? "large" : "normal";
  } catch (error) {
    return "normal";
  }
}

// `fitToViewport`: layout.js's, as larger text changes the screen's scale; `pendingSettings`:
// the queue of setting words the game empties each frame.
function readingSettings({ textSizeButtons, slowButton, menu, fitToViewport, pendingSettings }) {
  // ---- 글자 크게 / 보통 ----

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

  return { syncSlow };
}

export { readingSettings };
