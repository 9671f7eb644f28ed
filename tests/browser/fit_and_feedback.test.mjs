// The real game read at every size and by every hand: each screen opens at its top with the
// question and its answers below the top bar; every text read in play is at least 18 px;
// 천천히 보기 keeps the answer's message, with the right answer, until 다음, and the record
// keeps the answer's own time; a touch page never tells of keys; the keyboard's ring waits
// for a key.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";

import { startGameServer } from "./support/server.mjs";
import { openBrowser, DESKTOP, PHONE_PORTRAIT } from "./support/browser.mjs";
import { ANSWER_FILE, FEEDBACK, csvRows, framesPass, readTheMedicines } from "./support/play.mjs";

let server;
before(async () => {
  server = await startGameServer();
});
after(() => server && server.close());

const TOUCH = PHONE_PORTRAIT;
const SIDEWAYS = { ...PHONE_PORTRAIT, viewport: { width: 844, height: 390 } };
const TABLET_UPRIGHT = { ...PHONE_PORTRAIT, viewport: { width: 800, height: 1280 } };
// The game's keyboard ring: a band 2 to 6 of its pixels outside the first answer.
const RING = [250, 189, 92];
const RING_PIXEL = [156, 499];
const INSIDE_FIRST_ANSWER = [300, 499];
const WHITE = [255, 255, 255];

// Opens the game; `fontSize` is the browser's default font size as a player sets it.
async function openGame(options, fontSize = 0) {
  const browser = await openBrowser(options);
  if (fontSize) {
    const cdp = await browser.context.newCDPSession(browser.page);
    await cdp.send("Page.setFontSizes", { fontSizes: { standard: fontSize, fixed: fontSize } });
  }
  await browser.page.goto(server.url);
  await browser.page.locator("#start-button").waitFor({ state: "visible" });
  return browser;
}

const isStacked = (page) =>
  page.evaluate(() => document.documentElement.classList.contains("stacked"));

// From the menu to the first question, the way the player's hand would.
async function toFirstQuestion(page, how = "click") {
  await page.locator("#start-button")[how]();
  await page.waitForFunction(() => document.getElementById("study-next").hidden === false ||
    document.querySelectorAll("#blocks .block").length > 0);
  await readTheMedicines(page);
  if (await isStacked(page)) {
    // Read to the end of the medicines first, as a player with large text does.
    await page.evaluate(() => document.getElementById("layer").scrollTo(0, 1e6));
    await page.locator("#study-next")[how]();
  } else {
    const box = await page.locator("#canvas").boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  }
  await waitForQuestion(page);
}

// Answers with the answer at `index`: a press on the page's own answer where the page lays
// the screen out, else on the game's screen under its text. A press sooner than 0.7 s after
// the question came is taken for a double tap's second half, so the player reads first.
async function answer(page, index, how) {
  await readTheMedicines(page);
  const option = page.locator(".option").nth(index);
  if (await isStacked(page)) {
    await option[how === "tap" ? "tap" : "click"]();
  } else {
    const box = await option.boundingBox();
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
    await (how === "tap" ? page.touchscreen.tap(x, y) : page.mouse.click(x, y));
  }
  await page.waitForFunction((texts) => texts.includes(document.getElementById("toast").textContent), FEEDBACK);
}

const waitForQuestion = (page) =>
  page.waitForFunction(
    () =>
      document.querySelectorAll(".option").length >= 4 &&
      document.getElementById("toast").textContent === "",
  );

