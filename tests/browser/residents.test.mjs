// Residents who share a centre's tablets and have phones of their own, against the real
// records server: three take turns on one tablet (by touch, by keyboard only, and through
// the accessibility tree as a screen reader does), each game landing under the one who
// played and 누구세요? before every game with nothing behind it reachable; progress that
// follows the resident to her home phone, which asks nobody; two residents of one name
// told apart by their notes; and the dashboard's device labels and its words for how far
// a session went.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";

import { WEB_ROOT } from "./support/server.mjs";
import { openBrowser, DESKTOP, PHONE_PORTRAIT, TABLET_LANDSCAPE } from "./support/browser.mjs";
import {
  answerQuestions,
  csvRows,
  framesPass,
  pastTheDoubleTapGuard as readTheScreen,
  questionLine,
  readTheMedicines,
  FEEDBACK,
  SESSION_FILE,
  STUDY_CENTER_LINE,
} from "./support/play.mjs";
import { findServerBinary, startRecordsServer, waitFor, SERVER_MISSING } from "./support/records_server.mjs";

const binary = await findServerBinary();
const skip = binary ? false : SERVER_MISSING;
const ADMIN = { login: "boss", password: "boss-password-1" };

let centre;
let ids;
before(async () => {
  if (!binary) {
    return;
  }
  for (const file of ["byeorisom.js", "byeorisom.wasm"]) {
    await readFile(path.join(WEB_ROOT, file)).catch(() => {
      throw new Error(`web/${file} is missing: build it with scripts/build_web.sh`);
    });
  }
  centre = await startRecordsServer(binary);
  await centre.addCaregiver(ADMIN.login, ADMIN.password, true);
  ids = {
    younghee: await centre.addPlayer("김영희"),
    soonja: await centre.addPlayer("이순자"),
    daun3: await centre.addPlayer("정다운", null, "3반"),
    daun50: await centre.addPlayer("정다운", null, "1950년생"),
    never: await centre.addPlayer("최옥순"),
  };
});
after(() => centre && centre.close());

async function sessionsOf(playerId) {
  const admin = await centre.signIn(ADMIN.login, ADMIN.password);
  const reply = await admin.get(`players/${playerId}/sessions.csv`);
  assert.equal(reply.status, 200);
  return csvRows(reply.body.toString("utf8"));
}

async function pair(page, code) {
  await page.goto(centre.url);
  await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
  await page.locator("#pair-button").click();
  for (const digit of code.trim()) {
    await page.locator(`#pair-keypad [data-key="${digit}"]`).click();
  }
  await page.locator("#pair-connect").click();
  await page.locator("#pair-panel").waitFor({ state: "hidden" });
}

// While 누구세요? shows: the dialog holds the keyboard, the accessibility tree has nothing
// behind it, and a press that reached the start button anyway starts nothing.
async function nothingBehindWho(page) {
  await page.locator("#who").waitFor({ state: "visible" });
  await page.locator(".who-name").first().waitFor();
  // The browser's own accessibility tree, as a screen reader reads it.
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  await cdp.detach();
  const named = nodes.filter((node) => !node.ignored && node.name && node.name.value);
  const tree = named.map((node) => node.role.value + " " + node.name.value).join("\n");
  assert.ok(tree.includes("dialog 누구세요?"), tree);
  assert.ok(!tree.includes("시작하기") && !tree.includes("게임 안내"), tree);
  for (let i = 0; i < 12; i++) {
    await page.keyboard.press(i % 3 === 2 ? "Shift+Tab" : "Tab");
    assert.ok(
      await page.evaluate(() => document.getElementById("who").contains(document.activeElement)),
      "Tab stays in 누구세요?",
    );
  }
  await page.evaluate(() => document.getElementById("start-button").click());
  await framesPass(page);
  assert.equal(await page.locator("#menu").isVisible(), true, "no game started");
  assert.equal(await page.locator("#who").isVisible(), true);
}

async function studyThenQuestion(page) {
  await page.waitForFunction(
    (center) => document.getElementById("hud-center").textContent === center,
    STUDY_CENTER_LINE,
  );
  await readTheMedicines(page);
}

