// The dashboard's accounts and data care against the real records server: a caregiver
// changes her password, an admin resets another's and the temporary one asks for a new
// password, a disabled caregiver's open page is signed out, downloads ask a reason that the
// admin then reads in the access records, a session left alone is warned about a minute
// before it ends, and a resident is exported and deleted after the name is typed.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";

import { openBrowser, DESKTOP } from "./support/browser.mjs";
import { findServerBinary, request, startRecordsServer, SERVER_MISSING } from "./support/records_server.mjs";

const binary = await findServerBinary();
const skip = binary ? false : SERVER_MISSING;

const ADMIN = { login: "boss", password: "boss-password-1" };
const KIM = { login: "kim", password: "kim-password-1" };
const LEE = { login: "lee", password: "lee-password-1" };

let centre;
let player;
before(async () => {
  if (!binary) {
    return;
  }
  centre = await startRecordsServer(binary);
  await centre.addCaregiver(ADMIN.login, ADMIN.password, true);
  await centre.addCaregiver(KIM.login, KIM.password);
  await centre.addCaregiver(LEE.login, LEE.password);
  player = await centre.addPlayer("김영희", KIM.login);
  // One game of hers, as a tablet sends it, so her report has something to show.
  const code = await centre.pairCode();
  const paired = await request(centre.url + "api/v1/devices", { method: "POST", body: { code } });
  const token = paired.json().device_token;
  const started = "2026-12-16T10:00:00";
  const sent = await request(centre.url + "api/v1/records", {
    method: "POST",
    headers: { Authorization: "Bearer " + token },
    body: {
      records: [
        {
          id: "0123456789abcdef0123456789abcdef-s",
          player,
          file: "vantel_55_medication_prospective_sessions.csv",
          text: `vantel_55_medication_prospective,completed,${started},${started},60,ko,1,5,0,0,0,5\r\n`,
        },
        {
          id: "0123456789abcdef0123456789abcdef-a1",
          player,
          file: "vantel_55_medication_prospective_answers.csv",
          text: `${started},1,1,time,혈압약,아침,아침,1,1500\r\n`,
        },
      ],
    },
  });
  assert.equal(sent.status, 200, String(sent.body));
});
after(() => centre && centre.close());

async function signInPage(page, who) {
  await page.goto(centre.url + "dashboard");
  await page.locator("#sign-in").waitFor({ state: "visible" });
  await page.locator("#login").fill(who.login);
  await page.locator("#password").fill(who.password);
  await page.locator("#sign-in-button").click();
  await page.locator("#account").waitFor({ state: "visible" });
}

// The page's errors, but not the browser's note of each refusal the test asks for (a 401
// to a signed-out page's first question, a 422 to a weak password).
const faults = (errors) => errors.filter((error) => !error.startsWith("Failed to load resource"));

// Answers the reason dialog with its first reason, or cancels it.
async function giveReason(page, cancel = false) {
  await page.locator("#reason-dialog").waitFor({ state: "visible" });
  if (cancel) {
    await page.locator("#reason-cancel").click();
  } else {
    await page.locator("#reason-ok").click();
    assert.match(await page.locator("#reason-problem").textContent(), /까닭/, "a reason is needed");
    await page.locator("#reason-0").check();
    await page.locator("#reason-ok").click();
  }
  await page.locator("#reason-dialog").waitFor({ state: "detached" });
}