test("each question opens at its top, below the top bar and inside the window, with large text", async () => {
  const setups = [
    { name: "28 px and 글자 크게 on a tablet", options: DESKTOP, fontSize: 28, large: true },
    { name: "200 % zoom", options: { viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 } },
    { name: "a phone at 28 px", options: PHONE_PORTRAIT, fontSize: 28 },
  ];
  for (const setup of setups) {
    const { page, errors, close } = await openGame(setup.options, setup.fontSize);
    try {
      if (setup.large) {
        await page.locator('#text-size [data-size="large"]').click();
      }
      await toFirstQuestion(page);
      const boxes = await page.evaluate(() => {
        const box = (element) => element.getBoundingClientRect();
        return {
          bar: box(document.getElementById("hud")).bottom,
          height: innerHeight,
          width: innerWidth,
          scrolled: document.getElementById("layer").scrollTop,
          texts: [...document.querySelectorAll("#blocks .block")].map((element) => ({
            text: element.textContent,
            top: box(element).top,
            bottom: box(element).bottom,
            right: box(element).right,
          })),
        };
      });
      assert.equal(boxes.scrolled, 0, `${setup.name}: the question opens at its top`);
      assert.equal(boxes.texts.length, 5, setup.name);
      for (const text of boxes.texts) {
        assert.ok(
          text.top >= boxes.bar - 0.5 && text.bottom <= boxes.height + 0.5 && text.right <= boxes.width + 0.5,
          `${setup.name}: ${JSON.stringify(text)} below the bar at ${boxes.bar}, in ${boxes.width} x ${boxes.height}`,
        );
      }
      assert.deepEqual(errors, [], setup.name);
    } finally {
      await close();
    }
  }
});

// Every visible text of the play screens, the dialogs and the toast, with its size.
const smallTexts = (page) =>
  page.evaluate(() => {
    const found = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node; (node = walker.nextNode()); ) {
      const element = node.parentElement;
      if (!node.textContent.trim() || !element || element.closest("#announce, .visually-hidden")) {
        continue;
      }
      const box = element.getBoundingClientRect();
      const style = getComputedStyle(element);
      if (box.width === 0 || box.height === 0 || style.visibility === "hidden" || !element.checkVisibility()) {
        continue;
      }
      // The game's layer is scaled: a text's size on screen is its size times the scale.
      const layer = element.closest("#layer");
      const scale = layer ? layer.getBoundingClientRect().width / layer.offsetWidth || 1 : 1;
      const size = parseFloat(style.fontSize) * scale;
      if (size < 17.95) {
        found.push(`${node.textContent.trim().slice(0, 30)} (${size.toFixed(1)} px)`);
      }
    }
    return found;
  });

test("at 844x390, 390x844 and 800x1280 every text read in play is at least 18 px", async () => {
  for (const [name, options] of [
    ["phone held sideways", SIDEWAYS],
    ["phone held upright", PHONE_PORTRAIT],
    ["tablet held upright", TABLET_UPRIGHT],
  ]) {
    const { page, errors, close } = await openGame(options);
    try {
      assert.deepEqual(await smallTexts(page), [], `${name}: the menu`);
      await page.locator("#start-button").tap();
      await page.waitForFunction(() => document.querySelectorAll("#blocks .block").length > 0);
      assert.deepEqual(await smallTexts(page), [], `${name}: the medicines`);
      await readTheMedicines(page);
      if (await isStacked(page)) {
        await page.locator("#study-next").tap();
      } else {
        const box = await page.locator("#canvas").boundingBox();
        await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      }
      await waitForQuestion(page);
      assert.deepEqual(await smallTexts(page), [], `${name}: a question`);
      await answer(page, 0, "tap");
      assert.deepEqual(await smallTexts(page), [], `${name}: the answer's message`);
      await page.locator("#stop-button").tap();
      await page.locator("#confirm-stop").tap();
      await page.locator("#guide-button").tap();
      await page.locator("#guide-text").waitFor({ state: "visible" });
      assert.deepEqual(await smallTexts(page), [], `${name}: the guide`);
      // The guide's title is said once, and its text reads as a page, not through a slot.
      assert.equal(await page.locator("#dialog-kicker").isVisible(), false, `${name}: one 게임 안내`);
      const shown = await page.evaluate(() => {
        const dialog = document.getElementById("dialog").getBoundingClientRect();
        const guide = document.getElementById("guide-text").getBoundingClientRect();
        return Math.min(guide.bottom, dialog.bottom) - Math.max(guide.top, dialog.top);
      });
      assert.ok(shown >= 200 || (await page.evaluate(() => document.getElementById("dialog").scrollHeight > innerHeight)),
        `${name}: the guide shows ${shown} px`);
      assert.deepEqual(errors, [], name);
    } finally {
      await close();
    }
  }
});

