// How far the player has come: the highest level finished, kept in this browser (or, on a
// centre's tablet, the chosen resident's own, from pairing.js), and the start screen's
// 이어서 하기 that goes on from the next one. levelProgress() sets it up; nothing runs on import.
import { FACTS } from "../shared/facts.js";
import { pairing } from "../centre/pairing.js";

const LEVEL_COUNT = FACTS.levelCount;
const FINISHED_LEVEL_KEY = "byeorisom-finished-level";
const continueLabel = (level) => "이어서 하기 (" + level + "단계부터)";

function finishedLevel() {
  try {
    const level = Number(window.localStorage.getItem(FINISHED_LEVEL_KEY));
    return Number.isInteger(level) && level > 0 && level <= LEVEL_COUNT ? level : 0;
  } catch (error) {
    return 0;
  }
}

// `continueButton`: the start screen's 이어서 하기.
function levelProgress({ continueButton }) {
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

  return { levelFinished, offerContinue };
}

export { levelProgress };
