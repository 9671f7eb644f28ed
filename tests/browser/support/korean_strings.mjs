// Every Korean text the page, the dashboard and the report say themselves, as written in
// web/: the string literals of the scripts and the texts and labels of the pages (comments
// left out). The game's own texts (facts.js) and the built files are not theirs.
import { readFile, readdir } from "node:fs/promises";
import path from "node:path";

import { WEB_ROOT } from "./server.mjs";

// Korean, and the one unit the glossary speaks of that has no Korean letter.
const HANGUL = /[\uac00-\ud7a3]|%p/;
const NOT_OURS = new Set(["shared/facts.js", "byeorisom.js", "report.bundle.js", "sw.js"]);

// String literals of a script, comments skipped: "…", '…' and the fixed parts of `…`.
function scriptStrings(source) {
  const found = [];
  let i = 0;
  while (i < source.length) {
    const c = source[i];
    if (c === "/" && source[i + 1] === "/") {
      i = source.indexOf("\n", i);
      i = i < 0 ? source.length : i;
    } else if (c === "/" && source[i + 1] === "*") {
      i = source.indexOf("*/", i + 2) + 2;
      i = i < 2 ? source.length : i;
    } else if (c === '"' || c === "'" || c === "`") {
      let text = "";
      let j = i + 1;
      for (; j < source.length && source[j] !== c; j++) {
        if (source[j] === "\\") {
          j++;
        } else if (c === "`" && source[j] === "$" && source[j + 1] === "{") {
          // A template's placeholder splits its text.
          found.push(text);
          text = "";
          let depth = 0;
          for (; j < source.length; j++) {
            if (source[j] === "{") depth++;
            if (source[j] === "}" && --depth === 0) break;
          }
          continue;
        }
        text += source[j];
      }
      found.push(text);
      i = j + 1;
    } else {
      i++;
    }
  }
  return found;
}

// Texts and attribute values of a page, comments, scripts and styles skipped.
function pageStrings(source) {
  const bare = source
    .replace(/<!--[\s\S]*?-->/g, " ")
    .replace(/<(script|style)\b[\s\S]*?<\/\1>/g, " ");
  const found = [];
  for (const match of bare.matchAll(/"([^"]*)"/g)) {
    found.push(match[1]);
  }
  for (const match of bare.replace(/<[^>]*>/g, "\n").split("\n")) {
    found.push(match.trim());
  }
  return found;
}

// [{ file, text }] for every Korean text of web/.
export async function koreanStrings() {
  const files = (await readdir(WEB_ROOT, { recursive: true }))
    .map((name) => name.split(path.sep).join("/"))
    .filter((name) => /\.(js|html)$/.test(name) && !NOT_OURS.has(name));
  const all = [];
  for (const file of files.sort()) {
    const source = await readFile(path.join(WEB_ROOT, file), "utf8");
    const strings = file.endsWith(".html") ? pageStrings(source) : scriptStrings(source);
    for (const text of strings) {
      if (HANGUL.test(text)) {
        all.push({ file, text: text.replace(/\s+/g, " ").trim() });
      }
    }
  }
  return all;
}