// One answer by the keyboard alone: Space leaves the study screen, Enter takes the ringed
// answer; then Escape back to the start screen.
async function keyboardGame(page) {
  await studyThenQuestion(page);
  await page.keyboard.press("Space");
  await page.waitForFunction(
    (line) => [...document.querySelectorAll("#hud-left > div")][1]?.textContent === line,
    questionLine(1),
  );
  await page.keyboard.press("Enter");
  await page.waitForFunction((texts) => texts.includes(document.getElementById("toast").textContent), FEEDBACK);
  await page.keyboard.press("Escape");
  await page.locator("#menu").waitFor({ state: "visible" });
}

test("three residents take turns on a centre tablet: each game is the one who played it, and 누구세요? comes first", { skip }, async () => {
  const tablet = await openBrowser({ ...TABLET_LANDSCAPE, viewport: { width: 1280, height: 800 } });
  const { page } = tablet;
  try {
    await pair(page, await centre.pairCode(["--label", "1층 태블릿 2"]));
    await nothingBehindWho(page);
    // Two residents of one name: two buttons, each with its note small under the name.
    const daun = page.locator(".who-name", { hasText: "정다운" });
    assert.deepEqual((await daun.locator(".who-note").allTextContents()).sort(), ["1950년생", "3반"]);
    // The note under the name, not run on after it.
    const placed = await daun.first().evaluate((button) => {
      const range = document.createRange();
      range.selectNodeContents(button.firstChild);
      const name = range.getBoundingClientRect();
      const note = button.querySelector(".who-note").getBoundingClientRect();
      return { below: note.top >= name.bottom - 1, centred: Math.abs((note.left + note.right) / 2 - (name.left + name.right) / 2) < 4 };
    });
    assert.deepEqual(placed, { below: true, centred: true });
    assert.equal(await page.locator(".who-name", { hasText: "최옥순" }).count(), 1);

    // By touch.
    await readTheScreen(page);
    await page.locator(".who-name", { hasText: "김영희" }).tap();
    await readTheScreen(page);
    await page.locator("#start-button").tap();
    await studyThenQuestion(page);
    await answerQuestions(page, 1);
    await page.locator("#canvas").focus();
    await page.keyboard.press("Escape");
    await page.locator("#menu").waitFor({ state: "visible" });
    assert.equal(await page.locator("#who-again-text").textContent(), "김영희 님, 계속하시겠어요?");
    await nothingBehindWho(page);

    // By keyboard only: Tab to her name, Enter, Enter on 시작하기.
    await readTheScreen(page);
    let found = false;
    for (let i = 0; i < 12 && !found; i++) {
      await page.keyboard.press("Tab");
      found = await page.evaluate(() => document.activeElement.textContent === "이순자");
    }
    assert.ok(found, "이순자 is reached by Tab");
    await page.keyboard.press("Enter");
    await page.locator("#who").waitFor({ state: "hidden" });
    assert.equal(await page.evaluate(() => document.activeElement.id), "start-button");
    await readTheScreen(page);
    await page.keyboard.press("Enter");
    await keyboardGame(page);
    await nothingBehindWho(page);

    // Through the accessibility tree: the dialog's button by its name, note and all.
    await readTheScreen(page);
    const dialog = page.getByRole("dialog", { name: "누구세요?" });
    await dialog.getByRole("button", { name: "정다운, 3반" }).click();
    await readTheScreen(page);
    await page.getByRole("button", { name: "시작하기" }).click();
    await keyboardGame(page);
    await page.locator("#who").waitFor({ state: "visible" });

    const local = await page.evaluate((file) => window.ByeorisomRecords.readFile(file), SESSION_FILE);
    assert.equal(csvRows(local).length, 3, "three games on the tablet, none without a player");
    // Its report, opened between two residents or in a tab of its own, shows nobody's games
    // (they are three residents', never one report); for the one chosen, hers alone.
    const other = await tablet.context.newPage();
    for (const report of [page, other]) {
      await report.goto(centre.url + "report.html");
      await report.locator("#message-title", { hasText: "누구세요?" }).waitFor();
      assert.equal(await report.locator("#sessions tbody tr").count(), 0);
    }
    await other.close();
    await page.goto(centre.url);
    await page.locator("#who").waitFor({ state: "visible", timeout: 20000 });
    await readTheScreen(page);
    await page.locator(".who-name", { hasText: "이순자" }).click();
    await readTheScreen(page);
    await page.locator("#report-link").click();
    await page.locator("#sessions tbody tr").first().waitFor();
    assert.equal(await page.locator("#sessions tbody tr").count(), 1);
    const counts = await waitFor(
      () => Promise.all([ids.younghee, ids.soonja, ids.daun3, ids.daun50].map(sessionsOf)),
      (got) => got.every((rows, i) => rows.length === (i < 3 ? 1 : 0)),
      { what: "each game on the server under the one who played it" },
    );
    assert.deepEqual(
      counts.map((rows) => rows.length),
      [1, 1, 1, 0],
    );
    assert.deepEqual(tablet.errors, []);
  } finally {
    await tablet.close();
  }
});

