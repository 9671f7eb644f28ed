// A centre's tablet and its caregivers against the real records server: pairing with a
// code, choosing who plays, records that reach the server exactly once through hours
// offline, a reload, a server killed and started again, and a revoked pairing; and the
// caregivers' dashboard, its trend sentences, its downloads and a phone-sized screen.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";

import { WEB_ROOT } from "./support/server.mjs";
import { openBrowser, throwPageAway, DESKTOP, PHONE_PORTRAIT } from "./support/browser.mjs";
import {
  SESSION_FILE,
  ANSWER_FILE,
  startAndRead,
  answerQuestions,
  csvRows,
  pastTheDoubleTapGuard,
} from "./support/play.mjs";
import {
  findServerBinary,
  request,
  startRecordsServer,
  waitFor,
  SERVER_MISSING,
} from "./support/records_server.mjs";

const binary = await findServerBinary();
const skip = binary ? false : SERVER_MISSING;

const HOSTILE = "'); DROP TABLE records;--<script>alert(1)</script>";
const KIM = { login: "kim", password: "kim-password-1" };
const ADMIN = { login: "boss", password: "boss-password-1" };

let centre;
let players;
before(async () => {
  if (!binary) {
    return;
  }
  centre = await startRecordsServer(binary);
  await centre.addCaregiver(ADMIN.login, ADMIN.password, true);
  await centre.addCaregiver(KIM.login, KIM.password);
  players = {
    younghee: await centre.addPlayer("김영희", KIM.login),
    hostile: await centre.addPlayer(HOSTILE, KIM.login),
  };
});
after(() => centre && centre.close());

// The tablet tests play the real game: it must be built.
async function needGame() {
  for (const file of ["byeorisom.js", "byeorisom.wasm"]) {
    await readFile(path.join(WEB_ROOT, file)).catch(() => {
      throw new Error(`web/${file} is missing: build it with scripts/build_web.sh`);
    });
  }
}

// The player's two files on the server, as caregiver kim reads them.
async function serverFiles(playerId) {
  const kim = await centre.signIn(KIM.login, KIM.password);
  const [sessions, answers] = await Promise.all([
    kim.get(`players/${playerId}/sessions.csv`),
    kim.get(`players/${playerId}/answers.csv`),
  ]);
  assert.equal(sessions.status, 200);
  assert.equal(answers.status, 200);
  return { sessions: sessions.body.toString("utf8"), answers: answers.body.toString("utf8") };
}

// A player takes longer than the double-tap guard to read a screen.
const readTheScreen = pastTheDoubleTapGuard;

// The page's own outbox module, as the page imports it.
const OUTBOX = 'import("./centre/outbox.js").then((module) => module.outbox)';
const outboxCount = (page) => page.evaluate(`${OUTBOX}.then((outbox) => outbox.count())`);
// Waits until the outbox's count passes `comparison` ("=== 0", ">= 2").
const outboxCountIs = (page, comparison, options) =>
  page.waitForFunction(`${OUTBOX}.then((outbox) => outbox.count()).then((n) => n ${comparison})`, null, options);

async function enterCode(page, code) {
  await page.locator("#pair-button").click();
  for (const digit of code) {
    await page.locator(`#pair-keypad [data-key="${digit}"]`).click();
  }
  await page.locator("#pair-connect").click();
}

// Opens the game on a fresh tablet, pairs it and chooses `name` on 누구세요?.
async function pairedTablet(name, options = DESKTOP) {
  await needGame();
  const tablet = await openBrowser(options);
  const { page } = tablet;
  await page.goto(centre.url);
  await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
  await page.locator("#pair-button").waitFor({ state: "visible" });
  await enterCode(page, await centre.pairCode());
  await page.locator("#who").waitFor({ state: "visible" });
  await readTheScreen(page);
  await page.locator(".who-name", { hasText: name }).first().click();
  await page.locator("#player-line").waitFor({ state: "visible" });
  await readTheScreen(page);
  return tablet;
}

// Back on the start screen after a game, a centre's tablet asks 누구세요? again; the one
// who played goes on in one tap.
async function sameOneAgain(page) {
  await page.locator("#who-continue").waitFor({ state: "visible" });
  await readTheScreen(page);
  await page.locator("#who-continue").click();
  await page.locator("#who").waitFor({ state: "hidden" });
  await readTheScreen(page);
}

