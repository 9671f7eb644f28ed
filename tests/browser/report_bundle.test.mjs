// The report opened from the disk runs report.bundle.js, which the build makes from the
// report's modules: it must hold none of the tablet's code (the store's writers, the
// outbox, pairing, the medicine list) and nothing that sends, and it is never kept in git.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";

import { WEB_ROOT } from "./support/server.mjs";

const ROOT = path.resolve(WEB_ROOT, "..");
const run = promisify(execFile);
const TABLET_MODULES = [
  "records/records.js",
  "centre/outbox.js",
  "centre/pairing.js",
  "game/medicines.js",
  "game/host.js",
];

// Every module of web/ reached from `entry` through its static imports.
async function reached(entry, seen = new Set()) {
  if (seen.has(entry)) {
    return seen;
  }
  seen.add(entry);
  const text = await readFile(path.join(WEB_ROOT, entry), "utf8");
  const at = (name) => path.posix.normalize(path.posix.join(path.posix.dirname(entry), name));
  for (const [, name] of text.matchAll(/^\s*(?:import|export)\b[^;]*?from\s+"(\.{1,2}\/[^"]+)"/gms)) {
    await reached(at(name), seen);
  }
  for (const [, name] of text.matchAll(/^\s*import\s+"(\.{1,2}\/[^"]+)"/gm)) {
    await reached(at(name), seen);
  }
  return seen;
}

test("the report's modules import none of the tablet's", async () => {
  const modules = new Set([...(await reached("report/report.js")), ...(await reached("report/report_server.js"))]);
  assert.ok(modules.has("records/record_reader.js"), [...modules].join(" "));
  for (const name of TABLET_MODULES) {
    assert.ok(!modules.has(name), `the report reaches ${name}: ${[...modules].join(" ")}`);
  }
  // The store itself reads through the same reader, so the two read alike.
  assert.ok((await reached("records/records.js")).has("records/record_reader.js"));
});

test("the report's single script is made from those modules only, and is not kept in git", async () => {
  const folder = await mkdtemp(path.join(os.tmpdir(), "byeorisom-bundle-"));
  try {
    const made = path.join(folder, "report.bundle.js");
    await run(path.join(ROOT, "scripts/bundle_report.sh"), [made]);
    const text = await readFile(made, "utf8");
    // esbuild names each module it takes in as it goes.
    const taken = [...text.matchAll(/^ {2}\/\/ ([\w./]+\.js)$/gm)].map(([, name]) => name);
    assert.ok(taken.includes("report/report.js") && taken.includes("records/record_reader.js"), taken.join(" "));
    for (const name of TABLET_MODULES) {
      assert.ok(!taken.includes(name), `the bundle holds ${name}`);
    }
    assert.doesNotMatch(text, /"POST"|sendBeacon|XMLHttpRequest/, "the report sends nothing");
    const { stdout } = await run("git", ["ls-files", "web/report.bundle.js"], { cwd: ROOT });
    assert.equal(stdout, "", "web/report.bundle.js is made by the build, never committed");
    assert.ok(existsSync(path.join(WEB_ROOT, "report.bundle.js")), "scripts/build_web.sh makes web/'s copy");
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});
