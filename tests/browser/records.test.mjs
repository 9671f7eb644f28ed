// The record files the real browser build keeps: two tabs writing in turn, leaving a level
// by back and forward, a page thrown away without notice, storage that fails for a while
// (and cannot be read meanwhile), and the downloads, whose bytes are the files exactly as
// the desktop game writes them.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";

import { startGameServer } from "./support/server.mjs";
import { openBrowser, throwPageAway } from "./support/browser.mjs";
import {
  SESSION_FILE,
  ANSWER_FILE,
  startAndRead,
  answerQuestions,
  csvRows,
} from "./support/play.mjs";

const SESSION_HEADER =
  "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions," +
  "wrong_actions,hints_used,restarts,score";
const ANSWER_HEADER =
  "\ufeffsession_started_at,level,question,kind,medicine,chosen,answer,correct,response_ms";

const DOWNLOAD_UNREADABLE =
  "저장된 기록을 지금은 읽지 못했어요. 지워진 기록은 없어요. 화면을 새로 고친 뒤 다시 눌러 주세요.";
const REPORT_UNREADABLE =
  "이 브라우저에 저장된 기록을 지금은 읽지 못했습니다. 지워진 기록은 없습니다. 잠시 뒤 화면을 새로 고쳐 보세요.";

// While the page's localStorage says so, IndexedDB refuses every open as a full disk would.
function breakStorageWhenAsked() {
  const open = indexedDB.open.bind(indexedDB);
  indexedDB.open = function (...args) {
    if (localStorage.getItem("test-storage-broken") === "yes") {
      throw new DOMException("the disk is full", "QuotaExceededError");
    }
    return open(...args);
  };
}

let server;
before(async () => {
  server = await startGameServer();
});
after(() => server && server.close());

async function goToGame(page) {
  await page.goto(server.url);
  await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
}

async function shortSession(page) {
  await startAndRead(page);
  await page.keyboard.press("Escape");
  await page.locator("#menu").waitFor({ state: "visible" });
}

const readStored = (page, file) =>
  page.evaluate((name) => window.ByeorisomRecords.readFile(name), file);

async function download(page, button) {
  const [file] = await Promise.all([page.waitForEvent("download"), page.locator(button).click()]);
  return { name: file.suggestedFilename(), bytes: await readFile(await file.path()) };
}