// One short game: `answers` questions, then Escape back to the menu, and the same player
// chosen again.
async function shortGame(page, answers) {
  await startAndRead(page);
  if (answers > 0) {
    await answerQuestions(page, answers);
  }
  await page.locator("#canvas").focus();
  await page.keyboard.press("Escape");
  await page.locator("#menu").waitFor({ state: "visible" });
  await sameOneAgain(page);
}

const rowsOf = (text) => csvRows(text);

test("a tablet pairs, plays online and offline, and the server holds every record once", { skip }, async () => {
  await needGame();
  const tablet = await openBrowser(DESKTOP);
  const { page, context } = tablet;
  const dialogs = [];
  page.on("dialog", (dialog) => {
    dialogs.push(dialog.message());
    dialog.dismiss();
  });
  try {
    await page.goto(centre.url);
    await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
    await page.locator("#pair-button").waitFor({ state: "visible" });

    // A short code, then a wrong one, each answered in Korean on the keypad's screen.
    await page.locator("#pair-button").click();
    await page.locator('#pair-keypad [data-key="1"]').click();
    await page.locator("#pair-connect").click();
    assert.equal(await page.locator("#pair-message").textContent(), "연결 번호 6자리를 모두 눌러 주세요.");
    await page.locator("#pair-close").click();
    const code = await centre.pairCode();
    const wrong = code === "000000" ? "111111" : "000000";
    await enterCode(page, wrong);
    await page.waitForFunction(() => /맞지 않거나/.test(document.getElementById("pair-message").textContent));
    await page.locator("#pair-close").click();
    await enterCode(page, code);

    // 누구세요?: one button per player, names as text.
    await page.locator("#who").waitFor({ state: "visible" });
    await page.locator(".who-name").nth(1).waitFor();
    await readTheScreen(page);
    assert.deepEqual(
      (await page.locator(".who-name").allTextContents()).sort(),
      [HOSTILE, "김영희"].sort(),
    );
    assert.equal(await page.locator("#who script").count(), 0);
    // The chosen player's own medicine list is fetched with the tablet's token.
    const medicines = [
      { name: "혈압약", time: "아침", rule: "식후" },
      { name: "비타민", time: "밤", rule: "자기 전" },
    ];
    const kim = await centre.signIn(KIM.login, KIM.password);
    assert.equal((await kim.send("PUT", `players/${players.hostile}/medicines`, { medicines })).status, 200);
    // Where the page has no medicine list module, one that only keeps what it is given.
    await page.evaluate(() => {
      if (!window.ByeorisomMedicines) {
        window.ByeorisomMedicines = {
          given: null,
          useForPlayer(list) {
            this.given = list;
          },
          current() {
            return this.given;
          },
        };
      }
    });
    const medicineAnswer = page.waitForResponse((r) => r.url().endsWith(`/players/${players.hostile}/medicines`));
    await page.locator(".who-name", { hasText: "DROP TABLE" }).click();
    assert.deepEqual((await (await medicineAnswer).json()).medicines, medicines);
    await page.waitForFunction(() => window.ByeorisomMedicines.current() !== null);
    assert.deepEqual(await page.evaluate(() => window.ByeorisomMedicines.current()), medicines);
    await readTheScreen(page);
    assert.equal(await page.locator("#player-name").textContent(), HOSTILE + " 님");

    // A whole level, then back to the menu from its summary.
    await startAndRead(page);
    assert.equal(await page.locator("#hud-player").textContent(), HOSTILE + " 님");
    await answerQuestions(page, 5);
    await page.locator("#dialog-secondary").waitFor({ state: "visible" });
    await page.locator("#dialog-secondary").click();
    await page.locator("#menu").waitFor({ state: "visible" });
    await sameOneAgain(page);

    // Offline: another game, whose records wait in the outbox.
    await context.setOffline(true);
    await shortGame(page, 2);
    await page.waitForFunction(
      (file) => window.ByeorisomRecords.readFile(file).then((t) => t.split("\r\n").length === 4),
      SESSION_FILE,
      { polling: 100 },
    );
    assert.ok((await outboxCount(page)) >= 3, "the offline game's records wait in the outbox");

    await context.setOffline(false);
    const files = await waitFor(
      () => serverFiles(players.hostile),
      (got) => rowsOf(got.sessions).length === 2 && rowsOf(got.answers).length === 7,
      { timeoutMs: 30000, what: "both games on the server" },
    );
    // Exactly the tablet's own files: every record once, in play order, byte for byte.
    const local = await page.evaluate(
      ([s, a]) => Promise.all([s, a].map((name) => window.ByeorisomRecords.readFile(name))),
      [SESSION_FILE, ANSWER_FILE],
    );
    assert.equal(files.sessions, local[0]);
    assert.equal(files.answers, local[1]);
    assert.deepEqual(
      rowsOf(files.sessions).map((row) => Number(row.correct_actions) + Number(row.wrong_actions)),
      [5, 2],
    );
    await outboxCountIs(page, "=== 0");
    // The other player got nothing.
    assert.equal(rowsOf((await serverFiles(players.younghee)).sessions).length, 0);

    // Another player on the same tablet: the report shows only the chosen one's games.
    await page.locator("#change-player").click();
    await readTheScreen(page);
    await page.locator(".who-name", { hasText: "김영희" }).click();
    await readTheScreen(page);
    await shortGame(page, 1);
    await page.locator("#report-link").click();
    await page.locator("#sessions tbody tr").first().waitFor();
    assert.equal(await page.locator("#sessions tbody tr").count(), 1);
    await waitFor(
      () => serverFiles(players.younghee),
      (got) => rowsOf(got.sessions).length === 1,
      { what: "the second player's game on the server" },
    );
    assert.deepEqual(dialogs, []);
    assert.deepEqual(tablet.errors.filter((e) => !/Failed to load resource|ERR_INTERNET_DISCONNECTED/.test(e)), []);
  } finally {
    await tablet.close();
  }
});

