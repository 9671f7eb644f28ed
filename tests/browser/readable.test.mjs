// The host page for players who read it differently, with a stand-in for the game: a phone
// held upright gets the page's own stacked layout; a larger font size in the browser, or
// the menu's 글자 크게, makes the page's texts larger without anything overlapping (the
// report too); a screen reader hears where the keyboard's ring is and finds each text once.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { startServer } from "./support/server.mjs";
import { openBrowser, DESKTOP, PHONE_PORTRAIT } from "./support/browser.mjs";
import { fakeFrame } from "./support/fake_frame.mjs";
import { pastTheDoubleTapGuard } from "./support/play.mjs";

const FIXTURES = path.join(path.dirname(fileURLToPath(import.meta.url)), "fixtures");
// Set to a folder to keep screenshots of what is checked here.
const SCREENSHOTS = process.env.BYEORISOM_SCREENSHOTS || "";

const payload = (fields) => ({
  menuVisible: false,
  hudVisible: false,
  modalVisible: false,
  blockPointer: false,
  leftLines: [],
  rightLines: [],
  centerLine: "",
  contentBlocks: [],
  toastText: "",
  modalKicker: "",
  modalTitle: "",
  modalBody: "",
  modalLines: [],
  primaryAction: "",
  primaryLabel: "",
  secondaryAction: "",
  secondaryLabel: "",
  ...fields,
});
const text = (x, y, w, h, content) => ({ x, y, w, h, text: content, fontSize: 49, fontWeight: 800 });
const MENU = payload({ menuVisible: true, blockPointer: true });
const STUDY = payload({
  hudVisible: true,
  leftLines: ["단계 3"],
  rightLines: ["1 / 1"],
  centerLine: "복약 규칙을 외워 두세요.",
  contentBlocks: [
    text(160, 170, 1120, 80, "오늘 챙길 약입니다"),
    text(160, 300, 1120, 80, "혈압약 - 아침 식후"),
    text(160, 400, 1120, 80, "위장약 - 저녁 식전"),
    text(160, 500, 1120, 80, "관절약 - 자기 전"),
  ],
});
const ANSWERS = ["아침 식후", "저녁 식전", "낮 식후", "자기 전"];
const QUESTION = payload({
  hudVisible: true,
  leftLines: ["단계 3", "문항 2 / 5"],
  rightLines: ["점수 1"],
  centerLine: "알맞은 것을 골라 주세요.",
  contentBlocks: [
    text(188, 158, 1064, 224, "위장약은 언제 어떻게 드시나요?"),
    text(160, 436, 548, 126, ANSWERS[0]),
    text(732, 436, 548, 126, ANSWERS[1]),
    text(160, 586, 548, 126, ANSWERS[2]),
    text(732, 586, 548, 126, ANSWERS[3]),
  ],
  ringedOption: 0,
});
const LEVEL_DIALOG = payload({
  modalVisible: true,
  blockPointer: true,
  modalKicker: "ROUND CLEAR",
  modalTitle: "단계를 마쳤습니다",
  modalBody: "다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다.",
  modalLines: ["이번 단계 점수 5 / 5"],
  primaryAction: "next",
  primaryLabel: "다음 단계",
  secondaryAction: "menu",
  secondaryLabel: "메인으로",
});
const GUIDE_DIALOG = payload({
  modalVisible: true,
  blockPointer: true,
  modalKicker: "GUIDE",
  modalTitle: "게임 안내",
  modalBody: "메인으로 돌아가기 버튼이나 Esc 키로 빠져나올 수 있습니다.",
  primaryAction: "menu",
  primaryLabel: "메인으로",
});
const SIDEWAYS = { ...PHONE_PORTRAIT, viewport: { width: 844, height: 390 } };
const TABLET_UPRIGHT = { ...PHONE_PORTRAIT, viewport: { width: 768, height: 1024 } };

let server;
before(async () => {
  server = await startServer({
    replacements: { "/byeorisom.js": "window.__standInLoaded = true;", "/byeorisom.wasm": "" },
  });
});
after(() => server.close());

