// The player's own medicine list in the browser: set through 내 약 목록, played in the real
// game (study screens, answers, record file, report), refused when a name could break
// something, and given up again for the built-in medicines.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";

import { startGameServer, startServer } from "./support/server.mjs";
import { openBrowser, DESKTOP, PHONE_PORTRAIT } from "./support/browser.mjs";
import {
  STUDY_CENTER_LINE,
  readTheMedicines,
  csvRows,
  pastTheDoubleTapGuard,
} from "./support/play.mjs";

// Set to a folder to keep screenshots of the list screen.
const SCREENSHOTS = process.env.BYEORISOM_SCREENSHOTS || "";

const OWN = [
  { name: "혈압약", time: "아침", rule: "식후" },
  { name: "당뇨약", time: "저녁", rule: "식전" },
  { name: "수면제", time: "밤", rule: "자기 전" },
];
const OWN_RULES = new Map(OWN.map((m) => [m.name, `${m.time} ${m.rule}`]));
// The game's built-in medicines and their rules.
const TABLE_RULES = new Map([
  ["혈압약", "아침 식후"],
  ["당뇨약", "아침 식전"],
  ["소화제", "저녁 식후"],
  ["관절약", "저녁 식후"],
  ["수면제", "밤 자기 전"],
  ["비타민", "아침 식후"],
  ["위장약", "낮 식전"],
  ["눈 영양제", "저녁 식후"],
]);
const TIME_QUESTION = /^(.+)은 언제 드시나요\?$/;

// Stands in for the game where only the page's form is tried: it shows the start screen.
const STAND_IN_GAME = `
window.__nobraGameUi.setState(JSON.stringify({ menuVisible: true, blockPointer: true }));
`;

let server;
let standInServer;
before(async () => {
  standInServer = await startServer({ replacements: { "/byeorisom.js": STAND_IN_GAME } });
  server = await startGameServer();
});
after(async () => {
  await standInServer?.close();
  await server?.close();
});

async function openGame(options, at = server) {
  const browser = await openBrowser(options);
  // A name that ran as markup would open this dialog.
  browser.page.on("dialog", (dialog) => {
    browser.errors.push(`dialog: ${dialog.message()}`);
    dialog.dismiss().catch(() => {});
  });
  await browser.page.goto(at.url);
  await browser.page.locator("#menu").waitFor({ state: "visible" });
  return browser;
}

async function screenshot(page, name) {
  if (SCREENSHOTS) {
    await page.screenshot({ path: path.join(SCREENSHOTS, `${name}.png`), fullPage: true });
  }
}

const rows = (page) => page.locator("#medicine-rows > li");

// Presses on the start screen within the double-tap guard after the list screen closed are
// taken for the second half of a double tap and start nothing.
const backOnTheStartScreen = pastTheDoubleTapGuard;

// Fills the list screen with `list`, adding rows as needed, as a player would.
async function fillList(page, list, how) {
  const press = (locator) => (how === "touch" ? locator.tap() : locator.click());
  while ((await rows(page).count()) < list.length) {
    await press(page.locator("#medicine-add"));
  }
  for (let i = 0; i < list.length; i++) {
    const row = rows(page).nth(i);
    await row.getByLabel("이름").fill(list[i].name);
    await row.getByLabel("때").selectOption(list[i].time);
    await row.getByLabel("규칙").selectOption(list[i].rule);
  }
}

// The medicine lines of the study screen now shown, as name → "time rule".
async function studyRules(page, level) {
  await page.waitForFunction(
    ([center, left]) =>
      document.getElementById("hud-center").textContent === center &&
      document.querySelector("#hud-left > div")?.textContent === left &&
      document.querySelectorAll(".block").length > 0,
    [STUDY_CENTER_LINE, `단계 ${level}`],
  );
  const rules = new Map();
  for (const text of await page.locator(".block").allTextContents()) {
    const match = text.match(/^(.+) - (.+)$/);
    if (match) {
      rules.set(match[1], match[2]);
    }
  }
  assert.ok(rules.size >= 2, `medicine lines on level ${level}'s study screen`);
  return rules;
}