test("progress follows the resident: level 4 at the centre, 5단계부터 on her phone; one who never played gets no offer", { skip }, async () => {
  const tablet = await openBrowser(DESKTOP);
  const phone = await openBrowser(PHONE_PORTRAIT);
  try {
    // Levels 1 to 3 already on the server from another tablet of the centre.
    const other = await openBrowser(DESKTOP);
    try {
      await pair(other.page, await centre.pairCode());
      const sent = await other.page.evaluate(async (player) => {
        const token = localStorage.getItem("byeorisom-device");
        const start = "2026-12-01T10:00:00";
        const records = [];
        for (let level = 1; level <= 3; level++) {
          for (let question = 1; question <= 5; question++) {
            records.push({
              id: "00000000000000000000000000000abc-a" + ((level - 1) * 5 + question),
              player,
              file: "vantel_55_medication_prospective_answers.csv",
              text: `${start},${level},${question},time,혈압약,아침,아침,1,1200\r\n`,
            });
          }
        }
        const reply = await fetch("api/v1/records", {
          method: "POST",
          headers: { "Content-Type": "application/json", Authorization: "Bearer " + token },
          body: JSON.stringify({ records }),
        });
        return reply.status;
      }, ids.younghee);
      assert.equal(sent, 200);
    } finally {
      await other.close();
    }

    // On this tablet she goes on from level 4 and finishes it; 이순자 is offered nothing.
    const { page } = tablet;
    await pair(page, await centre.pairCode());
    await page.locator("#who").waitFor({ state: "visible" });
    await readTheScreen(page);
    await page.locator(".who-name", { hasText: "최옥순" }).click();
    await readTheScreen(page);
    assert.equal(await page.locator("#continue-button").isVisible(), false, "never played: no level");
    await page.locator("#change-player").click();
    await readTheScreen(page);
    await page.locator(".who-name", { hasText: "김영희" }).click();
    await page.locator("#continue-button").waitFor({ state: "visible" });
    assert.equal(await page.locator("#continue-button").textContent(), "이어서 하기 (4단계부터)");
    await readTheScreen(page);
    await page.locator("#continue-button").click();
    await studyThenQuestion(page);
    await answerQuestions(page, 5);
    await page.locator("#dialog-secondary").waitFor({ state: "visible" });
    await page.locator("#dialog-secondary").click();
    await page.locator("#who").waitFor({ state: "visible" });
    // The next one on the tablet, who never played, is offered nothing either.
    await readTheScreen(page);
    await page.locator(".who-name", { hasText: "이순자" }).click();
    await readTheScreen(page);
    assert.equal(await page.locator("#continue-button").isVisible(), false);

    // Her phone, paired for her alone: no 누구세요?, her name, 5단계부터.
    await waitFor(
      () => sessionsOf(ids.younghee),
      (rows) => rows.length >= 1,
      { what: "level 4 on the server" },
    );
    await pair(phone.page, await centre.pairCode(["--player", String(ids.younghee), "--label", "김영희 님 댁 휴대폰"]));
    await phone.page.locator("#player-line").waitFor({ state: "visible" });
    assert.equal(await phone.page.locator("#player-name").textContent(), "김영희 님");
    assert.equal(await phone.page.locator("#who").isVisible(), false);
    assert.equal(await phone.page.locator("#change-player").isVisible(), false);
    await phone.page.locator("#continue-button").waitFor({ state: "visible" });
    assert.equal(await phone.page.locator("#continue-button").textContent(), "이어서 하기 (5단계부터)");
    // A game on the phone, and back: still hers, nobody asked.
    await readTheScreen(phone.page);
    await phone.page.locator("#start-button").click();
    await keyboardGame(phone.page);
    await framesPass(phone.page);
    assert.equal(await phone.page.locator("#who").isVisible(), false);
    assert.equal(await phone.page.locator("#player-name").textContent(), "김영희 님");
    // Its report says where the records go.
    await phone.page.locator("#report-link").click();
    await phone.page.locator("#sessions tbody tr").first().waitFor();
    assert.match(await phone.page.locator("#page-footer p").first().textContent(), /기관 서버에도 보냅니다/);
  } finally {
    await tablet.close();
    await phone.close();
  }
});

