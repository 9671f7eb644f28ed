// The report opened from the disk runs web/report.bundle.js, made from the report's
// modules: a module changed without making the bundle again would show the old report.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";

import { WEB_ROOT } from "./support/server.mjs";

const ROOT = path.resolve(WEB_ROOT, "..");

test("the committed report bundle is the one the report's modules make", async () => {
  const folder = await mkdtemp(path.join(os.tmpdir(), "byeorisom-bundle-"));
  try {
    const fresh = path.join(folder, "report.bundle.js");
    await promisify(execFile)(path.join(ROOT, "scripts/bundle_report.sh"), [fresh]);
    const committed = await readFile(path.join(WEB_ROOT, "report.bundle.js"));
    assert.ok(
      committed.equals(await readFile(fresh)),
      "web/report.bundle.js differs from the modules: run scripts/bundle_report.sh",
    );
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});
