// The real browser build on a phone held upright: the page's own stacked screens play the
// whole way (다 외웠어요, answers tapped on the page, a record kept), and the keyboard's
// ring, moved by the arrow keys in the real game, is read out.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";

import { startGameServer } from "./support/server.mjs";
import { openBrowser, PHONE_PORTRAIT } from "./support/browser.mjs";
import {
  FEEDBACK,
  STUDY_CENTER_LINE,
  SESSION_FILE,
  readTheMedicines,
  csvRows,
} from "./support/play.mjs";

let server;
before(async () => {
  server = await startGameServer();
});
after(() => server && server.close());

const question = (page, number) =>
  page.waitForFunction(
    (left) =>
      [...document.querySelectorAll("#hud-left > div")][1]?.textContent === left &&
      document.getElementById("toast").textContent === "" &&
      document.querySelectorAll(".option").length >= 4,
    `문항 ${number} / 5`,
  );

test("a phone held upright plays on the page's own screens; the arrow keys' ring is read out", async () => {
  const { page, errors, close } = await openBrowser(PHONE_PORTRAIT);
  try {
    await page.goto(server.url);
    await page.locator("#start-button").tap();
    await page.waitForFunction(
      (line) => document.getElementById("hud-center").textContent === line,
      STUDY_CENTER_LINE,
    );
    assert.ok(await page.evaluate(() => document.documentElement.classList.contains("stacked")));
    await readTheMedicines(page);
    await page.locator("#study-next").tap();
    await question(page, 1);
    await readTheMedicines(page);
    const first = page.locator(".option").first();
    const chosen = await first.textContent();
    await first.tap();
    await page.waitForFunction(
      (texts) => texts.includes(document.getElementById("toast").textContent),
      FEEDBACK,
    );
    assert.match(await page.locator("#announce").textContent(), new RegExp(`^${chosen}, `));

    // The next question: the ring starts on the first answer; an arrow key moves it on.
    await question(page, 2);
    await page.locator("#canvas").focus();
    await page.keyboard.press("ArrowRight");
    await page.waitForFunction(() => /\(\d개 중 2번째\)$/.test(document.getElementById("announce").textContent));
    const second = await page.locator(".option").nth(1).textContent();
    assert.equal(
      (await page.locator("#announce").textContent()).replace(/ \(.*$/, ""),
      second,
    );

    await page.locator("#stop-button").tap();
    await page.locator("#confirm-stop").tap();
    await page.locator("#menu").waitFor({ state: "visible" });
    const rows = csvRows(
      await page.evaluate((file) => window.ByeorisomRecords.readFile(file), SESSION_FILE),
    );
    assert.deepEqual(
      rows.map((row) => [row.status, Number(row.correct_actions) + Number(row.wrong_actions)]),
      [["stopped", 1]],
    );
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
