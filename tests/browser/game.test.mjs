// The real browser build in its host page: a player reads the medicines, answers level 1
// by mouse and keyboard or by touch on a tablet, moves on to level 2, returns to the menu
// and finds the session kept in the browser; and the game runs on without the page's bridge.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";

import { startGameServer } from "./support/server.mjs";
import { openBrowser, DESKTOP, TABLET_PORTRAIT } from "./support/browser.mjs";
import { guideTextFromGame } from "./support/game_texts.mjs";
import { STUDY_CENTER_LINE, readTheMedicines, csvRows, framesPass } from "./support/play.mjs";

// Set to a folder to keep screenshots of the menu, a question and a dialog.
const SCREENSHOTS = process.env.BYEORISOM_SCREENSHOTS || "";

const TIME_QUESTION = /^(.+)은 언제 드시나요\?$/;
const CORRECT = "맞았습니다.";
// Colours of the canvas: the background, and the white of the study board.
const BACKGROUND = [248, 252, 249];
const WHITE = [255, 255, 255];

let server;
before(async () => {
  server = await startGameServer();
});
after(() => server && server.close());

async function openGame(options) {
  const browser = await openBrowser(options);
  await browser.page.goto(server.url);
  await browser.page.locator("#menu").waitFor({ state: "visible" });
  return browser;
}

async function screenshot(page, name) {
  if (SCREENSHOTS) {
    await page.screenshot({ path: path.join(SCREENSHOTS, `${name}.png`) });
  }
}

// What the page shows of the game right now.
function shown(page) {
  return page.evaluate(() => {
    const texts = (selector) =>
      [...document.querySelectorAll(selector)].map((element) => element.textContent);
    return {
      menu: !document.getElementById("menu").hidden,
      dialog: !document.getElementById("backdrop").hidden,
      left: texts("#hud-left > div"),
      center: document.getElementById("hud-center").textContent,
      toast: document.getElementById("toast").textContent,
      blocks: [...document.querySelectorAll(".block")].map((element) => {
        const box = element.getBoundingClientRect();
        return {
          text: element.textContent,
          x: box.left + box.width / 2,
          y: box.top + box.height / 2,
        };
      }),
    };
  });
}

function waitForStudyScreen(page, level) {
  return page.waitForFunction(
    ([center, left]) =>
      document.getElementById("hud-center").textContent === center &&
      document.querySelector("#hud-left > div")?.textContent === left &&
      document.querySelectorAll(".block").length > 0,
    [STUDY_CENTER_LINE, `단계 ${level}`],
  );
}

// The medicine lines of the study screen ("혈압약 - 아침 식후"), by medicine name.
async function readRules(page) {
  const rules = new Map();
  for (const { text } of (await shown(page)).blocks) {
    const match = text.match(/^(.+) - (.+)$/);
    if (match) {
      rules.set(match[1], match[2]);
    }
  }
  assert.ok(rules.size >= 2, `medicine lines on the study screen: ${[...rules.keys()]}`);
  return rules;
}

// A press at a point of the page, as the player of this test presses.
async function press(page, how, x, y) {
  if (how === "touch") {
    await page.touchscreen.tap(x, y);
  } else {
    await page.mouse.click(x, y);
  }
}

async function pressCanvasMiddle(page, how) {
  const box = await page.locator("#canvas").boundingBox();
  await press(page, how, box.x + box.width / 2, box.y + box.height / 2);
}

// Answers the five time questions of a level from the study lines, every one correctly.
async function answerLevel(page, rules, level, how) {
  for (let question = 1; question <= 5; question++) {
    await page.waitForFunction(
      (left) =>
        [...document.querySelectorAll("#hud-left > div")][1]?.textContent === left &&
        document.getElementById("toast").textContent === "" &&
        document.querySelectorAll(".block").length >= 4,
      `문항 ${question} / 5`,
    );
    const screen = await shown(page);
    const [prompt, ...options] = screen.blocks;
    const match = prompt.text.match(TIME_QUESTION);
    assert.ok(match, `level ${level} question ${question}: ${prompt.text}`);
    assert.ok(rules.has(match[1]), `${match[1]} is not among ${[...rules.keys()]}`);
    const time = rules.get(match[1]).split(" ")[0];
    const answer = options.find((option) => option.text === time);
    assert.ok(answer, `no option "${time}" among ${options.map((o) => o.text)}`);
    if (level === 1 && question === 1) {
      await screenshot(page, `question-${how}`);
    }
    await press(page, how, answer.x, answer.y);
    await page.waitForFunction(
      (text) => document.getElementById("toast").textContent === text,
      CORRECT,
    );
  }
  await page.locator("#dialog-lines li", { hasText: "이번 단계 점수 5 / 5" }).waitFor();
}

