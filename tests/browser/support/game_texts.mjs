// Texts the tests take from the game's own source, so the page's copies are checked
// against the game rather than against a second copy here.
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");

// The guide text as the game defines it (the concatenated literals of LICENSE_TEXT).
export function guideTextFromGame() {
  const source = readFileSync(path.join(REPO_ROOT, "game/core/language.cpp"), "utf8");
  const match = source.match(/LICENSE_TEXT\s*=\s*((?:"(?:[^"\\]|\\.)*"\s*)+);/);
  if (!match) {
    throw new Error("LICENSE_TEXT not found in game/core/language.cpp");
  }
  const literals = [...match[1].matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => m[1]);
  return literals.join("").replace(/\\n/g, "\n").replace(/\\"/g, '"').replace(/\\\\/g, "\\");
}