test("the outbox keeps its records through a reload and a server killed and started again", { skip }, async () => {
  const tablet = await pairedTablet("김영희");
  const { page } = tablet;
  try {
    const before = rowsOf((await serverFiles(players.younghee)).sessions).length;
    // The page comes back from the browser's own copy while the server is gone.
    await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null, null, {
      timeout: 20000,
    });
    await centre.kill("SIGKILL");
    await shortGame(page, 1);
    await outboxCountIs(page, ">= 2", { polling: 100 });

    await page.reload();
    await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
    assert.equal(await page.locator("#player-name").textContent(), "김영희 님");
    assert.ok((await outboxCount(page)) >= 2, "the records wait in the outbox after the reload");

    await centre.start();
    await waitFor(
      () => serverFiles(players.younghee),
      (got) => rowsOf(got.sessions).length === before + 1 && rowsOf(got.answers).length >= 1,
      { timeoutMs: 30000, what: "the game on the restarted server" },
    );
    await outboxCountIs(page, "=== 0");
    // Nothing sent twice: the files hold the tablet's records once each.
    const files = await serverFiles(players.younghee);
    const ids = rowsOf(files.sessions).map((row) => row.started_at);
    assert.equal(new Set(ids).size, ids.length, files.sessions);
  } finally {
    if (centre) {
      await centre.start().catch(() => {});
    }
    await tablet.close();
  }
});

test("a tablet's page thrown away mid-game sends that game to the server, as stopped, on the next visit", { skip }, async () => {
  const tablet = await pairedTablet("김영희");
  let { page } = tablet;
  try {
    const before = await serverFiles(players.younghee);
    await startAndRead(page);
    await answerQuestions(page, 2);
    await throwPageAway(tablet.context, page);

    page = await tablet.context.newPage();
    await page.goto(centre.url);
    const got = await waitFor(
      () => serverFiles(players.younghee),
      (files) => rowsOf(files.sessions).length === rowsOf(before.sessions).length + 1,
      { timeoutMs: 30000, what: "the thrown-away game on the server" },
    );
    const last = rowsOf(got.sessions).at(-1);
    assert.equal(last.status, "stopped");
    assert.equal(Number(last.correct_actions) + Number(last.wrong_actions), 2);
    assert.equal(rowsOf(got.answers).length, rowsOf(before.answers).length + 2);
    await outboxCountIs(page, "=== 0");
  } finally {
    await page.close().catch(() => {});
    await tablet.close();
  }
});