// Opens the page; `fontSize` is the browser's default font size, as a player sets it.
async function openPage(options, fontSize = 0, file = "") {
  const browser = await openBrowser(options);
  if (fontSize) {
    const cdp = await browser.context.newCDPSession(browser.page);
    await cdp.send("Page.setFontSizes", { fontSizes: { standard: fontSize, fixed: fontSize } });
  }
  await browser.page.goto(server.url + file);
  if (!file) {
    await browser.page.waitForFunction(() => window.__standInLoaded === true);
  }
  return browser;
}

// The ringed answer travels in the typed frame beside the state text.
const setState = (page, { ringedOption, ...state }) =>
  page.evaluate(([text, frame]) => window.__nobraGameUi.setState(text, frame), [
    JSON.stringify(state),
    fakeFrame(state, ringedOption ?? -1),
  ]);

const takeActions = (page) =>
  page.evaluate(() => {
    const words = [];
    for (let word; words.length < 20 && (word = window.__nobraGameUi.consumeAction()); ) {
      words.push(word);
    }
    return words;
  });

async function screenshot(page, name) {
  if (SCREENSHOTS) {
    await page.screenshot({ path: path.join(SCREENSHOTS, `${name}.png`) });
  }
}

// The visible elements matching `selector`, with their boxes, font sizes and whether a
// press at their middle reaches them (scrolled into view first).
function measure(page, selector) {
  return page.evaluate((sel) => {
    const found = [];
    for (const element of document.querySelectorAll(sel)) {
      if (element.getClientRects().length === 0 || getComputedStyle(element).visibility === "hidden") {
        continue;
      }
      element.scrollIntoView({ block: "nearest" });
      const box = element.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) {
        continue;
      }
      const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
      found.push({
        name: element.id || element.textContent.trim().slice(0, 20),
        x: box.x,
        y: box.y,
        width: box.width,
        height: box.height,
        font: parseFloat(getComputedStyle(element).fontSize),
        reached: !!hit && (hit === element || element.contains(hit)),
        inside: box.x >= 0 && box.x + box.width <= innerWidth + 0.5,
      });
    }
    return found;
  }, selector);
}

// Pairs of boxes that overlap (by more than a pixel's rounding).
function overlaps(boxes) {
  const found = [];
  boxes.forEach((a, i) =>
    boxes.slice(i + 1).forEach((b) => {
      const across = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x);
      const down = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y);
      if (across > 1 && down > 1) {
        found.push(`${a.name} / ${b.name}`);
      }
    }),
  );
  return found;
}

// The boxes of the texts and controls a screen shows, measured without scrolling (so the
// overlap test sees them as they stand together).
function layout(page, selector) {
  return page.evaluate((sel) => {
    return [...document.querySelectorAll(sel)]
      .filter((e) => e.getClientRects().length > 0 && e.offsetHeight > 0)
      .map((e) => {
        const box = e.getBoundingClientRect();
        return { name: e.id || e.textContent.trim().slice(0, 20), x: box.x, y: box.y, width: box.width, height: box.height };
      });
  }, selector);
}

const isStacked = (page) => page.evaluate(() => document.documentElement.classList.contains("stacked"));