test("on a tablet the start screen shows 글자 크게, 보통 and 천천히 보기 without scrolling", async () => {
  const { page, errors, close } = await openGame(DESKTOP);
  try {
    for (const id of ["text-large", "text-normal", "slow-button"]) {
      const box = await page.locator("#" + id).boundingBox();
      assert.ok(box && box.y >= 0 && box.y + box.height <= 800, `${id}: ${JSON.stringify(box)}`);
    }
    assert.equal(await page.evaluate(() => document.getElementById("menu").scrollTop), 0);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("천천히 보기: the message with the right answer stays until 다음; the answer keeps its own time", async () => {
  const { page, errors, close } = await openGame(DESKTOP);
  try {
    const slow = page.locator("#slow-button");
    await slow.click();
    assert.equal(await slow.getAttribute("aria-pressed"), "true");
    // Remembered: a new visit finds it on.
    await page.reload();
    await page.locator("#start-button").waitFor({ state: "visible" });
    assert.equal(await slow.getAttribute("aria-pressed"), "true");
    await toFirstQuestion(page);

    // The first answer, until one is wrong (each right one waits for 다음 as well).
    let wrong = false;
    for (let question = 1; question <= 5 && !wrong; question++) {
      await answer(page, 0, "click");
      await page.locator("#toast-next").waitFor({ state: "visible" });
      wrong = (await page.locator("#toast").textContent()) === FEEDBACK[1];
      if (!wrong) {
        await page.locator("#toast-next").click();
        await waitForQuestion(page);
      }
    }
    assert.ok(wrong, "one of five first answers was wrong");
    const answerLine = await page.locator("#toast-answer").textContent();
    assert.match(answerLine, /^정답은 '.+'(이에요|예요)\.$/);
    const right = answerLine.slice(5, answerLine.lastIndexOf("'"));
    assert.ok((await page.locator(".option").allTextContents()).includes(right), answerLine);
    assert.match(await page.locator("#announce").textContent(), new RegExp(`${FEEDBACK[1]} ${answerLine}$`));
    assert.equal(await page.evaluate(() => document.activeElement.id), "toast-next");
    const question = await page.locator("#hud-left > div").nth(1).textContent();

    // Ten seconds on, the message is still there and the question has not moved on: checked
    // every 30 drawn frames, so the game has had each of those frames to move on.
    const until = Date.now() + 10000;
    while (Date.now() < until) {
      assert.equal(await page.locator("#toast").textContent(), FEEDBACK[1]);
      assert.equal(await page.locator("#hud-left > div").nth(1).textContent(), question);
      await framesPass(page, 30);
    }
    await page.keyboard.press("Enter");
    await waitForQuestion(page);
    assert.notEqual(await page.locator("#hud-left > div").nth(1).textContent(), question);

    const rows = csvRows(await page.evaluate((file) => window.ByeorisomRecords.readFile(file), ANSWER_FILE));
    const last = rows[rows.length - 1];
    assert.equal(last.correct, "0");
    assert.equal(last.answer, right);
    assert.ok(Number(last.response_ms) < 8000, `the answer's time, not the wait: ${last.response_ms} ms`);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

// Every text on show that tells of a key.
const keyTexts = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll("body *")]
      .filter((element) => element.checkVisibility() && !element.closest("#announce"))
      .flatMap((element) => [...element.childNodes].filter((node) => node.nodeType === 3))
      .map((node) => node.textContent)
      .filter((text) => /스페이스|space|esc/i.test(text)),
  );

test("a touch page never tells of keys; a page used by keys keeps the game's words", async () => {
  for (const [name, options, how] of [
    ["touch", TOUCH, "tap"],
    ["keys", DESKTOP, "keys"],
  ]) {
    const { page, errors, close } = await openGame(options);
    try {
      if (how === "keys") {
        await page.locator("#start-button").focus();
        await page.keyboard.press("Enter");
      } else {
        await page.locator("#start-button").tap();
      }
      await page.waitForFunction(() => document.querySelectorAll("#blocks .block").length > 0);
      const study = await keyTexts(page);
      await readTheMedicines(page);
      if (how === "keys") {
        await page.keyboard.press("Space");
      } else {
        await page.locator("#study-next").tap();
      }
      for (let question = 1; question <= 5; question++) {
        await waitForQuestion(page);
        if (how === "keys") {
          await page.keyboard.press("Space");
          await page.waitForFunction((texts) => texts.includes(document.getElementById("toast").textContent), FEEDBACK);
        } else {
          await answer(page, 0, "tap");
        }
      }
      await page.locator("#dialog-primary").waitFor({ state: "visible" });
      const summary = await keyTexts(page);
      await page.locator("#dialog-secondary")[how === "keys" ? "click" : "tap"]();
      await page.locator("#guide-button")[how === "keys" ? "click" : "tap"]();
      await page.locator("#guide-text").waitFor({ state: "visible" });
      const guide = await keyTexts(page);
      if (how === "tap") {
        assert.deepEqual([...study, ...summary, ...guide], [], name);
      } else {
        assert.ok(summary.some((text) => text.includes("스페이스바")), `${name}: ${summary}`);
        assert.ok(guide.some((text) => text.includes("Esc")), `${name}: ${guide}`);
      }
      assert.deepEqual(errors, [], name);
    } finally {
      await close();
    }
  }
});

const canvasPixel = (page, [x, y]) =>
  page.evaluate(
    ([px, py]) => [...document.getElementById("canvas").getContext("2d").getImageData(px, py, 1, 1).data].slice(0, 3),
    [x, y],
  );

async function waitForPixel(page, at, color) {
  const deadline = Date.now() + 5000;
  let seen = await canvasPixel(page, at);
  while (Date.now() < deadline && seen.join() !== color.join()) {
    await page.waitForTimeout(50);
    seen = await canvasPixel(page, at);
  }
  assert.deepEqual(seen, color, `canvas pixel ${at}`);
}

test("the keyboard's ring waits for a key, and shows from a page opened by keys", async () => {
  for (const [name, opened] of [
    ["a mouse", "click"],
    ["keys", "keys"],
  ]) {
    const { page, errors, close } = await openGame(DESKTOP);
    try {
      if (opened === "keys") {
        await page.keyboard.press("Tab");
        await page.locator("#start-button").focus();
        await page.keyboard.press("Enter");
        await page.waitForFunction(() => document.querySelectorAll("#blocks .block").length > 0);
        await readTheMedicines(page);
        await page.keyboard.press("Space");
        await waitForQuestion(page);
      } else {
        await toFirstQuestion(page);
      }
      // The canvas shows the question once the first answer's button is drawn.
      await waitForPixel(page, INSIDE_FIRST_ANSWER, WHITE);
      const ring = await canvasPixel(page, RING_PIXEL);
      if (opened === "keys") {
        assert.deepEqual(ring, RING, `${name}: the ring is there from the first question`);
      } else {
        assert.notDeepEqual(ring, RING, `${name}: no ring before a key`);
        await page.keyboard.press("ArrowRight");
        await page.keyboard.press("ArrowLeft");
        await waitForPixel(page, RING_PIXEL, RING);
      }
      assert.deepEqual(errors, [], name);
    } finally {
      await close();
    }
  }
});