test("passwords are changed, reset and asked for anew, and a disabled caregiver is signed out", { skip }, async () => {
  const admin = await openBrowser(DESKTOP);
  const other = await openBrowser(DESKTOP);
  try {
    admin.page.on("dialog", (dialog) => dialog.accept());
    // Kim is signed in elsewhere while the admin disables her.
    await signInPage(other.page, KIM);
    await signInPage(admin.page, ADMIN);
    const accountOf = (login) => admin.page.locator(`.account[data-login="${login}"]`);
    await accountOf("kim").waitFor();
    assert.match(await accountOf("kim").textContent(), /마지막 로그인/);

    await accountOf("kim").getByRole("button", { name: "사용 중지" }).click();
    await accountOf("kim").getByText("사용 중지", { exact: true }).first().waitFor();
    // Kim's next step finds her signed out.
    await other.page.locator(".player-link").first().click();
    await other.page.locator("#sign-in").waitFor({ state: "visible" });
    await accountOf("kim").getByRole("button", { name: "다시 사용" }).click();
    await accountOf("kim").getByRole("button", { name: "사용 중지" }).waitFor();

    // A reset: the temporary password is shown once and asks its owner for a new one.
    await accountOf("lee").getByRole("button", { name: "비밀번호 초기화" }).click();
    await admin.page.locator("#temporary-box").waitFor({ state: "visible" });
    const temporary = (await admin.page.locator("#temporary-value").textContent()).trim();
    assert.match(temporary, /^[a-z0-9-]{16,}$/);
    await signInPage(other.page, { login: LEE.login, password: temporary });
    await other.page.locator("#password-forced").waitFor({ state: "visible" });
    assert.ok(await other.page.locator("#list-view").isHidden(), "nothing but the new password");
    await other.page.locator("#current-password").fill(temporary);
    for (const [weak, reason] of [
      ["비밀번", /10자/],
      ["1234567890", /[가-힣]/],
    ]) {
      await other.page.locator("#new-password").fill(weak);
      await other.page.locator("#new-password-again").fill(weak);
      await other.page.getByRole("button", { name: "비밀번호 바꾸기" }).click();
      await other.page.locator("#password-message.error").waitFor();
      assert.match(await other.page.locator("#password-message").textContent(), reason);
    }
    await other.page.locator("#new-password").fill("lee-own-password-2291");
    await other.page.locator("#new-password-again").fill("lee-own-password-2291");
    await other.page.getByRole("button", { name: "비밀번호 바꾸기" }).click();
    await other.page.locator("#list-view").waitFor({ state: "visible" });
    assert.equal(await other.page.locator("#password-message").textContent(), "비밀번호를 바꾸었습니다.");
    await centre.signIn(LEE.login, "lee-own-password-2291");
    assert.deepEqual(faults([...admin.errors, ...other.errors]), []);
  } finally {
    await admin.close();
    await other.close();
  }
});

test("a download asks its reason, and the admin reads both the view and the download", { skip }, async () => {
  const kim = await openBrowser(DESKTOP);
  const admin = await openBrowser(DESKTOP);
  try {
    await signInPage(kim.page, KIM);
    await kim.page.locator(".player-link", { hasText: "김영희" }).click();
    await kim.page.locator("#player-view").waitFor({ state: "visible" });
    let downloads = 0;
    kim.page.on("download", () => downloads++);
    await kim.page.locator("#download-sessions").click();
    await giveReason(kim.page, true);
    const [file] = await Promise.all([
      kim.page.waitForEvent("download"),
      kim.page.locator("#download-sessions").click().then(() => giveReason(kim.page)),
    ]);
    assert.equal(downloads, 1, "cancelled: nothing downloaded");
    const expected = (await (await centre.signIn(KIM.login, KIM.password)).get(`players/${player}/sessions.csv`)).body;
    assert.ok((await readFile(await file.path())).equals(expected), "the download is the server's bytes");

    // The report page's own download buttons ask too.
    await kim.page.goto(centre.url + "report.html?player=" + player);
    await kim.page.locator("#download-answers").waitFor({ state: "visible" });
    const [answers] = await Promise.all([
      kim.page.waitForEvent("download"),
      kim.page.locator("#download-answers").click().then(() => giveReason(kim.page)),
    ]);
    assert.equal(answers.suggestedFilename(), "vantel_55_medication_prospective_answers.csv");

    await signInPage(admin.page, ADMIN);
    await admin.page.locator("#access-player").fill(String(player));
    await admin.page.locator("#access-caregiver").fill("kim");
    await admin.page.getByRole("button", { name: "접속기록 보기" }).click();
    await admin.page.locator("#access-table").waitFor({ state: "visible" });
    const rows = await admin.page.locator("#access-rows tr").allTextContents();
    assert.ok(rows.some((row) => row.includes("기록 파일 내려받기") && row.includes("가족(보호자) 상담")), rows.join("\n"));
    assert.ok(rows.some((row) => row.includes("_answers.csv: 가족(보호자) 상담")), rows.join("\n"));
    assert.ok(rows.some((row) => row.includes("사용자 기록 보기")), rows.join("\n"));

    const [csv] = await Promise.all([
      admin.page.waitForEvent("download"),
      admin.page.locator("#access-download").click().then(() => giveReason(admin.page)),
    ]);
    assert.equal(csv.suggestedFilename(), "byeorisom-access-records.csv");
    assert.match(await readFile(await csv.path(), "utf8"), /기록 파일 내려받기/);
    assert.deepEqual(faults([...kim.errors, ...admin.errors]), []);
  } finally {
    await kim.close();
    await admin.close();
  }
});