test("two tabs writing in turn keep every record once, and the downloads are exact", async () => {
  const browser = await openBrowser();
  try {
    const tabA = browser.page;
    const tabB = await browser.context.newPage();
    await goToGame(tabA);
    await goToGame(tabB);
    // Each session answers a different number of questions, so each record is told apart.
    for (const [tab, answers] of [
      [tabA, 0],
      [tabB, 1],
      [tabA, 2],
    ]) {
      await tab.bringToFront();
      await startAndRead(tab);
      if (answers > 0) {
        await answerQuestions(tab, answers);
      }
      // The player's Escape goes to the game on the tab in front of them.
      await tab.bringToFront();
      await tab.locator("#canvas").focus();
      await tab.keyboard.press("Escape");
      await tab.locator("#menu").waitFor({ state: "visible" });
    }
    // Both tabs read the same three records, whichever finished last.
    for (const tab of [tabA, tabB]) {
      await tab.waitForFunction(
        (name) => window.ByeorisomRecords.readFile(name).then((t) => t.split("\r\n").length === 5),
        SESSION_FILE,
        { polling: 100, timeout: 10000 },
      );
    }
    await tabB.bringToFront();
    const { name, bytes } = await download(tabB, "#download-button");
    assert.equal(name, SESSION_FILE);
    const text = bytes.toString("utf8");
    assert.ok(text.startsWith("game,status,"), `starts with ${JSON.stringify(text.slice(0, 20))}`);
    assert.equal(text.replace(/\r\n/g, "").includes("\n"), false, "every line ends with CR LF");
    assert.ok(text.endsWith("\r\n"));
    const rows = csvRows(text);
    assert.equal(rows.length, 3, text);
    assert.deepEqual(
      rows.map((row) => [row.status, Number(row.correct_actions) + Number(row.wrong_actions)]),
      [
        ["stopped", 0],
        ["stopped", 1],
        ["stopped", 2],
      ],
    );
    assert.equal(text.split("\r\n")[0], SESSION_HEADER);
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test("answers are kept one row each across a reload and offered as their own file", async () => {
  const browser = await openBrowser();
  try {
    const { page } = browser;
    await goToGame(page);
    await startAndRead(page);
    await answerQuestions(page, 3);
    await page.keyboard.press("Escape");
    await page.locator("#menu").waitFor({ state: "visible" });
    await page.reload();
    await page.locator("#menu").waitFor({ state: "visible" });

    const sessions = csvRows((await download(page, "#download-button")).bytes.toString("utf8"));
    assert.equal(sessions.length, 1);
    const { name, bytes } = await download(page, "#download-answers-button");
    assert.equal(name, ANSWER_FILE);
    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], "a byte-order mark first");
    const lines = bytes.toString("utf8").split("\r\n");
    assert.equal(lines.pop(), "");
    assert.equal(lines[0], ANSWER_HEADER);
    assert.equal(lines.length, 4, lines.join(" | "));
    let correct = 0;
    lines.slice(1).forEach((line, i) => {
      const [startedAt, level, question, kind, medicine, chosen, answer, right, ms] =
        line.split(",");
      assert.equal(startedAt, sessions[0].started_at);
      assert.deepEqual([level, question, kind], ["1", String(i + 1), "time"]);
      assert.ok(medicine && chosen && answer, line);
      assert.equal(right, chosen === answer ? "1" : "0");
      assert.match(ms, /^\d+$/);
      correct += Number(right);
    });
    assert.equal(String(correct), sessions[0].correct_actions);
    assert.equal(
      Number(sessions[0].correct_actions) + Number(sessions[0].wrong_actions),
      3,
    );
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test("leaving a level by back and forward counts every answer and starts nothing new", async () => {
  const browser = await openBrowser();
  try {
    const { page } = browser;
    await goToGame(page);
    // The page kept by the browser and brought back, as back and forward do where they can.
    await startAndRead(page);
    await answerQuestions(page, 2);
    await page.evaluate(() => {
      window.dispatchEvent(new PageTransitionEvent("pagehide", { persisted: true }));
      window.dispatchEvent(new PageTransitionEvent("pageshow", { persisted: true }));
    });
    await page.locator("#menu").waitFor({ state: "visible" });
    // Real back and forward, whether the browser keeps the page or loads it anew.
    await startAndRead(page);
    await answerQuestions(page, 1);
    await page.goto(server.url + "report.html");
    await page.goBack();
    await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
    // The page brought back recovers the session left open, in the background.
    await page.waitForFunction(
      (name) => window.ByeorisomRecords.readFile(name).then((text) => text.split("\r\n").length >= 4),
      SESSION_FILE,
      { timeout: 20000 },
    );

    const rows = csvRows(await readStored(page, SESSION_FILE));
    assert.deepEqual(
      rows.map((row) => [row.status, Number(row.correct_actions) + Number(row.wrong_actions)]),
      [
        ["stopped", 2],
        ["stopped", 1],
      ],
    );
    const answers = (await readStored(page, ANSWER_FILE)).split("\r\n").filter(Boolean);
    assert.equal(answers.length, 1 + 3);
  } finally {
    await browser.close();
  }
});

test("a page thrown away without leaving keeps its open session, written once as stopped", async () => {
  const browser = await openBrowser();
  try {
    let page = browser.page;
    await goToGame(page);
    await startAndRead(page);
    await answerQuestions(page, 2);
    await throwPageAway(browser.context, page);

    for (let visit = 0; visit < 2; visit++) {
      page = await browser.context.newPage();
      await goToGame(page);
      await page.waitForFunction(
        (name) => window.ByeorisomRecords.readFile(name).then((text) => text !== ""),
        SESSION_FILE,
        { polling: 100, timeout: 10000 },
      );
      const rows = csvRows(await readStored(page, SESSION_FILE));
      assert.equal(rows.length, 1, `visit ${visit}: ${JSON.stringify(rows)}`);
      assert.equal(rows[0].status, "stopped");
      assert.equal(Number(rows[0].correct_actions) + Number(rows[0].wrong_actions), 2);
      await page.close();
    }
  } finally {
    await browser.close();
  }
});

test("records written while storage fails are all kept, once, when it works again", async () => {
  const browser = await openBrowser();
  try {
    const { page, context } = browser;
    await context.addInitScript(breakStorageWhenAsked);
    await goToGame(page);
    await page.evaluate(() => localStorage.setItem("test-storage-broken", "yes"));
    await page.reload();
    await page.locator("#menu").waitFor({ state: "visible" });
    await shortSession(page);
    await page.reload();
    await page.locator("#menu").waitFor({ state: "visible" });
    await startAndRead(page);
    await answerQuestions(page, 1);
    await page.keyboard.press("Escape");
    await page.locator("#menu").waitFor({ state: "visible" });
    // Still failing: the journal holds both, and the download and the report say that the
    // records cannot be read now and that none was deleted, never that there are none.
    assert.equal(
      await page.evaluate(
        () =>
          Object.keys(localStorage).filter(
            (key) => key.startsWith("byeorisom-record:") && key.endsWith("-s"),
          ).length,
      ),
      2,
    );
    await page.locator("#download-button").click();
    await page.locator("#records-message", { hasText: "기록" }).waitFor();
    assert.equal(await page.locator("#records-message").textContent(), DOWNLOAD_UNREADABLE);
    await page.goto(server.url + "report.html");
    await page.waitForFunction(
      (text) =>
        !document.getElementById("message").hidden &&
        document.getElementById("message-title").textContent === text,
      REPORT_UNREADABLE,
    );

    await page.evaluate(() => localStorage.removeItem("test-storage-broken"));
    await page.goto(server.url);
    await page.locator("#menu").waitFor({ state: "visible" });
    await page.waitForFunction(
      () => Object.keys(localStorage).every((key) => !key.startsWith("byeorisom-record:")),
      null,
      { polling: 100, timeout: 10000 },
    );
    await startAndRead(page);
    await answerQuestions(page, 2);
    await page.keyboard.press("Escape");
    await page.locator("#menu").waitFor({ state: "visible" });
    const text = (await download(page, "#download-button")).bytes.toString("utf8");
    assert.deepEqual(
      csvRows(text).map((row) => Number(row.correct_actions) + Number(row.wrong_actions)),
      [0, 1, 2],
      text,
    );
  } finally {
    await browser.close();
  }
});
