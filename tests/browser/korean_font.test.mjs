// Korean on every browser: where the browser has no Korean font at all, the pages fetch the
// game's own and their Korean is drawn with it; where it has one, nothing more is fetched.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";

import { startServer } from "./support/server.mjs";
import { openBrowser, DESKTOP } from "./support/browser.mjs";

let server;
let folder;
let noKoreanFonts;
before(async () => {
  server = await startServer();
  // A machine whose only fonts are Latin ones.
  folder = await mkdtemp(path.join(os.tmpdir(), "byeorisom-fonts-"));
  noKoreanFonts = path.join(folder, "fonts.conf");
  await writeFile(
    noKoreanFonts,
    `<?xml version="1.0"?>\n<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>` +
      `<cachedir>${folder}/cache</cachedir></fontconfig>\n`,
  );
});
after(async () => {
  if (server) {
    await server.close();
  }
  if (folder) {
    await rm(folder, { recursive: true, force: true });
  }
});

// Whether the page's own font list draws two syllables as two different shapes.
const koreanRenders = (page) =>
  page.evaluate(() =>
    import("./shared/korean_font.js").then((module) =>
      module.koreanRenders(getComputedStyle(document.body).fontFamily),
    ),
  );

const gameFontLoaded = (page) =>
  page.waitForFunction(
    () => [...document.fonts].some((f) => f.family.includes("Byeorisom Korean") && f.status === "loaded"),
    null,
    { timeout: 20000 },
  );

test("a browser with no Korean font gets the game's own on the game page and the report", async () => {
  const browser = await openBrowser({
    ...DESKTOP,
    env: { ...process.env, FONTCONFIG_FILE: noKoreanFonts },
  });
  try {
    const { page } = browser;
    await page.goto(server.url);
    await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
    await gameFontLoaded(page);
    assert.equal(await koreanRenders(page), true, "the game page's Korean");

    await page.goto(server.url + "report.html");
    await gameFontLoaded(page);
    assert.equal(await koreanRenders(page), true, "the report's Korean");
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test("a browser with a Korean font of its own fetches nothing more", async () => {
  const browser = await openBrowser(DESKTOP);
  const asked = [];
  try {
    const { page } = browser;
    page.on("request", (request) => {
      if (request.url().endsWith("/korean.otf")) {
        asked.push(request.url());
      }
    });
    await page.goto(server.url);
    await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
    await page.waitForFunction(() => document.readyState === "complete");
    // The page looks once, after it has loaded; its answer is the one the page acts on.
    const fetched = await page.evaluate(() =>
      import("./shared/korean_font.js").then((module) => module.ensureKoreanFont()),
    );
    assert.equal(fetched, false);
    assert.equal(await koreanRenders(page), true);
    assert.deepEqual(asked, []);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});
