// Records kept whatever the browser's storage does: an old tablet without Web Locks and a
// tab left open overnight, localStorage that refuses every write, IndexedDB that refuses
// for a while, and a host page that offers the game only its bridge and canvas metrics.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";

import { startServer, startGameServer } from "./support/server.mjs";
import { openBrowser, throwPageAway } from "./support/browser.mjs";
import {
  SESSION_FILE,
  ANSWER_FILE,
  FEEDBACK,
  startAndRead,
  answerQuestions,
  csvRows,
} from "./support/play.mjs";

const HOUR_MS = 60 * 60 * 1000;
const UNKEPT_NOTICE =
  "지금은 이 브라우저에 기록을 저장하지 못하고 있어요. 게임은 계속하셔도 돼요. " +
  "이 화면을 닫지 않으시면 저장할 수 있게 되는 대로 다시 저장해요.확인";

// An old browser: no Web Locks, and a wall clock the test can move forward (kept in
// localStorage, so every tab and every load reads the same time).
function oldTabletWithMovableClock() {
  delete Navigator.prototype.locks;
  const realNow = Date.now.bind(Date);
  Date.now = () => realNow() + Number(localStorage.getItem("test-clock-moved-ms") || 0);
}

// A private window or a full disk: localStorage takes no writes at all. IndexedDB refuses
// writes too while the page's `storeBroken` is set.
function storageThatRefuses() {
  Storage.prototype.setItem = function () {
    throw new DOMException("the quota is used up", "QuotaExceededError");
  };
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (names, mode, ...rest) {
    if (window.storeBroken && mode === "readwrite") {
      throw new DOMException("the disk is full", "QuotaExceededError");
    }
    return transaction.call(this, names, mode, ...rest);
  };
}

let server;
before(async () => {
  server = await startGameServer();
});
after(() => server && server.close());

async function goToGame(page, url = server.url) {
  await page.goto(url);
  await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
}

const readStored = (page, file) =>
  page.evaluate((name) => window.ByeorisomRecords.readFile(name), file);

// Answers the question numbered `question` with its first option, on a question already
// showing (no study screen first).
async function answerOne(page, question) {
  await page.waitForFunction(
    (left) =>
      [...document.querySelectorAll("#hud-left > div")][1]?.textContent === left &&
      document.getElementById("toast").textContent === "" &&
      document.querySelectorAll(".option").length >= 4,
    `문항 ${question} / 5`,
  );
  const box = await page.locator(".option").first().boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForFunction(
    (texts) => texts.includes(document.getElementById("toast").textContent),
    FEEDBACK,
  );
}

async function stopWithEscape(page) {
  await page.bringToFront();
  await page.locator("#canvas").focus();
  await page.keyboard.press("Escape");
  await page.locator("#menu").waitFor({ state: "visible" });
}

// Each session row with its answer count, and each answer row's session.
async function recordsOf(page) {
  const rows = async (file) => {
    const text = await readStored(page, file);
    return text === "" ? [] : csvRows(text);
  };
  const sessions = await rows(SESSION_FILE);
  const answers = await rows(ANSWER_FILE);
  return {
    sessions: sessions.map((row) => ({
      status: row.status,
      started: row.started_at,
      answers: Number(row.correct_actions) + Number(row.wrong_actions),
    })),
    answerSessions: answers.map((row) => row.session_started_at),
  };
}

// The records once `done` holds of them (the store writes in the background), or after
// ten seconds as they are.
async function settledRecords(page, done) {
  const until = Date.now() + 10000;
  for (;;) {
    const records = await recordsOf(page);
    if (done(records) || Date.now() > until) {
      return records;
    }
    await page.waitForTimeout(100);
  }
}