test("a phone held upright: the page's own large text and buttons, stacked; the game's screen out of the way", async () => {
  const { page, errors, close } = await openPage(PHONE_PORTRAIT);
  try {
    await setState(page, STUDY);
    assert.ok(await isStacked(page));
    await screenshot(page, "upright-study");
    for (const item of await measure(page, "#blocks .block, #hud-left > div, #hud-right > div, #hud-center")) {
      assert.ok(item.font >= 18, `${item.name}: ${item.font}px`);
      assert.ok(item.inside, `${item.name} off the side`);
    }
    // The game's canvas takes no presses: nothing the player touches is the game's.
    const canvas = await page.evaluate(() => {
      const box = document.getElementById("canvas").getBoundingClientRect();
      return { area: box.width * box.height, presses: getComputedStyle(document.getElementById("canvas")).pointerEvents };
    });
    assert.ok(canvas.area <= 4 && canvas.presses === "none", JSON.stringify(canvas));
    // 다 외웠어요 goes on, but not as the second half of the tap that brought the list.
    const [next] = await measure(page, "#study-next");
    assert.ok(next.reached && next.height >= 48, JSON.stringify(next));
    // The next list of medicines comes, and the second tap follows at once.
    const nextList = { ...STUDY, rightLines: ["2 / 2"], contentBlocks: STUDY.contentBlocks.slice(1) };
    await page.evaluate(([t, frame]) => {
      window.__nobraGameUi.setState(t, frame);
      document.getElementById("study-next").click();
    }, [JSON.stringify(nextList), fakeFrame(nextList)]);
    assert.deepEqual(await takeActions(page), [], "a tap at once is the double tap's second half");
    await pastTheDoubleTapGuard(page);
    await page.locator("#study-next").tap();
    assert.deepEqual(await takeActions(page), ["studied"]);
    // As the screen says, a tap anywhere on it goes on too (not twice for one tap).
    await pastTheDoubleTapGuard(page);
    await page.locator("#blocks .block").nth(1).tap();
    assert.deepEqual(await takeActions(page), ["studied"]);

    await setState(page, QUESTION);
    await screenshot(page, "upright-question");
    assert.equal(await page.locator("#study-next").isVisible(), false);
    const [question] = await measure(page, "#blocks .block:first-child");
    assert.ok(question.font >= 18, `question ${question.font}px`);
    const answers = await measure(page, "#blocks .option");
    assert.equal(answers.length, 4);
    for (const answer of answers) {
      assert.ok(answer.height >= 48 && answer.width >= 44, `${answer.name}: ${answer.width} x ${answer.height}`);
      assert.ok(answer.font >= 18 && answer.reached && answer.inside, JSON.stringify(answer));
    }
    const [stop] = await measure(page, "#stop-button");
    assert.ok(stop.reached && stop.height >= 48 && stop.inside, JSON.stringify(stop));
    await page.evaluate(() => document.getElementById("layer").scrollTo(0, 0));
    assert.deepEqual(
      overlaps(await layout(page, "#stop-button, #hud-left > div, #hud-right > div, #hud-center, #blocks .block")),
      [],
    );
    // An answer is tapped on the page itself; it is marked and read out with the toast.
    await pastTheDoubleTapGuard(page);
    await page.locator("#blocks .option").nth(1).tap();
    assert.deepEqual(await takeActions(page), ["choose:1"]);
    await setState(page, { ...QUESTION, toastText: "맞았습니다.", ringedOption: undefined });
    assert.deepEqual(await page.$$eval(".option.chosen", (e) => e.map((b) => b.textContent)), [ANSWERS[1]]);
    assert.equal(await page.locator("#announce").textContent(), ANSWERS[1] + ", 맞았습니다.");
    const [toast] = await measure(page, ".toast-text");
    assert.ok(toast.font >= 18 && toast.inside, JSON.stringify(toast));
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("a tablet keeps the scaled game screen, held either way", async () => {
  for (const options of [TABLET_UPRIGHT, DESKTOP]) {
    const { page, errors, close } = await openPage(options);
    try {
      await setState(page, QUESTION);
      assert.equal(await isStacked(page), false, `${options.viewport.width}px`);
      assert.equal(await page.locator("#study-next").isVisible(), false);
      const box = await page.locator("#canvas").boundingBox();
      const scale = Math.min(options.viewport.width / 1440, options.viewport.height / 900);
      assert.ok(Math.abs(box.width - 1440 * scale) < 0.5, `${options.viewport.width}px: ${box.width}`);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  }
});

test("a default font size of 28 px: the menu, dialogs and play texts grow, nothing overlaps; the report too", async () => {
  const sizes = {};
  for (const font of [16, 28]) {
    for (const options of [DESKTOP, PHONE_PORTRAIT, SIDEWAYS]) {
      const name = `${options.viewport.width}x${options.viewport.height} at ${font}px`;
      const { page, errors, close } = await openPage(options, font);
      try {
        const seen = {};
        await setState(page, MENU);
        await screenshot(page, `font${font}-${options.viewport.width}-menu`);
        const menu = await measure(page, "#menu-box > *:not(div), #menu-buttons > *, #records > *, #text-size > *");
        for (const item of menu) {
          assert.ok(item.reached, `${name}: ${item.name} cannot be pressed`);
          seen[item.name] = item.font;
        }
        await page.evaluate(() => document.getElementById("menu").scrollTo(0, 0));
        assert.deepEqual(overlaps(await layout(page, "#menu-box > *:not(div), #menu-buttons > *, #records > *:not(p), #text-size > *")), [], name);
        for (const [dialog, label] of [[LEVEL_DIALOG, "level"], [GUIDE_DIALOG, "guide"]]) {
          await setState(page, dialog);
          await screenshot(page, `font${font}-${options.viewport.width}-${label}`);
          const parts = await measure(page, "#dialog > :not([hidden]), #dialog-buttons > button:not([hidden])");
          for (const item of parts) {
            assert.ok(item.reached && item.inside, `${name} ${label}: ${item.name}`);
            seen[`${label} ${item.name}`] = item.font;
          }
          await page.evaluate(() => document.getElementById("dialog").scrollTo(0, 0));
          assert.deepEqual(overlaps(await layout(page, "#dialog > :not([hidden]):not(#dialog-buttons), #dialog-buttons > button:not([hidden])")), [], `${name} ${label}`);
        }
        await setState(page, QUESTION);
        await screenshot(page, `font${font}-${options.viewport.width}-question`);
        if (await isStacked(page)) {
          await page.evaluate(() => document.getElementById("layer").scrollTo(0, 0));
          assert.deepEqual(
            overlaps(await layout(page, "#stop-button, #hud-left > div, #hud-right > div, #hud-center, #blocks .block")),
            [],
            name,
          );
          for (const item of await measure(page, "#blocks .block")) {
            seen[`answer ${item.name}`] = item.font;
            assert.ok(item.reached && item.inside, `${name}: ${item.name}`);
          }
        }
        seen.stacked = await isStacked(page);
        sizes[name] = seen;
        // Nothing is wider than the screen (a phone would zoom the whole page out).
        assert.deepEqual(
          await page.evaluate(() => [innerWidth, document.documentElement.scrollWidth]),
          [options.viewport.width, options.viewport.width],
          name,
        );
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    }
  }
  for (const options of [DESKTOP, PHONE_PORTRAIT, SIDEWAYS]) {
    const small = sizes[`${options.viewport.width}x${options.viewport.height} at 16px`];
    const large = sizes[`${options.viewport.width}x${options.viewport.height} at 28px`];
    for (const key of ["start-button", "guide-button", "level dialog-title", "level dialog-body", "level dialog-primary", "guide guide-text"]) {
      assert.ok(large[key] > small[key], `${options.viewport.width}px ${key}: ${small[key]} then ${large[key]}`);
    }
  }
  // On a phone held sideways the game's texts would draw under 18 px: the page lays them
  // out at any font size.
  assert.equal(sizes["844x390 at 16px"].stacked, true);
  assert.equal(sizes["844x390 at 28px"].stacked, true);
  assert.ok(sizes["844x390 at 28px"]["answer 아침 식후"] >= 28 * 1.25);

  // The report: every text follows the browser's size, and the totals stay apart.
  const report = {};
  for (const font of [16, 28]) {
    const { page, errors, close } = await openPage(PHONE_PORTRAIT, font, "report.html");
    try {
      await page.setInputFiles("#file-input", path.join(FIXTURES, "sessions_few.csv"));
      await page.waitForFunction(() => document.querySelectorAll("#sessions tbody tr").length > 0);
      await screenshot(page, `font${font}-report`);
      assert.deepEqual(
        await page.evaluate(() => [innerWidth, document.documentElement.scrollWidth]),
        [390, 390],
        `report at ${font}px wider than the phone`,
      );
      const sample = await measure(page, "h1, #trend, .total dt, #sessions td, #print-button");
      report[font] = Object.fromEntries(sample.map((item) => [item.name, item.font]));
      for (const item of sample) {
        assert.ok(item.inside, `report at ${font}px: ${item.name} off the side`);
      }
      assert.deepEqual(overlaps(await layout(page, ".total")), [], `report at ${font}px`);
      assert.deepEqual(errors.filter((e) => !e.startsWith("Failed to load resource")), []);
    } finally {
      await close();
    }
  }
  for (const key of ["벼리솜 기록 보기", "print-button", "trend"]) {
    assert.ok(report[28][key] > report[16][key], `report ${key}: ${report[16][key]} then ${report[28][key]}`);
  }
});

test("글자 크게 / 보통 on the menu: the page's texts grow, and the choice is kept", async () => {
  const { page, errors, close } = await openPage(PHONE_PORTRAIT);
  try {
    await setState(page, MENU);
    const state = () =>
      page.evaluate(() => ({
        root: parseFloat(getComputedStyle(document.documentElement).fontSize),
        start: parseFloat(getComputedStyle(document.getElementById("start-button")).fontSize),
        pressed: [...document.querySelectorAll("#text-size button")]
          .filter((b) => b.getAttribute("aria-pressed") === "true")
          .map((b) => b.textContent),
      }));
    const normal = await state();
    assert.deepEqual(normal.pressed, ["보통"]);
    await page.getByRole("button", { name: "글자 크게" }).tap();
    const large = await state();
    assert.deepEqual(large.pressed, ["글자 크게"]);
    assert.ok(large.root > normal.root && large.start > normal.start, JSON.stringify([normal, large]));
    assert.deepEqual(await takeActions(page), [], "the buttons start no game");
    await page.reload();
    await page.waitForFunction(() => window.__standInLoaded === true);
    await setState(page, MENU);
    assert.deepEqual(await state(), large, "kept across visits");
    // On a phone held sideways the game's screen would draw its texts under 18 px: the
    // page lays the play screens out itself at either size.
    await page.setViewportSize({ width: 844, height: 390 });
    await setState(page, QUESTION);
    assert.ok(await isStacked(page));
    await setState(page, MENU);
    await page.getByRole("button", { name: "보통" }).tap();
    assert.deepEqual((await state()).pressed, ["보통"]);
    await setState(page, QUESTION);
    assert.equal(await isStacked(page), true);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("screen readers: answers by Tab, the ring read out, each text once, headings on the play screens", async () => {
  const { page, errors, close } = await openPage(DESKTOP);
  try {
    await setState(page, STUDY);
    // The medicine list is read out once, then found only on the page.
    assert.match(await page.locator("#announce").textContent(), /혈압약 - 아침 식후/);
    assert.ok(await page.getByRole("heading", { level: 1, name: "복약 규칙을 외워 두세요." }).isVisible());
    await page.waitForFunction(() => document.getElementById("announce").textContent === "", null, {
      timeout: 10000,
    });
    assert.equal(await page.getByText("혈압약 - 아침 식후").count(), 1);

    await setState(page, QUESTION);
    assert.ok(await page.getByRole("heading", { level: 1, name: "알맞은 것을 골라 주세요." }).isVisible());
    assert.ok(await page.getByRole("heading", { level: 2, name: "위장약은 언제 어떻게 드시나요?" }).isVisible());
    // Tab from the game's screen goes through the answers in order.
    await page.locator("#canvas").focus();
    const reached = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press("Tab");
      reached.push(await page.evaluate(() => document.activeElement.textContent));
    }
    assert.deepEqual(reached, ANSWERS);
    // The arrow keys move the game's ring; the page says where it went.
    for (const [ring, said] of [
      [1, `${ANSWERS[1]} (4개 중 2번째)`],
      [3, `${ANSWERS[3]} (4개 중 4번째)`],
      [2, `${ANSWERS[2]} (4개 중 3번째)`],
    ]) {
      await setState(page, { ...QUESTION, ringedOption: ring });
      assert.equal(await page.locator("#announce").textContent(), said);
    }
    // Space on the game's screen chooses the ringed answer: marked and read out as a tap is.
    await page.locator("#canvas").focus();
    await page.keyboard.press("Space");
    await setState(page, { ...QUESTION, ringedOption: undefined, toastText: "규칙을 다시 떠올려 보세요." });
    assert.deepEqual(await page.$$eval(".option.chosen", (e) => e.map((b) => b.textContent)), [ANSWERS[2]]);
    assert.equal(await page.locator("#announce").textContent(), `${ANSWERS[2]}, 규칙을 다시 떠올려 보세요.`);

    // A dialog or the menu: the last question is neither read out nor in the page's tree.
    for (const state of [LEVEL_DIALOG, MENU]) {
      await setState(page, QUESTION);
      await setState(page, state);
      assert.equal(await page.locator("#announce").textContent(), "");
      const tree = await page.locator("body").ariaSnapshot();
      assert.ok(!tree.includes("위장약"), tree);
    }
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