test("a revoked tablet keeps its records and sends them after a new pairing", { skip }, async () => {
  const tablet = await pairedTablet("김영희");
  const admin = await openBrowser(DESKTOP);
  admin.page.on("dialog", (dialog) => dialog.accept());
  try {
    const before = rowsOf((await serverFiles(players.younghee)).sessions).length;
    await admin.page.goto(centre.url + "dashboard");
    await admin.page.locator("#login").fill(ADMIN.login);
    await admin.page.locator("#password").fill(ADMIN.password);
    await admin.page.locator("#sign-in-button").click();
    await admin.page.locator("#tablet-list .revoke").first().waitFor();
    // This tablet is the one paired last: the highest id.
    const ids = await admin.page
      .locator("#tablet-list .revoke")
      .evaluateAll((buttons) => buttons.map((button) => Number(button.dataset.device)));
    const newest = Math.max(...ids);
    await admin.page.locator(`#tablet-list .revoke[data-device="${newest}"]`).click();
    await admin.page.locator(`#tablet-list .revoke[data-device="${newest}"]`).waitFor({ state: "detached" });

    const { page } = tablet;
    await shortGame(page, 1);
    await page.locator("#pair-button").waitFor({ state: "visible", timeout: 30000 });
    assert.match(await page.locator("#pair-notice").textContent(), /연결이 끊겼어요/);
    assert.ok((await outboxCount(page)) >= 2, "the revoked tablet keeps its records");
    assert.equal(rowsOf((await serverFiles(players.younghee)).sessions).length, before);

    // A new code from the dashboard, shown large with its expiry.
    await admin.page.locator("#make-code").click();
    await admin.page.locator("#code-box").waitFor({ state: "visible" });
    const code = (await admin.page.locator("#code-value").textContent()).trim();
    assert.match(code, /^\d{6}$/);
    assert.match(await admin.page.locator("#code-expiry").textContent(), /까지 쓸 수 있습니다/);
    await enterCode(page, code);
    await page.locator("#pair-button").waitFor({ state: "hidden" });
    await waitFor(
      () => serverFiles(players.younghee),
      (got) => rowsOf(got.sessions).length === before + 1,
      { timeoutMs: 30000, what: "the revoked tablet's game after pairing again" },
    );
  } finally {
    await admin.close();
    await tablet.close();
  }
});

test("a record the server refuses is set aside and holds up none of the others", { skip }, async () => {
  const tablet = await pairedTablet("김영희");
  const { page } = tablet;
  try {
    const before = rowsOf((await serverFiles(players.younghee)).sessions).length;
    // A line with a field missing, queued ahead of a real game.
    await page.evaluate(
      ([file, player]) =>
        import("./centre/outbox.js").then((module) =>
          module.outbox.enqueue({
            id: "f".repeat(32) + "-s",
            player,
            file,
            text: "vantel_55_medication_prospective,completed\r\n",
          }),
        ),
      [SESSION_FILE, players.younghee],
    );
    await shortGame(page, 1);
    await waitFor(
      () => serverFiles(players.younghee),
      (got) => rowsOf(got.sessions).length === before + 1,
      { timeoutMs: 30000, what: "the game behind the refused record" },
    );
    // The refused record stays on the tablet, out of the way.
    await outboxCountIs(page, "=== 1");
  } finally {
    await tablet.close();
  }
});

test("누구세요?: the name buttons stand apart and centred at every size", { skip }, async () => {
  for (const viewport of [
    { width: 1280, height: 800 },
    { width: 800, height: 1280 },
    { width: 390, height: 844 },
    { width: 844, height: 390 },
  ]) {
    const tablet = await openBrowser({ ...PHONE_PORTRAIT, viewport });
    const { page } = tablet;
    const name = `${viewport.width}x${viewport.height}`;
    try {
      await needGame();
      await page.goto(centre.url);
      await page.locator("#pair-button").waitFor({ state: "visible" });
      await enterCode(page, await centre.pairCode());
      await page.locator(".who-name").nth(1).waitFor();
      const { boxes, box } = await page.evaluate(() => {
        const rect = (element) => {
          const r = element.getBoundingClientRect();
          return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
        };
        return {
          boxes: [...document.querySelectorAll(".who-name")].map(rect),
          box: rect(document.getElementById("who-buttons")),
        };
      });
      for (let i = 0; i < boxes.length; i++) {
        for (let j = i + 1; j < boxes.length; j++) {
          const [a, b] = [boxes[i], boxes[j]];
          const apart =
            Math.max(b.left - a.right, a.left - b.right, b.top - a.bottom, a.top - b.bottom) >= 8;
          assert.ok(apart, `${name}: names ${i} and ${j} touch: ${JSON.stringify([a, b])}`);
        }
      }
      const left = Math.min(...boxes.map((b) => b.left)) - box.left;
      const right = box.right - Math.max(...boxes.map((b) => b.right));
      assert.ok(Math.abs(left - right) <= 2, `${name}: off centre by ${left - right} px`);
    } finally {
      await tablet.close();
    }
  }
});