test("without Web Locks a tab left open 13 hours is alive, and its own record replaces a recovered one", async () => {
  const browser = await openBrowser();
  try {
    await browser.context.addInitScript(oldTabletWithMovableClock);
    const tabA = browser.page;
    await goToGame(tabA);
    assert.equal(await tabA.evaluate(() => "locks" in navigator), false);
    await startAndRead(tabA);
    await answerQuestions(tabA, 2);

    // The night passes; tab A is put behind the tab opened in the morning, and says so.
    await tabA.evaluate(
      (ms) => localStorage.setItem("test-clock-moved-ms", String(ms)),
      13 * HOUR_MS,
    );
    await tabA.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
    const tabB = await browser.context.newPage();
    await goToGame(tabB);
    assert.deepEqual(
      (await recordsOf(tabB)).sessions,
      [],
      "the living tab's session is not written as stopped",
    );

    // Tab A falls silent as an old tablet's background tab does; tab B, brought to the
    // front again later, takes it for gone and writes what it has.
    await tabB.evaluate((ms) => {
      for (const key of Object.keys(localStorage)) {
        if (key.startsWith("byeorisom-alive:")) {
          localStorage.setItem(key, String(Date.now() - ms));
        }
      }
    }, 13 * HOUR_MS);
    await tabB.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
    await tabB.waitForFunction(
      (name) => window.ByeorisomRecords.readFile(name).then((text) => text !== ""),
      SESSION_FILE,
      { polling: 100, timeout: 10000 },
    );
    const recovered = await recordsOf(tabB);
    assert.deepEqual(
      recovered.sessions.map(({ status, answers }) => [status, answers]),
      [["stopped", 2]],
    );

    // The player comes back to tab A and goes on: the session's own record takes the
    // recovered one's place, with every answer.
    await tabA.bringToFront();
    await answerOne(tabA, 3);
    await stopWithEscape(tabA);
    for (const tab of [tabA, tabB]) {
      const { sessions, answerSessions } = await settledRecords(tab, (records) =>
        records.sessions.some((session) => session.answers === 3),
      );
      assert.equal(sessions.length, 1, JSON.stringify(sessions));
      assert.equal(sessions[0].answers, 3, JSON.stringify(sessions));
      assert.deepEqual(answerSessions, Array(3).fill(sessions[0].started));
    }
    await tabA.reload();
    await tabA.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
    assert.deepEqual(
      (await recordsOf(tabA)).sessions.map(({ status, answers }) => [status, answers]),
      [["stopped", 3]],
      "stored so, not only journalled",
    );
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
  }
});

test("localStorage refusing writes: a tab killed mid-level leaves its session beside its answers", async () => {
  const browser = await openBrowser();
  try {
    await browser.context.addInitScript(storageThatRefuses);
    let page = browser.page;
    await goToGame(page);
    await startAndRead(page);
    await answerQuestions(page, 2);
    // Gives the store its moment, as the player reading the next question does.
    assert.equal(await page.evaluate(() => window.ByeorisomRecords.flush()), true);
    await throwPageAway(browser.context, page);

    page = await browser.context.newPage();
    await goToGame(page);
    const { sessions, answerSessions } = await recordsOf(page);
    assert.deepEqual(
      sessions.map(({ status, answers }) => [status, answers]),
      [["stopped", 2]],
    );
    assert.deepEqual(answerSessions, [sessions[0].started, sessions[0].started]);
    assert.equal(await page.locator("#notice").isVisible(), false, "every record was kept");
  } finally {
    await browser.close();
  }
});