async function startAndStudy(page, level, how) {
  await waitForStudyScreen(page, level);
  const rules = await readRules(page);
  await readTheMedicines(page);
  if (how === "touch") {
    await pressCanvasMiddle(page, how);
  } else {
    await page.keyboard.press("Space");
  }
  return rules;
}

// The session records the page offers for download, as rows of named fields.
async function downloadRecords(page, how) {
  const button = page.locator("#download-button");
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    how === "touch" ? button.tap() : button.click(),
  ]);
  return csvRows(await readFile(await download.path(), "utf8"));
}

function canvasPixel(page, x, y) {
  return page.evaluate(
    ([px, py]) => [
      ...document.getElementById("canvas").getContext("2d").getImageData(px, py, 1, 1).data,
    ].slice(0, 3),
    [x, y],
  );
}

async function waitForCanvasPixel(page, x, y, color) {
  const deadline = Date.now() + 10000;
  let last;
  while (Date.now() < deadline) {
    last = await canvasPixel(page, x, y);
    if (last.every((value, i) => value === color[i])) {
      return;
    }
    await page.waitForTimeout(50);
  }
  assert.fail(`canvas pixel (${x}, ${y}) is ${last}, expected ${color}`);
}

test("mouse and keyboard: guide, level 1 all correct, level 2, a stopped record kept", async () => {
  const { page, errors, close } = await openGame(DESKTOP);
  try {
    await screenshot(page, "menu-desktop");
    // I on the menu is the game's own key; the page shows the guide it asks for.
    await page.keyboard.press("i");
    await page.locator("#guide-text").waitFor({ state: "visible" });
    assert.equal(await page.locator("#dialog-title").textContent(), "게임 안내");
    const guide = await page.$$eval("#guide-text .guide-line", (lines) =>
      lines.map((line) => line.textContent).join("\n") + "\n",
    );
    assert.equal(guide, guideTextFromGame());
    await screenshot(page, "guide-desktop");
    await page.keyboard.press("Escape");
    await page.locator("#menu").waitFor({ state: "visible" });
    await page.locator("#download-button").click();
    // The records are read from the browser's storage, so the message comes a moment later.
    await page.locator("#records-message", { hasText: "아직 저장된 기록이 없어요" }).waitFor();

    await page.locator("#start-button").click();
    const rules = await startAndStudy(page, 1, "keyboard");
    await answerLevel(page, rules, 1, "mouse");
    await screenshot(page, "level-dialog-desktop");
    assert.equal(await page.evaluate(() => document.activeElement.id), "dialog-primary");
    await page.locator("#dialog-primary", { hasText: "다음 단계" }).click();
    await waitForStudyScreen(page, 2);
    await readRules(page);

    await page.keyboard.press("Escape");
    await page.locator("#menu").waitFor({ state: "visible" });
    const expectStoppedRecord = (rows, when) => {
      assert.equal(rows.length, 1, `${when}: ${JSON.stringify(rows)}`);
      assert.equal(rows[0].status, "stopped", when);
      assert.equal(rows[0].correct_actions, "5", when);
      assert.equal(rows[0].wrong_actions, "0", when);
    };
    expectStoppedRecord(await downloadRecords(page, "mouse"), "before the reload");

    await page.reload();
    await page.locator("#menu").waitFor({ state: "visible" });
    expectStoppedRecord(await downloadRecords(page, "mouse"), "after the reload");
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("touch on a tablet: two levels all correct by taps, back to the menu, one record", async () => {
  const { page, errors, close } = await openGame(TABLET_PORTRAIT);
  try {
    await screenshot(page, "menu-tablet");
    await page.locator("#start-button").tap();
    let rules = await startAndStudy(page, 1, "touch");
    await answerLevel(page, rules, 1, "touch");
    await screenshot(page, "level-dialog-tablet");
    await page.locator("#dialog-primary", { hasText: "다음 단계" }).tap();

    rules = await startAndStudy(page, 2, "touch");
    await answerLevel(page, rules, 2, "touch");
    await page.locator("#dialog-secondary", { hasText: "메인으로" }).tap();
    await page.locator("#menu").waitFor({ state: "visible" });

    const rows = await downloadRecords(page, "touch");
    assert.equal(rows.length, 1, JSON.stringify(rows));
    assert.equal(rows[0].status, "stopped");
    // Each tap counted once: ten answers, all correct.
    assert.equal(rows[0].correct_actions, "10");
    assert.equal(rows[0].wrong_actions, "0");
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("the game runs on when the page's bridge is missing or failing", async () => {
  const cases = [
    [
      "never installed",
      () =>
        Object.defineProperty(window, "__nobraGameUi", {
          get: () => undefined,
          set: () => {},
          configurable: true,
        }),
      null,
    ],
    ["deleted", null, () => delete window.__nobraGameUi],
    [
      "setState throws",
      null,
      () => {
        window.__nobraGameUi.setState = () => {
          throw new Error("setState broke");
        };
      },
    ],
    [
      "consumeAction throws",
      null,
      () => {
        window.__nobraGameUi.consumeAction = () => {
          throw new Error("consumeAction broke");
        };
      },
    ],
  ];
  for (const [name, beforeLoad, afterLoad] of cases) {
    const browser = await openBrowser(DESKTOP);
    const { page, errors } = browser;
    try {
      if (beforeLoad) {
        await page.addInitScript(beforeLoad);
      }
      await page.goto(server.url);
      // The study board is white at the middle of the canvas; the menu shows none.
      if (afterLoad) {
        await page.locator("#menu").waitFor({ state: "visible" });
        await page.evaluate(afterLoad);
      } else {
        await page.waitForFunction(() => typeof Module === "object" && Module.calledRun);
        assert.ok(await page.locator("#canvas").isVisible(), `${name}: canvas hidden`);
        assert.equal(await page.locator("#menu").isVisible(), false, name);
      }
      await waitForCanvasPixel(page, 720, 450, BACKGROUND);
      await page.focus("#canvas");
      await page.keyboard.press("Space");
      await waitForCanvasPixel(page, 720, 450, WHITE);
      await page.keyboard.press("Escape");
      await waitForCanvasPixel(page, 720, 450, BACKGROUND);
      assert.deepEqual(errors, [], name);
    } finally {
      await browser.close();
    }
  }
});

const TABLET = { viewport: { width: 1280, height: 800 }, hasTouch: true, isMobile: true };

function onStudyScreen(page) {
  return page.evaluate(
    (center) =>
      document.getElementById("hud-center").textContent === center &&
      [...document.querySelectorAll(".block")].some((b) => / - /.test(b.textContent)),
    STUDY_CENTER_LINE,
  );
}

async function stopByButton(page) {
  await page.locator("#stop-button").tap();
  await page.locator("#confirm-stop").tap();
  await page.locator("#menu").waitFor({ state: "visible" });
}

test("tablet: a double tap keeps the medicines, 그만하기 asks, the tapped answer is marked, 이어서 하기", async () => {
  const { page, errors, close } = await openGame(TABLET);
  try {
    await page.locator("#guide-button").tap();
    await page.locator("#guide-text").waitFor({ state: "visible" });
    assert.equal(await page.locator("#dialog-kicker").textContent(), "게임 안내");
    await page.locator("#dialog-primary").tap();
    await page.locator("#menu").waitFor({ state: "visible" });

    for (const gap of [80, 250, 400]) {
      const box = await page.locator("#start-button").boundingBox();
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      const first = Date.now();
      await page.touchscreen.tap(x, y);
      await page.waitForTimeout(Math.max(0, gap - (Date.now() - first)));
      await page.touchscreen.tap(x, y);
      await framesPass(page);
      assert.ok(await onStudyScreen(page), `second tap after ${gap} ms skipped the medicines`);
      if (gap === 80) {
        // 계속하기: play goes on.
        await page.locator("#stop-button").tap();
        await page.locator("#confirm-cancel").tap();
        await framesPass(page);
        assert.ok(await onStudyScreen(page), "계속하기 left the medicines");
      }
      await stopByButton(page);
    }
    const stopped = await downloadRecords(page, "touch");
    assert.deepEqual(stopped.map((row) => row.status), ["stopped", "stopped", "stopped"]);

    // Levels 1 and 2 by taps; the answer tapped is marked while the toast shows.
    await page.locator("#start-button").tap();
    let rules = await startAndStudy(page, 1, "touch");
    await page.waitForFunction(() => document.querySelectorAll(".option").length === 4);
    const [, ...options] = (await shown(page)).blocks;
    await press(page, "touch", options[3].x, options[3].y);
    await page.waitForFunction(() => document.getElementById("toast").textContent !== "");
    assert.deepEqual(
      await page.$$eval(".option.chosen", (e) => e.map((b) => b.textContent)),
      [options[3].text],
    );
    await page.waitForFunction(() => document.getElementById("toast").textContent === "");
    assert.equal(await page.locator(".option.chosen").count(), 0);
    // The rest of level 1 (question 1 was answered above, rightly or not).
    for (let question = 2; question <= 5; question++) {
      await page.waitForFunction(
        (left) => [...document.querySelectorAll("#hud-left > div")][1]?.textContent === left,
        `문항 ${question} / 5`,
      );
      const [prompt, ...answers] = (await shown(page)).blocks;
      const time = rules.get(prompt.text.match(TIME_QUESTION)[1]).split(" ")[0];
      const answer = answers.find((option) => option.text === time);
      await press(page, "touch", answer.x, answer.y);
      await page.waitForFunction(() => document.getElementById("toast").textContent !== "");
    }
    await page.locator("#dialog-primary", { hasText: "다음 단계" }).waitFor();
    assert.equal(await page.locator("#dialog-kicker").textContent(), "단계 완료");
    await page.locator("#dialog-primary").tap();
    rules = await startAndStudy(page, 2, "touch");
    await answerLevel(page, rules, 2, "touch");
    await page.locator("#dialog-secondary", { hasText: "메인으로" }).tap();
    await page.locator("#menu").waitFor({ state: "visible" });

    await page.reload();
    await page.locator("#menu").waitFor({ state: "visible" });
    const resume = page.locator("#continue-button");
    assert.equal(await resume.textContent(), "이어서 하기 (3단계부터)");
    await resume.tap();
    await waitForStudyScreen(page, 3);
    await readTheMedicines(page);
    await pressCanvasMiddle(page, "touch");
    await page.waitForFunction(() => document.querySelectorAll(".option").length >= 4);
    assert.deepEqual(await page.locator("#hud-left > div").allTextContents(), ["단계 3", "문항 1 / 5"]);
    assert.deepEqual(await page.locator("#hud-right > div").allTextContents(), ["점수 0"]);
    await stopByButton(page);
    const rows = await downloadRecords(page, "touch");
    assert.equal(rows.length, 5, JSON.stringify(rows));
    assert.equal(Number(rows[3].correct_actions) + Number(rows[3].wrong_actions), 10);
    const last = rows[4];
    assert.equal(last.game, "vantel_55_medication_prospective");
    assert.equal(last.status, "stopped");
    assert.equal(last.correct_actions, "0");
    assert.equal(last.wrong_actions, "0");
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("keyboard only on a desktop: every menu button by Tab, a whole level, answers as buttons", async () => {
  const { page, errors, close } = await openGame({ viewport: { width: 1920, height: 1080 } });
  try {
    const focused = () =>
      page.evaluate(() => {
        const element = document.activeElement;
        const style = getComputedStyle(element);
        return { id: element.id, ring: style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 3 };
      });
    await page.keyboard.press("Tab");
    await page.keyboard.press("Shift+Tab");
    const reached = [await focused()];
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press("Tab");
      reached.push(await focused());
    }
    assert.deepEqual(reached, [
      { id: "start-button", ring: true },
      { id: "text-large", ring: true },
      { id: "text-normal", ring: true },
      { id: "slow-button", ring: true },
      { id: "guide-button", ring: true },
      { id: "medicines-button", ring: true },
      { id: "download-button", ring: true },
      { id: "download-answers-button", ring: true },
      { id: "report-link", ring: true },
    ]);
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press("Shift+Tab");
    }
    assert.equal((await focused()).id, "guide-button");
    await page.keyboard.press("Enter");
    await page.locator("#guide-text").waitFor({ state: "visible" });
    await page.keyboard.press("Escape");
    await page.locator("#menu").waitFor({ state: "visible" });
    assert.equal((await focused()).id, "start-button");
    await page.keyboard.press("Enter");

    const rules = await startAndStudy(page, 1, "keyboard");
    for (let question = 1; question <= 5; question++) {
      await page.waitForFunction(
        (left) =>
          [...document.querySelectorAll("#hud-left > div")][1]?.textContent === left &&
          document.getElementById("toast").textContent === "" &&
          document.querySelectorAll(".option").length === 4,
        `문항 ${question} / 5`,
      );
      if (question === 1) {
        for (const text of await page.locator(".option").allTextContents()) {
          assert.equal(await page.getByRole("button", { name: text, exact: true }).count(), 1, text);
        }
      }
      const prompt = await page.locator(".block").first().textContent();
      const time = rules.get(prompt.match(TIME_QUESTION)[1]).split(" ")[0];
      const index = (await page.locator(".option").allTextContents()).indexOf(time);
      if (index % 2 === 1) await page.keyboard.press("ArrowRight");
      if (index >= 2) await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Space");
      await page.waitForFunction((text) => document.getElementById("toast").textContent === text, CORRECT);
    }
    await page.locator("#dialog-lines li", { hasText: "이번 단계 점수 5 / 5" }).waitFor();
    assert.deepEqual(await focused(), { id: "dialog-primary", ring: true });
    await page.keyboard.press("Tab");
    assert.deepEqual(await focused(), { id: "dialog-secondary", ring: true });
    await page.keyboard.press("Enter");
    await page.locator("#menu").waitFor({ state: "visible" });
    const rows = await downloadRecords(page, "mouse");
    assert.equal(rows.length, 1);
    assert.equal(rows[0].correct_actions, "5");
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("Esc held as long as a person holds it leaves one game, then the next one too", async () => {
  const { page, errors, close } = await openGame();
  try {
    for (let game = 1; game <= 2; game++) {
      await page.locator("#start-button").click();
      await waitForStudyScreen(page, 1);
      await readTheMedicines(page);
      // The menu takes the keyboard while the key is still down, so it is let go there.
      await page.keyboard.down("Escape");
      await page.locator("#menu").waitFor({ state: "visible" });
      await page.waitForTimeout(150);
      await page.keyboard.up("Escape");
    }
    const rows = await downloadRecords(page, "mouse");
    assert.deepEqual(rows.map((row) => row.status), ["stopped", "stopped"]);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("a screen reader's click on an answer chooses it as a tap would", async () => {
  const { page, errors, close } = await openGame(DESKTOP);
  try {
    await page.locator("#start-button").click();
    const rules = await startAndStudy(page, 1, "keyboard");
    await page.waitForFunction(() => document.querySelectorAll(".option").length === 4);
    assert.match(await page.locator("#announce").textContent(), /문항 1 \/ 5/);
    const prompt = await page.locator(".block").first().textContent();
    const time = rules.get(prompt.match(TIME_QUESTION)[1]).split(" ")[0];
    await page.getByRole("button", { name: time, exact: true }).evaluate((b) => b.click());
    await page.waitForFunction((text) => document.getElementById("toast").textContent === text, CORRECT);
    assert.deepEqual(await page.$$eval(".option.chosen", (e) => e.map((b) => b.textContent)), [time]);
    assert.equal(await page.evaluate(() => document.activeElement.id), "canvas");
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("an action word holding a NUL character is no action", async () => {
  const { page, errors, close } = await openGame(DESKTOP);
  try {
    await waitForCanvasPixel(page, 720, 450, BACKGROUND);
    await page.evaluate(() => {
      const bridge = window.__nobraGameUi;
      const words = ["start\0", "\0start", "start\0start"];
      window.wordsLeft = () => words.length;
      const consume = bridge.consumeAction;
      bridge.consumeAction = () => (words.length > 0 ? words.shift() : consume());
    });
    // Each frame takes one word; a few frames after the last none has started a game.
    await page.waitForFunction(() => window.wordsLeft() === 0);
    await framesPass(page);
    assert.ok(await page.locator("#menu").isVisible());
    await waitForCanvasPixel(page, 720, 450, BACKGROUND);
    await page.locator("#start-button").click();
    await waitForCanvasPixel(page, 720, 450, WHITE);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