test("천천히 보기 set on the dashboard is what a paired tablet plays with for that player", { skip }, async () => {
  const admin = await openBrowser(DESKTOP);
  const tablet = await pairedTablet("김영희");
  try {
    const { page } = admin;
    await page.goto(centre.url + "dashboard");
    await page.locator("#login").fill(ADMIN.login);
    await page.locator("#password").fill(ADMIN.password);
    await page.locator("#sign-in-button").click();
    await page.locator(".player-link", { hasText: "김영희" }).click();
    const slow = page.locator("#slow-feedback-button");
    await slow.waitFor({ state: "visible" });
    assert.equal(await slow.getAttribute("aria-pressed"), "false");
    await slow.click();
    await page.waitForFunction(
      () =>
        document.getElementById("manage-message").textContent === "천천히 보기를 켰습니다." &&
        document.getElementById("slow-feedback-button").getAttribute("aria-pressed") === "true",
    );

    // The tablet follows once it is back on the start screen.
    const game = tablet.page;
    await game.locator("#guide-button").click();
    await game.locator("#dialog-primary").click();
    await game.waitForFunction(() => document.getElementById("slow-button").getAttribute("aria-pressed") === "true");
    await startAndRead(game);
    await game.keyboard.press("Space");
    await game.waitForFunction(() => document.querySelectorAll(".option").length >= 4);
    await readTheScreen(game);
    await game.keyboard.press("Space");
    await game.locator("#toast-next").waitFor({ state: "visible" });
    // The player's own choice on the start screen holds until the caregiver changes it.
    await game.locator("#toast-next").click();
    await game.locator("#stop-button").click();
    await game.locator("#confirm-stop").click();
    await sameOneAgain(game);
    await game.locator("#slow-button").click();
    assert.equal(await game.locator("#slow-button").getAttribute("aria-pressed"), "false");
    await game.locator("#guide-button").click();
    await game.locator("#dialog-primary").click();
    await game.locator("#menu").waitFor({ state: "visible" });
    await readTheScreen(game);
    assert.equal(await game.locator("#slow-button").getAttribute("aria-pressed"), "false");
  } finally {
    await tablet.close();
    await admin.close();
  }
});

test("an admin adds, renames and archives a player, assigns a caregiver and sets medicines", { skip }, async () => {
  const admin = await openBrowser(DESKTOP);
  const { page } = admin;
  try {
    await page.goto(centre.url + "dashboard");
    await page.locator("#login").fill(ADMIN.login);
    await page.locator("#password").fill(ADMIN.password);
    await page.locator("#sign-in-button").click();
    await page.locator("#add-player-box").waitFor({ state: "visible" });
    await page.locator("#new-player-name").fill("이순자");
    await page.locator("#add-player-form button[type=submit]").click();
    await page.locator(".player-link", { hasText: "이순자" }).click();
    await page.locator("#manage-box").waitFor({ state: "visible" });

    // Caregiver kim now sees her.
    await page.locator("#caregiver-choices input[value=kim]").check();
    await page.locator("#save-caregivers").click();
    await page.waitForFunction(() => document.getElementById("caregivers-message").textContent !== "");
    const kim = await centre.signIn(KIM.login, KIM.password);
    const seen = (await kim.get("players")).json().map((player) => player.name);
    assert.ok(seen.includes("이순자"), JSON.stringify(seen));

    // One medicine is too few: the server's reason is shown as it gave it.
    await page.locator("#add-medicine").click();
    await page.locator(".medicine-row input").first().fill("혈압약");
    await page.locator("#save-medicines").click();
    await page.locator("#medicines-message.error").waitFor();
    assert.match(await page.locator("#medicines-message").textContent(), /[가-힣]/);
    await page.locator("#add-medicine").click();
    await page.locator(".medicine-row input").nth(1).fill("당뇨약");
    await page.locator(".medicine-row").nth(1).locator("select").first().selectOption("저녁");
    await page.locator(".medicine-row").nth(1).locator("select").nth(1).selectOption("식전");
    await page.locator("#save-medicines").click();
    await page.waitForFunction(() => document.getElementById("medicines-message").textContent === "약 목록을 저장했습니다.");
    const id = Number(/player-(\d+)/.exec(page.url())[1]);
    assert.deepEqual((await kim.get(`players/${id}/medicines`)).json().medicines, [
      { name: "혈압약", time: "아침", rule: "식전" },
      { name: "당뇨약", time: "저녁", rule: "식전" },
    ]);

    // Renamed, then archived: she leaves a tablet's 누구세요? list.
    await page.locator("#rename-input").fill("이순자 어르신");
    await page.locator("#rename-form button[type=submit]").click();
    await page.waitForFunction(() => document.getElementById("player-title").textContent === "이순자 어르신");
    await page.locator("#archive-button").click();
    await page.locator("#player-archived").waitFor({ state: "visible" });
    const tablet = await request(centre.url + "api/v1/devices", {
      method: "POST",
      body: { code: await centre.pairCode() },
    });
    const names = (
      await request(centre.url + "api/v1/players", {
        headers: { Authorization: "Bearer " + tablet.json().device_token },
      })
    ).json().map((player) => player.name);
    assert.ok(!names.includes("이순자 어르신") && names.includes("김영희"), JSON.stringify(names));
  } finally {
    await admin.close();
  }
});