test("a session left alone is warned about a minute before it ends, and staying keeps it", { skip }, async () => {
  const browser = await openBrowser(DESKTOP);
  const { page } = browser;
  try {
    await page.clock.install();
    await signInPage(page, KIM);
    await page.clock.fastForward("29:01");
    await page.locator("#idle-warning").waitFor({ state: "visible" });
    assert.match(await page.locator("#idle-warning-text").textContent(), /1분 뒤에 로그아웃/);
    const asked = page.waitForResponse((response) => response.url().endsWith("/api/v1/me"));
    await page.locator("#stay-signed-in").click();
    assert.equal((await asked).status(), 200);
    await page.locator("#idle-warning").waitFor({ state: "hidden" });

    await page.clock.fastForward("29:01");
    await page.locator("#idle-warning").waitFor({ state: "visible" });
    await page.clock.fastForward("01:00");
    await page.locator("#sign-in").waitFor({ state: "visible" });
    assert.match(await page.locator("#sign-in-error").textContent(), /30분/);
  } finally {
    await browser.close();
  }
});

test("an admin exports a resident's whole file and deletes another after typing the name", { skip }, async () => {
  const gone = await centre.addPlayer("이순자", KIM.login);
  const browser = await openBrowser(DESKTOP);
  const { page } = browser;
  try {
    page.on("dialog", (dialog) => dialog.accept());
    await signInPage(page, ADMIN);
    await page.locator(".player-link", { hasText: "김영희" }).click();
    await page.locator("#care-box").waitFor({ state: "visible" });
    const [file] = await Promise.all([
      page.waitForEvent("download"),
      page.locator("#export-player").click().then(() => giveReason(page)),
    ]);
    const html = await readFile(await file.path(), "utf8");
    assert.match(html, /^<!DOCTYPE html>/);
    for (const part of ["김영희", "vantel_55_medication_prospective_sessions.csv", "접속기록"]) {
      assert.ok(html.includes(part), part);
    }

    await page.goto(centre.url + "dashboard#player-" + gone);
    await page.locator("#care-box").waitFor({ state: "visible" });
    await page.locator("#delete-name").fill("이순");
    await page.locator("#delete-player").click();
    assert.match(await page.locator("#care-message").textContent(), /이름이 맞지 않습니다/);
    await page.locator("#delete-name").fill("이순자");
    await page.locator("#delete-player").click();
    await page.locator("#list-view").waitFor({ state: "visible" });
    assert.match(await page.locator("#notice").textContent(), /모두 지웠습니다/);
    await page.locator(".player-link", { hasText: "김영희" }).waitFor();
    assert.equal(await page.locator(".player-link", { hasText: "이순자" }).count(), 0);
    assert.deepEqual(faults(browser.errors), []);
  } finally {
    await browser.close();
  }
});