// Answers a level's five time questions rightly from its study screen's rules.
async function answerLevel(page, rules) {
  await readTheMedicines(page);
  await page.keyboard.press("Space");
  for (let question = 1; question <= 5; question++) {
    await page.waitForFunction(
      (left) =>
        [...document.querySelectorAll("#hud-left > div")][1]?.textContent === left &&
        document.getElementById("toast").textContent === "" &&
        document.querySelectorAll(".option").length >= 4,
      `문항 ${question} / 5`,
    );
    const prompt = await page.locator(".block").first().textContent();
    const name = prompt.match(TIME_QUESTION)[1];
    const time = rules.get(name).split(" ")[0];
    const box = await page.locator(".option", { hasText: new RegExp(`^${time}$`) }).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(() => document.getElementById("toast").textContent === "맞았습니다.");
  }
  await page.locator("#dialog-lines li", { hasText: "이번 단계 점수 5 / 5" }).waitFor();
}

async function downloadAnswers(page) {
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.locator("#download-answers-button").click(),
  ]);
  return csvRows(await readFile(await download.path(), "utf8"));
}

test("내 약 목록 on a phone: large labelled rows, the game's rules, hostile names refused", async () => {
  const { page, errors, close } = await openGame(PHONE_PORTRAIT, standInServer);
  try {
    assert.equal(await page.locator("#medicines-summary").textContent(), "지금은 기본 약으로 연습해요.");
    await page.locator("#medicines-button").tap();
    await page.locator("#medicines-page").waitFor({ state: "visible" });
    assert.equal(await page.locator("#menu").isVisible(), true, "the start screen stays under it");
    assert.equal(await rows(page).count(), 2, "an empty list starts with two rows to fill");
    await fillList(page, OWN, "touch");
    await screenshot(page, "medicines-phone");

    // Every control is labelled, large enough for older fingers, and the screen does not
    // run off the phone's width.
    const sizes = await page.$$eval(
      "#medicines-page input, #medicines-page select, #medicines-page button",
      (controls) => controls.map((c) => ({ h: c.getBoundingClientRect().height, w: c.getBoundingClientRect().width })),
    );
    for (const size of sizes) {
      assert.ok(size.h >= 48 && size.w >= 48, `a control of ${size.w} x ${size.h}`);
    }
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 390));
    const row = rows(page).nth(2);
    assert.deepEqual(
      [await row.getByLabel("이름").inputValue(), await row.getByLabel("때").inputValue(), await row.getByLabel("규칙").inputValue()],
      ["수면제", "밤", "자기 전"],
    );
    assert.deepEqual(await row.locator("select").first().locator("option").allTextContents(), ["아침", "낮", "저녁", "밤"]);
    assert.deepEqual(await row.locator("select").last().locator("option").allTextContents(), ["식전", "식후", "자기 전"]);

    // Hostile names, typed into the third row: each refused with its Korean reason, the
    // list kept as it was, nothing run or drawn as markup.
    const hostile = [
      ["<img src=x onerror=alert(1)>", "3번째 약: 약 이름은 12자까지 쓸 수 있어요."],
      ["<b>약</b>", "3번째 약: 약 이름에는 한글, 영문, 숫자, 띄어쓰기와 ( ) - · 만 쓸 수 있어요."],
      ["수면제,당뇨", "3번째 약: 약 이름에는 한글, 영문, 숫자, 띄어쓰기와 ( ) - · 만 쓸 수 있어요."],
      ['수면"제', "3번째 약: 약 이름에는 한글, 영문, 숫자, 띄어쓰기와 ( ) - · 만 쓸 수 있어요."],
      ["가".repeat(200), "3번째 약: 약 이름은 12자까지 쓸 수 있어요."],
      ["수면\u0007제", "3번째 약: 약 이름에는 한글, 영문, 숫자, 띄어쓰기와 ( ) - · 만 쓸 수 있어요."],
      ["  ", "3번째 약: 약 이름을 적어 주세요."],
      ["혈압약", "3번째 약: 1번째 약과 이름이 같아요. 이름을 다르게 적어 주세요."],
    ];
    for (const [name, reason] of hostile) {
      await row.getByLabel("이름").fill(name);
      await page.locator("#medicines-save").tap();
      assert.equal(await page.locator("#medicines-message").textContent(), reason, name);
      assert.equal(await row.getByLabel("이름").getAttribute("aria-invalid"), "true", name);
      assert.equal(await page.locator("#medicines-page").isVisible(), true, name);
    }
    assert.equal(await page.locator("#medicines-page img, #medicines-page b").count(), 0);
    assert.equal(await page.evaluate(() => localStorage.getItem("byeorisom-medicines")), null);

    // The page's rules are the game's: the same reasons for the same lists.
    const reasons = await page.evaluate(() => {
      const keeper = window.ByeorisomMedicines;
      const one = { name: "혈압약", time: "아침", rule: "식후" };
      return [
        keeper.problem([]),
        keeper.problem([one]),
        keeper.problem(Array.from({ length: 9 }, (_, i) => ({ name: "약" + i, time: "밤", rule: "식전" }))),
        keeper.problem([one, { name: "Omega-3 (1g)", time: "낮", rule: "식후" }]),
        keeper.problem([one, { name: " 비타민·철분 ", time: " 밤", rule: "자기 전 " }]),
        keeper.problem([one, { name: "Café", time: "밤", rule: "식전" }]),
        keeper.problem([one, { name: "약\ud800", time: "밤", rule: "식전" }]),
        keeper.problem([one, { name: "약💊", time: "밤", rule: "식전" }]),
        keeper.problem([one, { name: "당뇨약", time: "새벽", rule: "식전" }]),
        keeper.problem([one, { name: "당뇨약", time: "밤", rule: "자기전" }]),
      ];
    });
    assert.deepEqual(reasons, [
      "",
      "2번째 약: 약은 2가지 이상 있어야 해요. 한 가지를 더 적어 주세요.",
      "9번째 약: 약은 8가지까지 정할 수 있어요.",
      "",
      "",
      "2번째 약: 약 이름에는 한글, 영문, 숫자, 띄어쓰기와 ( ) - · 만 쓸 수 있어요.",
      "2번째 약: 약 이름에 읽을 수 없는 글자가 있어요.",
      "2번째 약: 약 이름에는 한글, 영문, 숫자, 띄어쓰기와 ( ) - · 만 쓸 수 있어요.",
      "2번째 약: 먹는 때는 아침, 낮, 저녁, 밤 가운데 하나를 골라 주세요.",
      "2번째 약: 규칙은 식전, 식후, 자기 전 가운데 하나를 골라 주세요.",
    ]);

    // 빼기 takes a row away; with one row left the list is too short to keep.
    await row.getByLabel("이름").fill("수면제");
    await rows(page).nth(1).locator(".medicine-remove").tap();
    await rows(page).nth(1).locator(".medicine-remove").tap();
    assert.equal(await rows(page).count(), 1);
    await page.locator("#medicines-save").tap();
    assert.equal(
      await page.locator("#medicines-message").textContent(),
      "2번째 약: 약은 2가지 이상 있어야 해요. 한 가지를 더 적어 주세요.",
    );
    await fillList(page, OWN, "touch");
    await page.locator("#medicines-save").tap();
    await page.locator("#medicines-page").waitFor({ state: "hidden" });
    // The second tap of a double tap on 저장 lands on the start screen and starts nothing;
    // a later one starts the game.
    await page.locator("#menu-start-line").tap();
    assert.equal(await page.evaluate(() => window.__nobraGameUi.consumeAction()), null);
    await backOnTheStartScreen(page);
    assert.equal(await page.locator("#medicines-summary").textContent(), "지금은 내 약 3가지로 연습해요.");
    assert.deepEqual(await page.evaluate(() => window.ByeorisomMedicines.current()), OWN);
    await screenshot(page, "medicines-menu-phone");
    await page.locator("#menu-start-line").tap();
    assert.equal(await page.evaluate(() => window.__nobraGameUi.consumeAction()), "start");

    // Opened again, it shows the kept list; 8 rows at most.
    await page.locator("#medicines-button").tap();
    assert.equal(await rows(page).count(), 3);
    for (let i = 3; i < 8; i++) {
      await page.locator("#medicine-add").tap();
    }
    assert.equal(await rows(page).count(), 8);
    assert.equal(await page.locator("#medicine-add").isDisabled(), true);
    await page.locator("#medicines-back").tap();
    assert.deepEqual(await page.evaluate(() => window.ByeorisomMedicines.current()), OWN);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("a game plays the list: study screens, answers file and report; 되돌리기 brings back the table", async () => {
  const { page, errors, close } = await openGame(DESKTOP);
  try {
    await page.locator("#medicines-button").click();
    await fillList(page, OWN, "mouse");
    await page.locator("#medicines-save").click();
    await page.locator("#menu").waitFor({ state: "visible" });
    await backOnTheStartScreen(page);

    await page.locator("#start-button").click();
    for (let level = 1; level <= 3; level++) {
      const rules = await studyRules(page, level);
      for (const [name, rule] of rules) {
        assert.equal(rule, OWN_RULES.get(name), `level ${level}: ${name} - ${rule}`);
      }
      await answerLevel(page, rules);
      if (level < 3) {
        await page.locator("#dialog-primary", { hasText: "다음 단계" }).click();
      }
    }
    await page.locator("#dialog-secondary", { hasText: "메인으로" }).click();
    await page.locator("#menu").waitFor({ state: "visible" });

    const answers = await downloadAnswers(page);
    assert.equal(answers.length, 15);
    for (const answer of answers) {
      assert.ok(OWN_RULES.has(answer.medicine), `answers file medicine ${answer.medicine}`);
      assert.equal(answer.answer, OWN_RULES.get(answer.medicine).split(" ")[0]);
    }

    // The report counts the answers by the list's names.
    await page.locator("#report-link").click();
    await page.locator("#by-medicine tbody tr").first().waitFor();
    const reported = await page.locator("#by-medicine tbody th").allTextContents();
    assert.ok(reported.length > 0 && reported.every((name) => OWN_RULES.has(name)), `${reported}`);
    await page.goBack();
    await page.locator("#menu").waitFor({ state: "visible" });

    await page.locator("#medicines-button").click();
    await page.locator("#medicines-reset").click();
    await page.locator("#medicines-page").waitFor({ state: "hidden" });
    assert.equal(await page.locator("#medicines-summary").textContent(), "지금은 기본 약으로 연습해요.");
    assert.equal(await page.evaluate(() => window.ByeorisomMedicines.current()), null);
    await backOnTheStartScreen(page);
    // New games draw from the built-in table again: its names with its rules, and some
    // game within a few shows a medicine the list did not have.
    let outsideTheList = false;
    for (let game = 0; game < 6 && !outsideTheList; game++) {
      await page.locator("#start-button").click();
      const rules = await studyRules(page, 1);
      for (const [name, rule] of rules) {
        assert.equal(rule, TABLE_RULES.get(name), `${name} - ${rule}`);
        outsideTheList ||= !OWN_RULES.has(name);
      }
      await page.keyboard.press("Escape");
      await page.locator("#menu").waitFor({ state: "visible" });
    }
    assert.ok(outsideTheList, "no built-in medicine beyond the list's three came up");
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("the game checks the page's list again: a list that breaks the rules plays the table", async () => {
  const { page, errors, close } = await openGame(DESKTOP);
  try {
    // A kept list changed by hand, and a page whose list skips its own checks.
    await page.evaluate(() =>
      localStorage.setItem(
        "byeorisom-medicines",
        JSON.stringify([
          { name: "<img src=x onerror=alert(1)>", time: "밤", rule: "식전" },
          { name: "약", time: "밤", rule: "식전" },
        ]),
      ),
    );
    assert.equal(await page.evaluate(() => window.ByeorisomMedicines.current()), null);
    await page.evaluate(() => {
      window.ByeorisomMedicines.current = () => [
        { name: "혈압,약", time: "아침", rule: "식후" },
        { name: "당뇨약", time: "저녁", rule: "식전" },
      ];
    });
    await page.locator("#start-button").click();
    for (const [name, rule] of await studyRules(page, 1)) {
      assert.equal(rule, TABLE_RULES.get(name), `${name} - ${rule}`);
    }
    await page.keyboard.press("Escape");
    await page.locator("#menu").waitFor({ state: "visible" });

    // A paired tablet's player list comes first, and is played the same way.
    await page.reload();
    await page.locator("#menu").waitFor({ state: "visible" });
    await page.evaluate(() =>
      window.ByeorisomMedicines.useForPlayer([
        { name: "Omega-3 (1g)", time: "낮", rule: "식후" },
        { name: "비타민·철분", time: "밤", rule: "자기 전" },
      ]),
    );
    assert.equal(await page.locator("#medicines-summary").textContent(), "지금은 내 약 2가지로 연습해요.");
    await page.locator("#start-button").click();
    const rules = await studyRules(page, 1);
    assert.deepEqual(
      new Map([...rules].sort()),
      new Map([
        ["Omega-3 (1g)", "낮 식후"],
        ["비타민·철분", "밤 자기 전"],
      ]),
    );
    await page.keyboard.press("Escape");
    await page.locator("#menu").waitFor({ state: "visible" });
    // The player's list is shown but not changed on the tablet.
    await page.locator("#medicines-button").click();
    assert.equal(await rows(page).nth(0).getByLabel("이름").isDisabled(), true);
    assert.equal(await page.locator("#medicines-save").isVisible(), false);
    await page.keyboard.press("Escape");
    await page.locator("#medicines-page").waitFor({ state: "hidden" });
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