// A session line as the game writes it, and its record id.
const sessionLine = (day, correct, wrong) =>
  `vantel_55_medication_prospective,completed,${day}T10:00:00,${day}T10:10:00,600,ko,1,` +
  `${correct},${wrong},0,0,${correct}\r\n`;
const recordId = (n) => n.toString(16).padStart(32, "0") + "-s";

// Stores sessions for a player through a tablet's token, as a tablet would send them.
async function sendSessions(playerId, lines, firstId) {
  const paired = await request(centre.url + "api/v1/devices", {
    method: "POST",
    body: { code: await centre.pairCode() },
  });
  assert.equal(paired.status, 201, String(paired.body));
  const token = paired.json().device_token;
  const reply = await request(centre.url + "api/v1/records", {
    method: "POST",
    headers: { Authorization: "Bearer " + token },
    body: {
      records: lines.map((text, i) => ({ id: recordId(firstId + i), player: playerId, file: SESSION_FILE, text })),
    },
  });
  assert.equal(reply.status, 200, String(reply.body));
}

test("a caregiver signs in on a phone, sees both players' trends, and downloads the exact file", { skip }, async () => {
  const trendPlayer = await centre.addPlayer("박철수", KIM.login);
  // Five weeks apart: the first two weeks at 75 %, the last two at 95 %.
  await sendSessions(trendPlayer, [sessionLine("2026-11-02", 15, 5), sessionLine("2026-12-07", 19, 1)], 1000);
  const phone = await openBrowser(PHONE_PORTRAIT);
  const { page } = phone;
  const dialogs = [];
  page.on("dialog", (dialog) => {
    dialogs.push(dialog.message());
    dialog.dismiss();
  });
  try {
    await page.goto(centre.url + "dashboard");
    await page.locator("#sign-in").waitFor({ state: "visible" });
    await page.locator("#login").fill(KIM.login);
    await page.locator("#password").fill("not-the-password");
    await page.locator("#sign-in-button").click();
    await page.locator("#sign-in-error").waitFor({ state: "visible" });
    assert.equal(await page.locator("#sign-in-error").textContent(), "아이디 또는 비밀번호가 맞지 않습니다.");
    await page.locator("#password").fill(KIM.password);
    await page.locator("#sign-in-button").click();
    await page.locator(".player-card").nth(2).waitFor();
    await page.waitForFunction(() =>
      [...document.querySelectorAll(".player-card .trend")].every((p) => !/읽는 중/.test(p.textContent)),
    );
    const cards = await page.locator(".player-card").evaluateAll((items) =>
      items.map((item) => [item.querySelector(".player-name").textContent, item.querySelector(".trend").textContent]),
    );
    const trendOf = Object.fromEntries(cards);
    assert.equal(trendOf["박철수"], "최근 2주 정답률 95%, 처음 2주(75%)보다 20%포인트 높습니다.");
    assert.ok(Object.hasOwn(trendOf, HOSTILE), `the hostile name shown as text: ${JSON.stringify(cards)}`);
    assert.match(trendOf[HOSTILE], /정답률|기록/);
    assert.equal(await page.locator("#player-list script").count(), 0);

    // Every control of the list is on the phone's screen width and can be pressed.
    await assertReachable(page, "the list");

    await page.locator(".player-link", { hasText: "박철수" }).click();
    await page.locator("#player-view").waitFor({ state: "visible" });
    assert.equal(await page.locator("#player-title").textContent(), "박철수");
    await assertReachable(page, "a player's page");

    // The full report, fed from the server, and back.
    await page.locator("#report-link").click();
    await page.locator("#report").waitFor({ state: "visible" });
    assert.equal(await page.locator("#trend").textContent(), "최근 2주 정답률 95%, 처음 2주(75%)보다 20%포인트 높습니다.");
    assert.equal(await page.locator("#sessions tbody tr").count(), 2);
    assert.equal(await page.locator("#person-name").inputValue(), "박철수");
    await assertReachable(page, "the player's report");
    await page.locator("#game-link").click();
    await page.locator("#player-view").waitFor({ state: "visible" });

    const kim = await centre.signIn(KIM.login, KIM.password);
    for (const [button, kind, name] of [
      ["#download-sessions", "sessions.csv", SESSION_FILE],
      ["#download-answers", "answers.csv", ANSWER_FILE],
    ]) {
      // Each download first asks why (a reason the access records keep).
      const [file] = await Promise.all([
        page.waitForEvent("download"),
        page
          .locator(button)
          .click()
          .then(async () => {
            await page.locator("#reason-1").check();
            await page.locator("#reason-ok").click();
          }),
      ]);
      assert.equal(file.suggestedFilename(), name);
      const bytes = await readFile(await file.path());
      const expected = (await kim.get(`players/${trendPlayer}/${kind}`)).body;
      assert.ok(bytes.equals(expected), `${kind}: the download equals the server's bytes`);
    }
    assert.deepEqual(dialogs, []);
  } finally {
    await phone.close();
  }
});

