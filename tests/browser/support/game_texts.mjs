// The game's facts and texts as the tests read them: web/shared/facts.js, which make_web_facts
// writes from the game's own tables and a test keeps equal to them, so the page's copies
// are checked against the game rather than against a second copy here.
import { FACTS } from "../../../web/shared/facts.js";

export { FACTS };

// The game's short texts by key (FACTS.texts.correct is the right answer's toast).
export const TEXTS = FACTS.texts;

// The guide text as the game defines it: its lines, each ended by a line break.
export function guideTextFromGame() {
  return FACTS.guideLines.map((line) => line + "\n").join("");
}