test("a phone paired again as another resident's own is that resident's, not the last one's", { skip }, async () => {
  const phone = await openBrowser(PHONE_PORTRAIT);
  const { page } = phone;
  try {
    await pair(page, await centre.pairCode(["--player", String(ids.soonja), "--label", "넘겨줄 휴대폰"]));
    await page.locator("#player-line").waitFor({ state: "visible" });
    assert.equal(await page.locator("#player-name").textContent(), "이순자 님");

    // Revoked on the dashboard, then paired for 최옥순 in the same tab.
    const admin = await centre.signIn(ADMIN.login, ADMIN.password);
    const devices = JSON.parse((await admin.get("devices")).body.toString("utf8"));
    const device = devices.find((entry) => entry.label === "넘겨줄 휴대폰");
    assert.equal((await admin.send("DELETE", `devices/${device.id}`)).status, 204);
    await page.reload();
    await page.locator("#pair-button").waitFor({ state: "visible", timeout: 20000 });
    await readTheScreen(page);
    await page.locator("#pair-button").click();
    for (const digit of (await centre.pairCode(["--player", String(ids.never)])).trim()) {
      await page.locator(`#pair-keypad [data-key="${digit}"]`).click();
    }
    await page.locator("#pair-connect").click();
    await page.locator("#pair-panel").waitFor({ state: "hidden" });
    await page.waitForFunction(() => document.getElementById("player-name").textContent === "최옥순 님");
    assert.equal(await page.locator("#who").isVisible(), false);
  } finally {
    await phone.close();
  }
});

test("the dashboard names devices and residents apart, and says how far each session went", { skip }, async () => {
  const admin = await openBrowser(DESKTOP);
  const { page } = admin;
  try {
    await page.goto(centre.url + "dashboard");
    await page.locator("#login").fill(ADMIN.login);
    await page.locator("#password").fill(ADMIN.password);
    await page.locator("#sign-in-button").click();
    await page.locator("#tablet-list .tablet").first().waitFor();
    const names = await page.locator("#tablet-list .tablet-name").allTextContents();
    assert.ok(names.includes("1층 태블릿 2"), names.join(", "));
    assert.ok(names.includes("김영희 님 댁 휴대폰"), names.join(", "));
    const phone = page.locator("#tablet-list .tablet", { hasText: "김영희 님 댁 휴대폰" });
    assert.match(await phone.locator(".tablet-kind").textContent(), /김영희 님만의 기기/);
    assert.match(await phone.locator(".facts").textContent(), /마지막 사용/);

    // Renamed, the list says so.
    const tablet = page.locator("#tablet-list .tablet", { hasText: "1층 태블릿 2" });
    await tablet.locator("input").fill("2층 태블릿 1");
    await tablet.locator(".rename").click();
    await page.locator("#tablet-list .tablet-name", { hasText: "2층 태블릿 1" }).waitFor();

    // A third 정다운 with a note another has (an invisible space aside) is refused with the
    // reason; with a note of its own, added.
    await page.locator("#new-player-name").fill("정\u200b다운");
    await page.locator("#new-player-note").fill("3반");
    await page.locator("#add-player-form button[type=submit]").click();
    await page.locator("#add-player-message").waitFor({ state: "visible" });
    assert.match(await page.locator("#add-player-message").textContent(), /같은 이름.*메모/);
    await page.locator("#new-player-note").fill("2층");
    await page.locator("#add-player-form button[type=submit]").click();
    await page.locator(".player-card", { hasText: "2층" }).waitFor();
    assert.equal(await page.locator(".player-card .player-name", { hasText: "정다운" }).count(), 3);

    // 김영희's last session ended where level 4 ends: read as such, never as stopping.
    await page.locator(".player-link", { hasText: "김영희" }).click();
    await page.waitForFunction(() => /단계/.test(document.getElementById("player-facts").textContent));
    const facts = await page.locator("#player-facts").textContent();
    assert.doesNotMatch(facts, /중간에 멈춤/);
    await page.locator("#report-link").click();
    await page.locator("#sessions tbody tr").first().waitFor();
    const results = await page.locator("#sessions tbody .status").allTextContents();
    assert.ok(results.includes("4단계까지 마침"), results.join(", "));
    assert.ok(!results.includes("중간에 멈춤"), results.join(", "));
    // The sign-in check before signing in, and the refused name, are the only refusals.
    assert.deepEqual(admin.errors.filter((e) => !/Failed to load resource.*(401|409)/.test(e)), []);
  } finally {
    await admin.close();
  }
});

