// The browser build as an app for a centre's tablet: after one visit it starts and plays
// with the network gone, and a record written just before the page closes is kept.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";

import { startServer } from "./support/server.mjs";
import { openBrowser } from "./support/browser.mjs";
import { SESSION_FILE, startAndRead, answerQuestions } from "./support/play.mjs";

let server;
before(async () => {
  server = await startServer();
});
after(() => server && server.close());

async function waitForMenu(page) {
  await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
}

// The session file as the game keeps it in the browser, read through the page.
function storedRecords(page) {
  return page.evaluate(
    (file) =>
      window.ByeorisomRecords.readFile(file).then((text) =>
        text.split("\r\n").filter((line) => line.startsWith("vantel_55")),
      ),
    SESSION_FILE,
  );
}

test("after one visit the game starts and plays with the network gone", async () => {
  const browser = await openBrowser();
  try {
    const { page, context } = browser;
    await page.goto(server.url);
    await waitForMenu(page);
    // The worker keeps every file of the game before the network goes.
    await page.waitForFunction(
      async () => {
        const registration = await navigator.serviceWorker.ready;
        const cache = await caches.open("byeorisom-v1");
        return registration.active && (await cache.keys()).length >= 10;
      },
      null,
      { timeout: 20000 },
    );
    await context.setOffline(true);
    await page.reload();
    await waitForMenu(page);
    await startAndRead(page);
    await answerQuestions(page, 1);
  } finally {
    await browser.close();
  }
});

test("a record written just before the page closes is there on the next visit", async () => {
  const browser = await openBrowser();
  try {
    const { context } = browser;
    let page = browser.page;
    await page.goto(server.url);
    await waitForMenu(page);
    await startAndRead(page);
    await answerQuestions(page, 1);
    await page.keyboard.press("Escape");
    await waitForMenu(page);
    // Closed at once, before the browser's storage has necessarily taken the record.
    await page.close({ runBeforeUnload: false });
    page = await context.newPage();
    await page.goto(server.url);
    await waitForMenu(page);
    const rows = await storedRecords(page);
    assert.equal(rows.length, 1, `records kept: ${rows.join(" | ")}`);
    assert.match(rows[0], /^vantel_55_medication_prospective,stopped,/);
  } finally {
    await browser.close();
  }
});