test("a record the store refused, held only in memory, is stored after the next success; the player is told once", async () => {
  const browser = await openBrowser();
  try {
    await browser.context.addInitScript(storageThatRefuses);
    const { page } = browser;
    await goToGame(page);
    await page.evaluate(() => {
      window.storeBroken = true;
    });
    await startAndRead(page);
    await page.keyboard.press("Escape");
    await page.locator("#menu").waitFor({ state: "visible" });
    const notice = page.locator("#notice");
    await notice.waitFor({ state: "visible" });
    assert.equal(await notice.textContent(), UNKEPT_NOTICE);
    assert.equal(await page.evaluate(() => window.ByeorisomRecords.flush()), false);
    await page.locator("#notice .notice-ok").click();
    assert.equal(await notice.isVisible(), false);

    // A second record refused: the player has been told already.
    await startAndRead(page);
    await answerQuestions(page, 1);
    await stopWithEscape(page);
    // Once the store has answered the second record (refused), the notice would be up.
    assert.equal(await page.evaluate(() => window.ByeorisomRecords.flush()), false);
    assert.equal(await notice.isVisible(), false, "said once a visit");

    await page.evaluate(() => {
      window.storeBroken = false;
    });
    await startAndRead(page);
    await answerQuestions(page, 2);
    await stopWithEscape(page);
    await page.waitForFunction(() => window.ByeorisomRecords.flush(), null, {
      polling: 100,
      timeout: 10000,
    });

    // A new visit reads them from the store: memory and journal are gone.
    await page.reload();
    await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
    const { sessions, answerSessions } = await recordsOf(page);
    assert.deepEqual(
      sessions.map(({ status, answers }) => [status, answers]),
      [
        ["stopped", 0],
        ["stopped", 1],
        ["stopped", 2],
      ],
    );
    assert.deepEqual(answerSessions, [sessions[1].started, sessions[2].started, sessions[2].started]);
  } finally {
    await browser.close();
  }
});

test("a session's own record takes the place of a recovered copy, whichever reaches the store first", async () => {
  // The page and records.js without the game: records are handed over as the game does.
  const standIn = await startServer({ replacements: { "/byeorisom.js": "" } });
  const browser = await openBrowser();
  try {
    const { page } = browser;
    // A centre's tablet with a player chosen and no connection: every record also waits
    // in the outbox, where the same record must be the one that waits.
    await page.goto(standIn.url);
    await page.evaluate(() =>
      sessionStorage.setItem("byeorisom-player", JSON.stringify({ id: 7, name: "김영희" })),
    );
    // Steps: "recover <text> <minutes ago>" writes an open copy of a tab that is gone and
    // lets the page find it; "own <text>" hands the session's own record over; "other"
    // hands over another session's record.
    const cases = [
      ["recovered, then its own record", ["recover r 5", "other", "own real"], "other|real"],
      ["its own record, then a late recovered copy", ["own real", "recover r 0"], "real"],
      ["an older copy, then a newer one", ["recover old 9", "recover new 1", "other"], "new|other"],
      ["a newer copy, then an older one", ["recover new 1", "recover old 9"], "new"],
    ];
    for (const [name, steps, expected] of cases) {
      const text = await page.evaluate(async ([file, steps, name]) => {
        const records = window.ByeorisomRecords;
        const id = name.replace(/\W/g, "") + "-s";
        for (const step of steps) {
          const [kind, text, minutes] = step.split(" ");
          if (kind === "recover") {
            const copy = { id, file, header: "H\r\n", text: text + "\r\n", tab: "gone",
                           player: 7, at: Date.now() - Number(minutes) * 60000, seq: 0 };
            localStorage.setItem("byeorisom-open:" + id, JSON.stringify(copy));
            document.dispatchEvent(new Event("visibilitychange"));
            while (localStorage.getItem("byeorisom-open:" + id) !== null) {
              await new Promise((resolve) => setTimeout(resolve, 20));
            }
          } else if (kind === "own") {
            await records.append(file, "H\r\n", text + "\r\n", id);
          } else {
            await records.append(file, "H\r\n", "other\r\n", id + "-other");
          }
          await records.flush();
        }
        const waiting = await new Promise((resolve, reject) => {
          const opened = indexedDB.open("byeorisom-outbox");
          opened.onerror = () => reject(opened.error);
          opened.onsuccess = () => {
            const all = opened.result.transaction("records").objectStore("records").getAll();
            all.onsuccess = () => {
              opened.result.close();
              resolve(all.result.filter((r) => r.id.startsWith(id)).map((r) => r.text.trim()));
            };
          };
        });
        return { text: await records.readFile(file), waiting };
      }, [name.replace(/ /g, "_") + ".csv", steps, name]);
      assert.equal(text.text, "H\r\n" + expected.split("|").join("\r\n") + "\r\n", name);
      // The same records wait for the centre's server, in the same order.
      assert.deepEqual(text.waiting, expected.split("|"), name + ": outbox");
    }
    assert.deepEqual(
      await page.evaluate(() => Object.keys(localStorage)),
      [],
      "nothing left in the journal",
    );
    assert.deepEqual(browser.errors, []);
  } finally {
    await browser.close();
    await standIn.close();
  }
});