// Each visible control lies within the phone's width and takes a press once scrolled to.
async function assertReachable(page, where) {
  const width = page.viewportSize().width;
  assert.ok(
    (await page.evaluate(() => document.documentElement.scrollWidth)) <= width,
    `${where}: nothing wider than the screen`,
  );
  const controls = page.locator("main button:visible, main a:visible, main input:visible, main select:visible");
  const count = await controls.count();
  assert.ok(count > 0);
  for (let i = 0; i < count; i++) {
    const control = controls.nth(i);
    await control.scrollIntoViewIfNeeded();
    const box = await control.boundingBox();
    assert.ok(box && box.x >= 0 && box.x + box.width <= width + 0.5, `${where}: control ${i} inside the width`);
    assert.ok(box.height >= 44, `${where}: control ${i} is ${box.height}px high`);
    await control.click({ trial: true, timeout: 5000 });
  }
}

test("the dashboard says in Korean when a sign-in is wrong and when it is locked", { skip }, async () => {
  const browser = await openBrowser(DESKTOP);
  const { page } = browser;
  try {
    await page.goto(centre.url + "dashboard");
    await page.locator("#sign-in").waitFor({ state: "visible" });
    await page.locator("#login").fill("nobody-here");
    let locked = "";
    for (let attempt = 0; attempt < 8 && locked === ""; attempt++) {
      await page.locator("#password").fill("wrong-password-" + attempt);
      const answered = page.waitForResponse((response) => response.url().endsWith("/api/v1/login"));
      await page.locator("#sign-in-button").click();
      const status = (await answered).status();
      await page.waitForFunction(() => document.getElementById("sign-in-button").disabled === false);
      const text = await page.locator("#sign-in-error").textContent();
      if (status === 429) {
        locked = text;
      } else {
        assert.equal(status, 401);
        assert.equal(text, "아이디 또는 비밀번호가 맞지 않습니다.");
      }
    }
    assert.match(locked, /[가-힣]/, "the lock is told in Korean");
    assert.ok(await page.locator("#sign-in-error").isVisible());
  } finally {
    await browser.close();
  }
});