test("a centre tablet left untouched on the start screen asks 누구세요? again", { skip }, async () => {
  const tablet = await openBrowser(DESKTOP);
  const { page } = tablet;
  try {
    await page.clock.install();
    await pair(page, await centre.pairCode());
    await page.locator("#who").waitFor({ state: "visible" });
    await readTheScreen(page);
    await page.locator(".who-name", { hasText: "이순자" }).click();
    await page.locator("#who").waitFor({ state: "hidden" });
    // A minute is not enough; three are.
    await page.clock.fastForward("01:00");
    await framesPass(page);
    assert.equal(await page.locator("#who").isVisible(), false);
    await page.clock.fastForward("02:10");
    await page.locator("#who-continue").waitFor({ state: "visible" });
    assert.equal(await page.locator("#who-again-text").textContent(), "이순자 님, 계속하시겠어요?");
    await readTheScreen(page);
    await page.locator("#who-continue").click();
    assert.equal(await page.locator("#player-name").textContent(), "이순자 님");
  } finally {
    await tablet.close();
  }
});

test("a screen reader's choice on a 누구세요? left a long while holds: the tablet does not ask again at once", { skip }, async () => {
  const tablet = await openBrowser(DESKTOP);
  const { page } = tablet;
  try {
    await page.clock.install();
    await pair(page, await centre.pairCode());
    await page.locator("#who").waitFor({ state: "visible" });
    // Nobody came for a while; then a reader activates her name, a click with no pointer
    // or key before it.
    await page.clock.fastForward("04:00");
    await page.getByRole("dialog", { name: "누구세요?" }).getByRole("button", { name: "이순자" }).dispatchEvent("click");
    await page.locator("#who").waitFor({ state: "hidden" });
    await page.clock.fastForward("00:20");
    await framesPass(page);
    assert.equal(await page.locator("#who").isVisible(), false, "her choice holds");
    assert.equal(await page.locator("#player-name").textContent(), "이순자 님");
  } finally {
    await tablet.close();
  }
});

test("a centre tablet reloaded mid-game asks 누구세요? on the start screen, and again after a reload while it asks", { skip }, async () => {
  const tablet = await openBrowser(DESKTOP);
  const { page } = tablet;
  try {
    await pair(page, await centre.pairCode());
    await page.locator("#who").waitFor({ state: "visible" });
    await readTheScreen(page);
    await page.locator(".who-name", { hasText: "김영희" }).click();
    await readTheScreen(page);
    await page.locator("#start-button").click();
    await studyThenQuestion(page);
    for (let reload = 0; reload < 2; reload++) {
      await page.reload();
      await page.locator("#who").waitFor({ state: "visible", timeout: 20000 });
      assert.equal(await page.locator("#who-again-text").textContent(), "김영희 님, 계속하시겠어요?");
      assert.equal(await page.locator("#player-line").isVisible(), false);
    }
    // The one who played goes on in one tap, and a game of hers asks nobody on the way in.
    await readTheScreen(page);
    await page.locator("#who-continue").click();
    assert.equal(await page.locator("#player-name").textContent(), "김영희 님");
    await page.reload();
    await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
    await framesPass(page);
    assert.equal(await page.locator("#who").isVisible(), false, "chosen, not yet played: kept");
    assert.equal(await page.locator("#player-name").textContent(), "김영희 님");
    assert.deepEqual(tablet.errors, []);
  } finally {
    await tablet.close();
  }
});

