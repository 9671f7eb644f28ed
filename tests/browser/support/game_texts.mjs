// The game's facts and texts as the tests read them: web/facts.js, which make_web_facts
// writes from the game's own tables and a test keeps equal to them, so the page's copies
// are checked against the game rather than against a second copy here.
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import vm from "node:vm";

const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");

function loadFacts() {
  const sandbox = { window: {} };
  vm.runInNewContext(readFileSync(path.join(REPO_ROOT, "web/facts.js"), "utf8"), sandbox);
  const facts = sandbox.window.BYEORISOM_FACTS;
  if (!facts || typeof facts !== "object") {
    throw new Error("web/facts.js sets no window.BYEORISOM_FACTS");
  }
  return facts;
}

export const FACTS = loadFacts();

// The game's short texts by key (FACTS.texts.correct is the right answer's toast).
export const TEXTS = FACTS.texts;

// The guide text as the game defines it: its lines, each ended by a line break.
export function guideTextFromGame() {
  return FACTS.guideLines.map((line) => line + "\n").join("");
}
