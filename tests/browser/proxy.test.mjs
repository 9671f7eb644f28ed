// A centre's tablet behind the README's nginx block (plain HTTP on a free port): a caregiver's
// change passes the origin check on that port; with the records server stopped, and again
// frozen, a tablet that visited before reloads into the start screen from its kept copy,
// plays a level, and its records reach the server once each when it is back.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";

import { WEB_ROOT } from "./support/server.mjs";
import { openBrowser, DESKTOP } from "./support/browser.mjs";
import { FACTS } from "./support/game_texts.mjs";
import { startAndRead, answerQuestions, csvRows, pastTheDoubleTapGuard } from "./support/play.mjs";
import { findServerBinary, request, startRecordsServer, waitFor, SERVER_MISSING } from "./support/records_server.mjs";
import { haveNginx, startProxy, NGINX_MISSING } from "./support/nginx.mjs";

const binary = await findServerBinary();
const skip = !binary ? SERVER_MISSING : !(await haveNginx()) ? NGINX_MISSING : false;

const ADMIN = { login: "boss", password: "boss-password-3" };

let centre;
let proxy;
let player;
before(async () => {
  if (skip) {
    return;
  }
  centre = await startRecordsServer(binary);
  await centre.addCaregiver(ADMIN.login, ADMIN.password, true);
  player = await centre.addPlayer("김영희", ADMIN.login);
  proxy = await startProxy(centre.port);
});
after(async () => {
  if (proxy) {
    await proxy.stop();
  }
  if (centre) {
    centre.resume();
    await centre.close();
  }
});

async function needGame() {
  for (const file of ["byeorisom.js", "byeorisom.wasm"]) {
    await readFile(path.join(WEB_ROOT, file)).catch(() => {
      throw new Error(`web/${file} is missing: build it with scripts/build_web.sh`);
    });
  }
}

// An admin signed in through the proxy: a request that changes something carries the
// proxy's own origin, port included, as the browser would.
async function adminThroughProxy() {
  const signedIn = await request(proxy.url + "api/v1/login", {
    method: "POST",
    headers: { Origin: proxy.origin },
    body: ADMIN,
  });
  assert.equal(signedIn.status, 200, String(signedIn.body));
  const cookie = String(signedIn.headers["set-cookie"]).split(";")[0];
  return {
    send: (method, apiPath, body) =>
      request(proxy.url + "api/v1/" + apiPath, { method, headers: { Cookie: cookie, Origin: proxy.origin }, body }),
    get: (apiPath) => request(proxy.url + "api/v1/" + apiPath, { headers: { Cookie: cookie } }),
  };
}

// The answers the server holds for the player: one row per question answered.
const answerRows = async (admin) => {
  const reply = await admin.get(`players/${player}/answers.csv`);
  assert.equal(reply.status, 200);
  return csvRows(reply.body.toString("utf8"));
};

const OUTBOX = 'import("./centre/outbox.js").then((module) => module.outbox)';
const outboxCountIs = (page, comparison, options) =>
  page.waitForFunction(`${OUTBOX}.then((outbox) => outbox.count()).then((n) => n ${comparison})`, null, options);

test("behind the proxy a tablet starts and plays with its server stopped, then frozen, and every record arrives once", { skip }, async (t) => {
  await needGame();
  const admin = await adminThroughProxy();
  const code = await admin.send("POST", "pair-codes", {});
  assert.equal(code.status, 201, "a caregiver's change passes the origin check behind the proxy");

  const tablet = await openBrowser(DESKTOP);
  const { page } = tablet;
  try {
    await page.goto(proxy.url);
    await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
    await page.locator("#pair-button").click();
    for (const digit of code.json().code) {
      await page.locator(`#pair-keypad [data-key="${digit}"]`).click();
    }
    await page.locator("#pair-connect").click();
    await page.locator("#who").waitFor({ state: "visible" });
    await pastTheDoubleTapGuard(page);
    await page.locator(".who-name", { hasText: "김영희" }).first().click();
    await page.locator("#player-line").waitFor({ state: "visible" });
    await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null, null, {
      timeout: 20000,
    });

    let played = 0;
    for (const outage of ["stopped", "frozen"]) {
      if (outage === "stopped") {
        await centre.kill("SIGKILL");
      } else {
        centre.pause();
      }
      // The proxy answers 502 for a stopped server and nothing for a frozen one: either way
      // the page comes from the tablet's kept copy.
      const began = Date.now();
      await page.reload();
      await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
      t.diagnostic(`server ${outage}: start screen ${Date.now() - began} ms after the reload`);
      // After a game a centre's tablet asks who plays next: the one who played goes on in
      // one tap, from the kept page as well.
      if (played > 0) {
        await page.locator("#who").waitFor({ state: "visible", timeout: 20000 });
        await pastTheDoubleTapGuard(page);
        await page.locator("#who-continue").click();
      }
      assert.equal(await page.locator("#player-name").textContent(), "김영희 님");

      await pastTheDoubleTapGuard(page);
      await startAndRead(page);
      await answerQuestions(page, FACTS.questionsPerLevel);
      await page.locator("#dialog").waitFor({ state: "visible" });
      played += 1;
      await outboxCountIs(page, ">= 1", { polling: 100 });

      if (outage === "stopped") {
        await centre.start();
      } else {
        centre.resume();
      }
      await waitFor(
        () => answerRows(admin),
        (rows) => rows.length === played * FACTS.questionsPerLevel,
        { timeoutMs: 60000, what: `the level played with the server ${outage}` },
      ).catch((error) => {
        throw new Error(error.message + "\nserver log:\n" + centre.log());
      });
      await outboxCountIs(page, "=== 0", { timeout: 60000 });
      await pastTheDoubleTapGuard(page);
      await page.locator("#dialog-primary").click();
      // The browser stops an idle worker: it forgets that the server did not answer, and
      // the next outage is met afresh.
      const session = await tablet.context.newCDPSession(page);
      await session.send("ServiceWorker.enable");
      await session.send("ServiceWorker.stopAllWorkers");
      await session.detach();
    }
    const rows = await answerRows(admin);
    assert.equal(rows.length, 2 * FACTS.questionsPerLevel, "each answer once");
    assert.equal(new Set(rows.map((row) => JSON.stringify(row))).size, rows.length);
  } finally {
    centre.resume();
    await centre.start().catch(() => {});
    await tablet.close();
  }
});

test("with nothing kept and the server stopped behind the proxy, the tablet says so in Korean", { skip }, async () => {
  await needGame();
  const tablet = await openBrowser(DESKTOP);
  const { page } = tablet;
  try {
    await page.goto(proxy.url);
    await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
    await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller !== null, null, {
      timeout: 20000,
    });
    // The browser let go of every kept copy (a cleared store, a full disk); the worker stays.
    await page.evaluate(() => caches.keys().then((names) => Promise.all(names.map((name) => caches.delete(name)))));
    await centre.kill("SIGKILL");
    await page.reload();
    await page.getByText("센터의 서버에 연결할 수 없습니다").waitFor({ timeout: 20000 });
    assert.match(await page.locator("body").textContent(), /잠시 뒤에 다시 해 주세요/);
  } finally {
    await centre.start();
    await tablet.close();
  }
});