test("a recovered stopped copy, then the session's own record: the server keeps the session's own, once", { skip }, async () => {
  const tablet = await openBrowser(DESKTOP);
  const { page } = tablet;
  try {
    await pair(page, await centre.pairCode());
    const start = "2026-12-20T09:00:00";
    const line = (status, seconds) =>
      `vantel_55_medication_prospective,${status},${start},${start},${seconds},ko,0,1,0,0,0,1\r\n`;
    const id = "00000000000000000000000000000def-s";
    const send = (record) =>
      page.evaluate(
        ([entry]) =>
          import("./centre/outbox.js").then(({ outbox }) =>
            outbox.enqueue(entry).then(function drained() {
              return outbox.count().then((n) => (n === 0 ? n : new Promise((r) => setTimeout(r, 100)).then(drained)));
            }),
          ),
        [record],
      );
    const base = { id, player: ids.soonja, file: SESSION_FILE };
    await send({ ...base, text: line("stopped", 30), recovered: true, at: Date.now(), seq: 1 });
    await waitFor(
      () => sessionsOf(ids.soonja),
      (rows) => rows.some((row) => row.started_at === start),
      { what: "the recovered copy on the server" },
    );
    await send({ ...base, text: line("stopped", 95) });
    const rows = await waitFor(
      () => sessionsOf(ids.soonja),
      (got) => got.some((row) => row.started_at === start && row.duration_seconds === "95"),
      { what: "the session's own record on the server" },
    );
    assert.equal(rows.filter((row) => row.started_at === start).length, 1);
  } finally {
    await tablet.close();
  }
});

// An older tablet's browser without Web Locks, with a clock a test can move: its tabs tell
// each other they live by the time they last said so.
function oldTabletWithMovableClock() {
  delete Navigator.prototype.locks;
  const realNow = Date.now.bind(Date);
  Date.now = () => realNow() + Number(localStorage.getItem("test-clock-moved-ms") || 0);
}

test("a game's tab taken for gone on a centre tablet: its recovered copy, then its own record, once on the server and once on the tablet", { skip }, async () => {
  const HOUR_MS = 60 * 60 * 1000;
  const player = await centre.addPlayer("한결");
  const tablet = await openBrowser(DESKTOP);
  try {
    await tablet.context.addInitScript(oldTabletWithMovableClock);
    const tabA = tablet.page;
    await pair(tabA, await centre.pairCode());
    await tabA.locator(".who-name").first().waitFor();
    await readTheScreen(tabA);
    await tabA.locator(".who-name", { hasText: "한결" }).click();
    await readTheScreen(tabA);
    await tabA.locator("#start-button").click();
    await studyThenQuestion(tabA);
    await answerQuestions(tabA, 2);
    // The night passes with tab A behind; a tab opened in the morning takes it for gone and
    // writes its game as a recovered stopped copy, which goes to the server.
    await tabA.evaluate((ms) => localStorage.setItem("test-clock-moved-ms", String(ms)), 13 * HOUR_MS);
    await tabA.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
    const tabB = await tablet.context.newPage();
    await tabB.goto(centre.url);
    await tabB.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
    await tabB.evaluate((ms) => {
      for (const key of Object.keys(localStorage)) {
        if (key.startsWith("byeorisom-alive:")) {
          localStorage.setItem(key, String(Date.now() - ms));
        }
      }
    }, 13 * HOUR_MS);
    await tabB.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
    const answered = (row) => Number(row.correct_actions) + Number(row.wrong_actions);
    await waitFor(
      () => sessionsOf(player),
      (rows) => rows.length === 1 && answered(rows[0]) === 2,
      { what: "the recovered copy on the server" },
    );

    // She goes on in tab A: its own record takes the copy's place on both.
    await tabA.bringToFront();
    await tabA.waitForFunction(
      (line) =>
        [...document.querySelectorAll("#hud-left > div")][1]?.textContent === line &&
        document.getElementById("toast").textContent === "",
      questionLine(3),
    );
    const option = await tabA.locator(".option").first().boundingBox();
    await tabA.mouse.click(option.x + option.width / 2, option.y + option.height / 2);
    await tabA.waitForFunction((texts) => texts.includes(document.getElementById("toast").textContent), FEEDBACK);
    await tabA.locator("#canvas").focus();
    await tabA.keyboard.press("Escape");
    await tabA.locator("#menu").waitFor({ state: "visible" });
    const rows = await waitFor(
      () => sessionsOf(player),
      (got) => got.length === 1 && answered(got[0]) === 3,
      { what: "the session's own record on the server" },
    );
    assert.equal(rows.length, 1);
    for (const tab of [tabA, tabB]) {
      const local = csvRows(await tab.evaluate((file) => window.ByeorisomRecords.readFile(file), SESSION_FILE));
      assert.deepEqual(
        local.filter((row) => row.started_at === rows[0].started_at).map(answered),
        [3],
      );
    }
    assert.deepEqual(tablet.errors, []);
  } finally {
    await tablet.close();
  }
});

