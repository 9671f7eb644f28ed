// One voice: every Korean text that the page, the dashboard and the report write themselves
// (web/) uses the glossary's words (docs/glossary.md) and none of the variants it lists, and
// the pages a resident reads speak 해요체. No browser is needed: the texts are read from the
// files.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { koreanStrings } from "./support/korean_strings.mjs";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
// The files a resident reads (the game page and what it opens over the game).
const RESIDENT_FILES = new Set([
  "index.html",
  "game/host.js",
  "game/dialogs.js",
  "game/screens.js",
  "game/game_loader.js",
  "game/hand.js",
  "game/level_progress.js",
  "game/downloads.js",
  "centre/pairing.js",
  "game/medicines.js",
  "game/slow_feedback.js",
  "shared/korean_font.js",
]);

// The "avoid" column of the glossary's table: texts ("…") and regular expressions (/…/).
async function avoided() {
  const text = await readFile(path.join(ROOT, "docs/glossary.md"), "utf8");
  const rows = text.split("\n").filter((line) => /^\|[^-]/.test(line) && !line.startsWith("| thing"));
  const rules = [];
  for (const row of rows) {
    const cells = row.replace(/\\\|/g, "\u0000").split("|").map((cell) => cell.replace(/\u0000/g, "|").trim());
    const [thing, , avoid] = cells.slice(1);
    for (const match of avoid.matchAll(/"([^"]+)"|\/((?:\\.|[^/])+)\//g)) {
      rules.push({
        thing,
        shown: match[0],
        test: match[1] ? (value) => value.includes(match[1]) : (value) => new RegExp(match[2]).test(value),
      });
    }
  }
  return rules;
}

test("the glossary lists what to avoid for each of its words", async () => {
  const rules = await avoided();
  const things = new Set(rules.map((rule) => rule.thing.split(":")[0]));
  for (const word of ["resident", "caregiver", "admin", "device", "game", "level", "question", "medicine", "time", "rule", "download", "archive"]) {
    assert.ok(things.has(word), `the glossary names the ${word}`);
  }
});

test("no text of web/ uses a variant the glossary avoids", async () => {
  const rules = await avoided();
  const strings = await koreanStrings();
  assert.ok(strings.length > 200, `read ${strings.length} texts`);
  const found = [];
  for (const { file, text } of strings) {
    for (const rule of rules) {
      if (rule.test(text)) {
        found.push(`${file}: "${text}" has ${rule.shown} (${rule.thing})`);
      }
    }
  }
  assert.deepEqual(found, []);
});

test("the pages a resident reads speak 해요체; no page uses 하십시오체", async () => {
  const found = [];
  for (const { file, text } of await koreanStrings()) {
    if (/십시오/.test(text) || (RESIDENT_FILES.has(file) && /니다(?![\uac00-\ud7a3])/.test(text))) {
      found.push(`${file}: "${text}"`);
    }
  }
  assert.deepEqual(found, []);
});