// A page of our own making with only the bridge and the canvas metrics, the game's two
// objects: it sends words and keeps the last state.
const MINIMAL_PAGE = `<!doctype html>
<html lang="ko"><head><meta charset="utf-8"><title>벼리솜</title></head>
<body>
<canvas id="canvas" width="1440" height="900" tabindex="0"></canvas>
<script>
  window.words = [];
  window.state = null;
  window.__nobraGameUi = {
    focusCanvas() { document.getElementById("canvas").focus(); },
    consumeAction() { return window.words.length > 0 ? window.words.shift() : null; },
    setState(text) { window.state = JSON.parse(text); },
  };
  window.__nobraCanvasMetrics = { left: 0, top: 0, width: 1440, height: 900 };
  window.Module = { canvas: document.getElementById("canvas") };
</script>
<script src="byeorisom.js"></script>
</body></html>`;

test("a host page offering only the game's two objects: the game keeps its records itself, for the full page to read", async () => {
  const minimal = await startServer({ replacements: { "/minimal.html": MINIMAL_PAGE } });
  const browser = await openBrowser();
  try {
    const { page } = browser;
    const lines = [];
    page.on("console", (message) => lines.push(message.text()));
    await page.goto(minimal.url + "minimal.html");
    await page.waitForFunction(() => window.state && window.state.menuVisible === true, null, {
      timeout: 20000,
    });
    assert.equal(await page.evaluate(() => "ByeorisomRecords" in window), false);
    const hud = (line) =>
      page.waitForFunction(
        (center) => window.state && window.state.centerLine === center && !window.state.toastText,
        line,
      );
    await page.evaluate(() => window.words.push("start"));
    await hud("복약 규칙을 외워 두세요.");
    await page.locator("#canvas").focus();
    await page.keyboard.press("Space");
    for (let question = 1; question <= 2; question++) {
      await page.waitForFunction(
        (left) =>
          window.state.leftLines[1] === left && !window.state.toastText &&
          window.state.contentBlocks.length >= 5,
        `문항 ${question} / 5`,
      );
      await page.evaluate(() => window.words.push("choose:0"));
      await page.waitForFunction(() => Boolean(window.state.toastText));
    }
    await page.evaluate(() => window.words.push("stop"));
    await page.waitForFunction(() => window.state.menuVisible === true);
    const said = lines.filter((line) => line.includes("ByeorisomRecords"));
    assert.equal(said.length, 1, lines.join("\n"));
    assert.match(said[0], /기록을 이 브라우저에 직접 저장합니다/);

    // The next load of the full page, on the same site, reads them, once the game's own
    // store has moved them from its journal into the database.
    await page.waitForFunction(
      () => !Object.keys(localStorage).some((key) => key.startsWith("byeorisom-record:")),
    );
    await goToGame(page, minimal.url);
    const { sessions, answerSessions } = await recordsOf(page);
    assert.deepEqual(
      sessions.map(({ status, answers }) => [status, answers]),
      [["stopped", 2]],
    );
    assert.deepEqual(answerSessions, [sessions[0].started, sessions[0].started]);
  } finally {
    await browser.close();
    await minimal.close();
  }
});
