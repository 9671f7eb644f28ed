// The host page on its own, with a stand-in for the game: how it draws the states the game
// sends, hands out the words of its buttons, keeps the canvas metrics, offers the records
// and stays readable on phones, tablets and desktops.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";

import { startServer } from "./support/server.mjs";
import {
  openBrowser,
  DESKTOP,
  TABLET_PORTRAIT,
  TABLET_LANDSCAPE,
  PHONE_PORTRAIT,
} from "./support/browser.mjs";
import { guideTextFromGame } from "./support/game_texts.mjs";
import { pastTheDoubleTapGuard } from "./support/play.mjs";
import { fakeFrame } from "./support/fake_frame.mjs";

const SESSION_FILE = "vantel_55_medication_prospective_sessions.csv";
const ANSWER_FILE = "vantel_55_medication_prospective_answers.csv";

// Stands in for byeorisom.js: no game at all; the records come from records.js alone.
const STAND_IN_GAME = `
window.__standInLoaded = true;
`;

function payload(fields = {}) {
  return {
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
  };
}

const option = (x, y, text) => ({
  x, y, w: 548, h: 126, text, fontSize: 49, fontWeight: 800, color: "#323632",
  paddingX: 14, paddingY: 8, lineHeight: 1.15,
});

const MENU = payload({ menuVisible: true, blockPointer: true });
const QUESTION = payload({
  hudVisible: true,
  leftLines: ["단계 1", "문항 2 / 5"],
  rightLines: ["점수 1"],
  centerLine: "알맞은 것을 골라 주세요.",
  contentBlocks: [
    { x: 188, y: 158, w: 1064, h: 224, text: "혈압약은 언제 드시나요?", fontSize: 49,
      fontWeight: 800, color: "#323632", paddingX: 16, paddingY: 10, lineHeight: 1.25 },
    option(160, 436, "아침"),
    option(732, 436, "낮"),
    option(160, 586, "저녁"),
    option(732, 586, '<img src="x" onerror="window.__injected = 1">밤'),
  ],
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

const STUDY_SCREEN = payload({
  hudVisible: true,
  leftLines: ["단계 1"],
  rightLines: ["1 / 1"],
  centerLine: "복약 규칙을 외워 두세요.",
  contentBlocks: [{ x: 160, y: 300, w: 1120, h: 80, text: "혈압약 - 아침 식후", fontSize: 49 }],
});

let server;
before(async () => {
  // No game: its code is an empty file, which the page fails to compile without a word.
  server = await startServer({ replacements: { "/byeorisom.js": STAND_IN_GAME, "/byeorisom.wasm": "" } });
});
after(() => server.close());

async function openPage(options) {
  const browser = await openBrowser(options);
  await browser.page.goto(server.url);
  await browser.page.waitForFunction(() => window.__standInLoaded === true);
  return browser;
}

// Each made-up state goes with the typed frame the game would send beside it.
const setState = (page, state) =>
  page.evaluate(([text, frame]) => window.__nobraGameUi.setState(text, frame), [
    JSON.stringify(state),
    fakeFrame(state),
  ]);

// Every word the page has queued, in order, taken the way the game takes them.
const takeActions = (page) =>
  page.evaluate(() => {
    const words = [];
    for (let word; words.length < 20 && (word = window.__nobraGameUi.consumeAction()); ) {
      words.push(word);
    }
    return words;
  });

test("question state: texts at the game's coordinates, scaled with the canvas, as text", async () => {
  const { page, errors, close } = await openPage(DESKTOP);
  try {
    await setState(page, QUESTION);
    const scale = 1280 / 1440;
    const canvas = await page.locator("#canvas").boundingBox();
    assert.deepEqual(
      [canvas.x, canvas.y, canvas.width, canvas.height].map(Math.round),
      [0, 0, 1280, 800],
    );

    const shown = await page.$$eval(".block", (elements) =>
      elements.map((element) => {
        const box = element.getBoundingClientRect();
        const range = document.createRange();
        range.selectNodeContents(element);
        const text = range.getBoundingClientRect();
        return {
          text: element.textContent,
          box: [box.left, box.top, box.width, box.height],
          textCenter: [text.left + text.width / 2, text.top + text.height / 2],
          fontSize: getComputedStyle(element).fontSize,
          children: element.children.length,
        };
      }),
    );
    assert.equal(shown.length, QUESTION.contentBlocks.length);
    shown.forEach((block, i) => {
      const sent = QUESTION.contentBlocks[i];
      assert.equal(block.text, sent.text, `block ${i} text`);
      assert.equal(block.children, 0, `block ${i} holds markup`);
      assert.equal(block.fontSize, `${sent.fontSize}px`);
      const expected = [sent.x, sent.y, sent.w, sent.h].map((v) => v * scale);
      block.box.forEach((v, k) =>
        assert.ok(Math.abs(v - expected[k]) < 1, `block ${i} box ${block.box} vs ${expected}`),
      );
      // Centred both ways in its box, as the desktop draws it (the markup text of the
      // last block is too long for one line, so it is left out here).
      const center = [expected[0] + expected[2] / 2, expected[1] + expected[3] / 2];
      if (i < 4) {
        block.textCenter.forEach((v, k) =>
          assert.ok(Math.abs(v - center[k]) < 3, `block ${i} text centre ${block.textCenter}`),
        );
      }
    });
    assert.equal(await page.evaluate(() => window.__injected), undefined);
    assert.equal(await page.locator("#layer img").count(), 0);

    assert.deepEqual(await page.locator("#hud-left > div").allTextContents(), QUESTION.leftLines);
    assert.equal(await page.locator("#hud-center").textContent(), QUESTION.centerLine);
    assert.deepEqual(await page.locator("#hud-right > div").allTextContents(), ["점수 1"]);
    assert.equal(await page.locator("#menu").isVisible(), false);

    // Presses on an option's text reach the canvas underneath.
    const [x, y] = shown[1].textCenter;
    assert.equal(await page.evaluate(([px, py]) => document.elementFromPoint(px, py).id, [x, y]),
      "canvas");

    for (const [text, style] of [["맞았습니다.", "good"], ["규칙을 다시 떠올려 보세요.", "bad"]]) {
      await setState(page, { ...QUESTION, toastText: text });
      const toast = page.locator("#toast .toast-text");
      assert.equal(await toast.textContent(), text);
      assert.match(await toast.getAttribute("class"), new RegExp(`\\b${style}\\b`));
      // Read out once, by the page's announcer (the toast itself is not a live region).
      assert.equal(await page.locator("#announce").textContent(), text);
    }
    await setState(page, QUESTION);
    assert.equal(await page.locator("#toast").textContent(), "");

    // Broken states are ignored without an error; missing parts show as empty.
    for (const text of ["{", "null", "42"]) {
      await page.evaluate((t) => window.__nobraGameUi.setState(t), text);
    }
    assert.equal(await page.locator(".block").count(), QUESTION.contentBlocks.length);
    await page.evaluate(() =>
      window.__nobraGameUi.setState(
        JSON.stringify({ hudVisible: true, contentBlocks: "x", leftLines: [1, null, "단계 3"] }),
      ),
    );
    assert.equal(await page.locator(".block").count(), 0);
    assert.deepEqual(await page.locator("#hud-left > div").allTextContents(), ["", "", "단계 3"]);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("what is drawn follows the typed frame, not the texts; no frame counts as no toast or dialog", async () => {
  const { page, errors, close } = await openPage(DESKTOP);
  const send = (state, frame) =>
    page.evaluate(([text, f]) => window.__nobraGameUi.setState(text, f), [JSON.stringify(state), frame]);
  try {
    // The question's number is read out from the frame's numbers, in the game's words.
    await send(QUESTION, { ...fakeFrame(QUESTION), question: 4, questionCount: 6 });
    assert.match(await page.locator("#announce").textContent(), /^문항 4 \/ 6\. 혈압약은/);
    assert.equal(await page.locator(".option").count(), 4);

    // A toast whose words the page has never seen still takes the frame's colour.
    const toastState = { ...QUESTION, toastText: "새 문구" };
    for (const kind of ["good", "bad"]) {
      await send(toastState, { ...fakeFrame(toastState), toastKind: kind });
      assert.match(await page.locator("#toast .toast-text").getAttribute("class"), new RegExp(`\\b${kind}\\b`));
    }

    // The frame names the dialog; its label in the state is only shown.
    const relabelled = { ...LEVEL_DIALOG, modalKicker: "SOMETHING ELSE" };
    await send(relabelled, fakeFrame(LEVEL_DIALOG));
    assert.equal(await page.locator("#dialog-kicker").textContent(), "단계 완료");
    await send({ ...GUIDE_DIALOG, modalKicker: "" }, fakeFrame(GUIDE_DIALOG));
    assert.equal(await page.locator("#guide-text").isVisible(), true);

    // Without a frame: the texts still show, with no toast colour, no dialog heading, no
    // answer buttons and no medicine list's button.
    await send({ ...QUESTION, toastText: "맞았습니다." }, null);
    assert.equal(await page.locator("#toast .toast-text").textContent(), "맞았습니다.");
    assert.doesNotMatch(await page.locator("#toast .toast-text").getAttribute("class"), /\b(good|bad)\b/);
    assert.equal(await page.locator(".option").count(), 0);
    await send(STUDY_SCREEN, undefined);
    assert.equal(await page.locator("#study-next").isVisible(), false);
    await send(LEVEL_DIALOG, "level_complete");
    assert.equal(await page.locator("#dialog-title").textContent(), "단계를 마쳤습니다");
    assert.equal(await page.locator("#dialog-kicker").isVisible(), false);
    assert.equal(await page.locator("#guide-text").isVisible(), false);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("the screen fits every viewport whole and centred, and the metrics follow it", async () => {
  const cases = [
    ["desktop", DESKTOP, { left: 0, top: 0, width: 1280, height: 800 }],
    ["tablet portrait", TABLET_PORTRAIT, { left: 0, top: 272, width: 768, height: 480 }],
    ["tablet landscape", TABLET_LANDSCAPE, { left: 0, top: 64, width: 1024, height: 640 }],
  ];
  // A phone held upright gets the page's own stacked layout instead (readable.test.mjs).
  for (const [name, options, expected] of cases) {
    const { page, errors, close } = await openPage(options);
    try {
      await setState(page, QUESTION);
      const result = await page.evaluate(() => {
        const canvas = document.getElementById("canvas");
        const rect = canvas.getBoundingClientRect();
        const layer = document.getElementById("layer").getBoundingClientRect();
        return {
          pixels: [canvas.width, canvas.height],
          rect: { left: rect.left, top: rect.top, width: rect.width, height: rect.height },
          layer: { left: layer.left, top: layer.top, width: layer.width, height: layer.height },
          metrics: { ...window.__nobraCanvasMetrics },
          scrollable: document.scrollingElement.scrollHeight > innerHeight,
        };
      });
      assert.deepEqual(result.pixels, [1440, 900], name);
      for (const key of Object.keys(expected)) {
        assert.ok(Math.abs(result.rect[key] - expected[key]) < 0.5, `${name} canvas ${key}`);
        assert.ok(Math.abs(result.layer[key] - expected[key]) < 0.5, `${name} layer ${key}`);
        assert.ok(Math.abs(result.metrics[key] - expected[key]) < 0.5, `${name} metrics ${key}`);
      }
      assert.equal(result.metrics.viewportWidth, options.viewport.width, name);
      assert.equal(result.metrics.viewportHeight, options.viewport.height, name);
      assert.equal(result.scrollable, false, `${name}: the page scrolls`);

      // The game's own handlers on the canvas already see the press's position.
      await page.evaluate(() => {
        window.__seen = [];
        const canvas = document.getElementById("canvas");
        for (const type of ["pointerdown", "touchstart", "mousedown"]) {
          canvas.addEventListener(type, () => {
            const { clientX, clientY } = window.__nobraCanvasMetrics;
            window.__seen.push([type, clientX, clientY]);
          });
        }
      });
      const x = Math.round(expected.left + expected.width * 0.3);
      const y = Math.round(expected.top + expected.height * 0.7);
      if (options.hasTouch) {
        await page.touchscreen.tap(x, y);
      } else {
        await page.mouse.click(x, y);
      }
      const seen = await page.evaluate(() => window.__seen);
      assert.ok(seen.length > 0, `${name}: no press reached the canvas`);
      for (const [type, clientX, clientY] of seen) {
        assert.deepEqual([clientX, clientY], [x, y], `${name}: ${type}`);
      }
      assert.deepEqual(errors, [], name);
    } finally {
      await close();
    }
  }
});

test("menu: one big start, presses kept off the canvas, records offered as a file", async () => {
  const { page, errors, close } = await openPage(PHONE_PORTRAIT);
  try {
    await setState(page, MENU);
    assert.equal(await page.locator("#menu-title").textContent(), "벼리솜");
    assert.equal(await page.locator("#guide-button").textContent(), "게임 안내");
    assert.ok(await page.locator("#start-button").isVisible());
    assert.equal(await page.locator("#continue-button").isVisible(), false, "nothing finished yet");
    assert.equal(await page.evaluate(() => document.activeElement.id), "start-button");
    const middle = await page.evaluate(() => document.elementFromPoint(innerWidth / 2, innerHeight / 2).id);
    assert.notEqual(middle, "canvas");

    await page.locator("#start-button").tap();
    await page.locator("#start-button").tap();
    assert.deepEqual(await takeActions(page), ["start"], "a double tap starts once");
    await page.locator("#menu-subtitle").tap();
    assert.deepEqual(await takeActions(page), ["start"], "a press on the menu starts");

    await page.locator("#guide-button").tap();
    assert.deepEqual(await takeActions(page), ["guide"], "the guide button opens the guide only");
    await page.locator("#download-button").tap();
    // The records are read from the browser's storage, so the message comes a moment later.
    await page.locator("#records-message", { hasText: "아직 저장된 기록이 없어요" }).waitFor();
    assert.deepEqual(await takeActions(page), [], "the records start nothing");

    // Each file as its records were kept, byte for byte: no mark added to the session file,
    // the answer file's own mark kept.
    const files = [
      ["#download-button", SESSION_FILE, "game,status,started_at\r\n",
       ["vantel_55_medication_prospective,stopped,2024-01-01T10:00:00\r\n"],
       "게임 기록 1건을 내려받았어요."],
      ["#download-answers-button", ANSWER_FILE, "\ufeffsession_started_at,level,medicine\r\n",
       ["2024-01-01T10:00:00,1,혈압약\r\n", "2024-01-01T10:00:00,1,\"약, 가\"\r\n"],
       "문항별 기록 2건을 내려받았어요."],
    ];
    for (const [button, file, header, rows, message] of files) {
      await page.evaluate(
        ([name, head, texts]) =>
          Promise.all(
            texts.map((text, i) => window.ByeorisomRecords.append(name, head, text, name + i)),
          ),
        [file, header, rows],
      );
      const [download] = await Promise.all([
        page.waitForEvent("download"),
        page.locator(button).tap(),
      ]);
      assert.equal(download.suggestedFilename(), file);
      assert.deepEqual(
        await readFile(await download.path()),
        Buffer.from(header + rows.join(""), "utf8"),
      );
      assert.equal(await page.locator("#records-message").textContent(), message);
    }

    // Leaving the menu hides it and its message.
    await setState(page, QUESTION);
    assert.equal(await page.locator("#menu").isVisible(), false);
    assert.equal(await page.locator("#records-message").textContent(), "");
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("dialogs: real dialogs, keyboard on the main button and kept inside, words sent", async () => {
  const { page, errors, close } = await openPage(DESKTOP);
  try {
    await setState(page, LEVEL_DIALOG);
    const dialog = page.locator("[role=dialog][aria-modal=true]");
    assert.ok(await dialog.isVisible());
    assert.equal(await page.locator("#dialog-title").textContent(), "단계를 마쳤습니다");
    assert.deepEqual(await page.locator("#dialog-lines li").allTextContents(), [
      "이번 단계 점수 5 / 5",
    ]);
    assert.equal(await page.locator("#guide-text").isVisible(), false);
    const focused = () => page.evaluate(() => document.activeElement.textContent.trim());
    assert.equal(await focused(), "다음 단계");
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "메인으로");
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "다음 단계", "Tab left the dialog");
    await page.keyboard.press("Shift+Tab");
    assert.equal(await focused(), "메인으로");
    assert.equal(await page.evaluate(() => document.elementFromPoint(60, 60).id), "backdrop");

    await page.keyboard.press("Enter");
    await page.locator("#dialog-primary").click();
    assert.deepEqual(await takeActions(page), ["menu", "next"]);
    await page.keyboard.press("Escape");
    assert.deepEqual(await takeActions(page), [], "Esc does not leave a level half done");

    await setState(page, GUIDE_DIALOG);
    assert.equal(await focused(), "메인으로");
    assert.equal(await page.locator("#dialog-secondary").isVisible(), false);
    const guide = await page.$$eval("#guide-text .guide-line", (lines) =>
      lines.map((line) => line.textContent).join("\n") + "\n",
    );
    assert.equal(guide, guideTextFromGame());
    await page.keyboard.press("Escape");
    assert.deepEqual(await takeActions(page), ["menu"]);

    // When the dialog goes, the keyboard goes back to the game.
    await setState(page, QUESTION);
    assert.equal(await dialog.isVisible(), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), "canvas");
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("large, high-contrast controls on phone and desktop", async () => {
  const states = [
    ["menu", MENU],
    ["question", { ...QUESTION, toastText: "규칙을 다시 떠올려 보세요." }],
    ["level dialog", LEVEL_DIALOG],
    ["guide", GUIDE_DIALOG],
  ];
  for (const options of [PHONE_PORTRAIT, DESKTOP]) {
    const { page, errors, close } = await openPage(options);
    try {
      for (const [name, state] of states) {
        await setState(page, state);
        const report = await page.evaluate(() => {
          const parse = (text) => {
            const m = text.match(/rgba?\(([^)]+)\)/);
            const [r, g, b, a = 1] = m[1].split(",").map(Number);
            return { rgb: [r, g, b], a };
          };
          const luminance = ([r, g, b]) => {
            const c = [r, g, b].map((v) => v / 255)
              .map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
            return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
          };
          const background = (element) => {
            for (let e = element; e; e = e.parentElement) {
              const color = parse(getComputedStyle(e).backgroundColor);
              if (color.a > 0) return color.rgb;
            }
            return [255, 255, 255];
          };
          const visible = (e) => e.getClientRects().length > 0 &&
            getComputedStyle(e).visibility !== "hidden";
          const problems = [];
          for (const element of document.body.querySelectorAll("*")) {
            const ownText = [...element.childNodes]
              .some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim());
            if (!ownText || !visible(element)) continue;
            const fg = luminance(parse(getComputedStyle(element).color).rgb);
            const bg = luminance(background(element));
            const ratio = (Math.max(fg, bg) + 0.05) / (Math.min(fg, bg) + 0.05);
            if (ratio < 4.5) problems.push(`${element.id || element.className}: ${ratio.toFixed(2)}`);
          }
          for (const button of document.querySelectorAll("button")) {
            // An answer's button is for screen readers; its presses go to the game's canvas.
            if (!visible(button) || getComputedStyle(button).pointerEvents === "none") continue;
            const height = button.getBoundingClientRect().height;
            if (height < 48) problems.push(`${button.id} is ${height}px high`);
            if (getComputedStyle(button).touchAction !== "manipulation") {
              problems.push(`${button.id} lets a double tap zoom`);
            }
          }
          return problems;
        });
        assert.deepEqual(report, [], `${options.viewport.width}px ${name}`);
      }
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  }
});

test("without the game file the page says so in Korean", async () => {
  const { page, close } = await openBrowser(DESKTOP);
  try {
    await page.route("**/byeorisom.js", (route) => route.fulfill({ status: 404, body: "" }));
    await page.goto(server.url);
    const notice = page.locator("#notice[role=alert]");
    await notice.waitFor({ state: "visible" });
    assert.match(await notice.textContent(), /게임 파일을 불러오지 못했어요/);
    assert.equal(await page.locator("#loading").isVisible(), false);
  } finally {
    await close();
  }
});

const STUDY = payload({
  hudVisible: true,
  leftLines: ["단계 1"],
  rightLines: ["1 / 1"],
  centerLine: "복약 규칙을 외워 두세요.",
  contentBlocks: [
    { x: 160, y: 170, w: 1120, h: 80, text: "오늘 챙길 약입니다", fontSize: 49 },
    { x: 160, y: 300, w: 1120, h: 80, text: "혈압약 - 아침 식후", fontSize: 49 },
    { x: 160, y: 400, w: 1120, h: 80, text: "위장약 - 저녁 식전", fontSize: 49 },
  ],
});
const GAME_DIALOG = payload({
  modalVisible: true,
  blockPointer: true,
  modalKicker: "COMPLETE",
  modalTitle: "모든 단계를 마쳤습니다",
  modalBody: "메인으로 돌아가면 다시 처음부터 시작할 수 있습니다.",
  modalLines: ["전체 점수 100 / 100"],
  primaryAction: "menu",
  primaryLabel: "메인으로",
});
const TABLET = { viewport: { width: 1280, height: 800 }, hasTouch: true, isMobile: true };

// Listeners of the game's kind on the canvas, counting the presses that reach it.
const countCanvasPresses = (page) =>
  page.evaluate(() => {
    window.__canvasPresses = 0;
    for (const type of ["pointerdown", "mousedown", "touchstart", "click"]) {
      document.getElementById("canvas").addEventListener(type, () => window.__canvasPresses++);
    }
  });
const canvasPresses = (page) => page.evaluate(() => window.__canvasPresses);

// The page's pixel position of a point of the game's 1440 x 900 screen.
async function screenPoint(page, x, y) {
  const box = await page.locator("#canvas").boundingBox();
  return [box.x + (x / 1440) * box.width, box.y + (y / 900) * box.height];
}

test("double tap: the second tap of a page button or on a new medicine list stays off the game", async () => {
  const { page, errors, close } = await openPage(TABLET);
  try {
    await countCanvasPresses(page);
    const [x, y] = await screenPoint(page, 720, 450);
    for (const gap of [80, 250, 400]) {
      // The menu's start: the game answers with the study screen, then the second tap.
      await setState(page, MENU);
      await page.locator("#start-button").tap();
      await setState(page, STUDY);
      await page.waitForTimeout(gap);
      await page.touchscreen.tap(x, y);
      assert.equal(await canvasPresses(page), 0, `start, second tap after ${gap} ms`);
      assert.deepEqual(await takeActions(page), ["start"]);
      // A level summary's 다음 단계.
      await setState(page, LEVEL_DIALOG);
      await page.locator("#dialog-primary").tap();
      await setState(page, { ...STUDY, leftLines: ["단계 2"] });
      await page.waitForTimeout(gap);
      await page.mouse.click(x, y);
      assert.equal(await canvasPresses(page), 0, `next, second press after ${gap} ms`);
      assert.deepEqual(await takeActions(page), ["next"]);
      await pastTheDoubleTapGuard(page);
    }
    // A later tap is the player's: the game sees it.
    await page.touchscreen.tap(x, y);
    assert.ok((await canvasPresses(page)) > 0, "a tap after the guard");
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("answers: buttons named by their text, chosen by a click or a tap, marked while the toast shows", async () => {
  for (const options of [TABLET, { ...PHONE_PORTRAIT, viewport: { width: 768, height: 1024 } }]) {
    const { page, errors, close } = await openPage(options);
    const name = `${options.viewport.width}px`;
    try {
      await setState(page, QUESTION);
      const snapshot = await page.locator("#blocks").ariaSnapshot();
      for (const text of ["아침", "낮", "저녁"]) {
        assert.equal(await page.getByRole("button", { name: text, exact: true }).count(), 1, text);
        assert.match(snapshot, new RegExp(`- button "${text}"`), name);
      }
      assert.match(await page.locator("#announce").textContent(), /혈압약은 언제 드시나요\?/);

      // A screen reader's activation is a plain click on the button.
      await page.getByRole("button", { name: "저녁", exact: true }).evaluate((b) => b.click());
      assert.deepEqual(await takeActions(page), ["choose:2"], name);
      await setState(page, { ...QUESTION, toastText: "맞았습니다." });
      assert.deepEqual(await page.$$eval(".option.chosen", (e) => e.map((b) => b.textContent)), ["저녁"]);
      await setState(page, QUESTION);
      assert.equal(await page.locator(".option.chosen").count(), 0, `${name}: mark after the toast`);

      // A tap on the canvas over 낮 (the game's option at 732, 436, 548 x 126), once the
      // guard after the page's last word is over.
      await pastTheDoubleTapGuard(page);
      const [x, y] = await screenPoint(page, 732 + 400, 436 + 100);
      await page.touchscreen.tap(x, y);
      await setState(page, { ...QUESTION, toastText: "규칙을 다시 떠올려 보세요." });
      const mark = await page.evaluate(() => {
        const chosen = [...document.querySelectorAll(".option.chosen")];
        const scale = document.getElementById("canvas").getBoundingClientRect().width / 1440;
        const style = chosen[0] && getComputedStyle(chosen[0]);
        return {
          texts: chosen.map((b) => b.textContent),
          width: style && parseFloat(style.outlineWidth) * scale,
          reach: style && (parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset)) * scale,
          drawn: style && style.outlineStyle,
        };
      });
      assert.deepEqual(mark.texts, ["낮"], name);
      assert.equal(mark.drawn, "solid");
      assert.ok(mark.width >= 3, `${name}: outline ${mark.width} px`);
      assert.ok(mark.reach <= 14, `${name}: outline reaches ${mark.reach} px out`);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  }
});

test("dialog headings are Korean; the game's label stays out of sight", async () => {
  const { page, errors, close } = await openPage(DESKTOP);
  try {
    for (const [state, heading] of [
      [LEVEL_DIALOG, "단계 완료"],
      [GAME_DIALOG, "모두 완료"],
      [GUIDE_DIALOG, "게임 안내"],
      [{ ...LEVEL_DIALOG, modalKicker: "SOMETHING NEW" }, ""],
    ]) {
      await setState(page, state);
      assert.equal(await page.locator("#dialog-kicker").textContent(), heading);
      const shown = await page.locator("#dialog-kicker, #dialog-title").allInnerTexts();
      assert.doesNotMatch(shown.join(" "), /[A-Za-z]/, `${state.modalKicker}: ${shown}`);
    }
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("stopping a level: 그만하기 asks first; 계속하기 goes back to the game", async () => {
  const { page, errors, close } = await openPage(TABLET);
  try {
    await setState(page, MENU);
    assert.equal(await page.locator("#stop-button").isVisible(), false);
    for (const state of [STUDY, QUESTION]) {
      await setState(page, state);
      const stop = page.locator("#stop-button");
      assert.ok(await stop.isVisible());
      // In the top bar, clear of its texts.
      const [button, score, hud] = await Promise.all(
        [stop, page.locator("#hud-right"), page.locator("#hud")].map((l) => l.boundingBox()),
      );
      assert.ok(button.y >= hud.y - 1 && button.y + button.height <= hud.y + hud.height + 1);
      assert.ok(score.x + score.width <= button.x, "the score makes way for the button");

      await stop.tap();
      const confirm = page.locator("[role=alertdialog]");
      assert.ok(await confirm.isVisible());
      assert.equal(await page.locator("#confirm-title").textContent(), "그만하시겠어요?");
      // The filled button, first and focused, keeps the game; 그만하기 is the plain one.
      assert.deepEqual(
        await page.evaluate(() => ({
          order: [...document.querySelectorAll("#confirm button")].map((b) => b.textContent),
          primary: document.querySelector("#confirm .button.primary").textContent,
          plain: document.querySelector("#confirm .button.secondary").textContent,
          focused: document.activeElement.textContent,
        })),
        { order: ["계속하기", "그만하기"], primary: "계속하기", plain: "그만하기", focused: "계속하기" },
      );
      await page.locator("#confirm-cancel").tap();
      assert.equal(await confirm.isVisible(), false);
      assert.equal(await page.evaluate(() => document.activeElement.id), "canvas");
      assert.deepEqual(await takeActions(page), [], "계속하기 sends nothing");

      await stop.tap();
      await page.locator("#confirm-stop").tap();
      assert.deepEqual(await takeActions(page), ["stop"]);
      assert.equal(await confirm.isVisible(), false);
    }
    // By keyboard: Esc is 계속하기, and the game leaving play closes the question.
    await page.locator("#stop-button").click();
    await page.keyboard.press("Escape");
    assert.equal(await page.locator("#confirm").isVisible(), false);
    await page.locator("#stop-button").click();
    await setState(page, LEVEL_DIALOG);
    assert.equal(await page.locator("#confirm").isVisible(), false);
    assert.deepEqual(await takeActions(page), []);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("keyboard: Tab reaches every menu button with a visible ring, I opens the guide", async () => {
  const { page, errors, close } = await openPage({ viewport: { width: 1920, height: 1080 } });
  try {
    await page.evaluate(() => window.__nobraGameUi.levelFinished(4));
    await setState(page, MENU);
    const focused = () =>
      page.evaluate(() => {
        const element = document.activeElement;
        const style = getComputedStyle(element);
        return {
          id: element.id,
          ring: style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 3,
        };
      });
    const reached = [await focused()];
    for (let i = 0; i < 9; i++) {
      await page.keyboard.press("Tab");
      reached.push(await focused());
    }
    assert.deepEqual(
      reached.map((r) => r.id),
      [
        "start-button",
        "continue-button",
        "text-large",
        "text-normal",
        "slow-button",
        "guide-button",
        "medicines-button",
        "download-button",
        "download-answers-button",
        "report-link",
      ],
    );
    for (const r of reached.slice(1)) {
      assert.ok(r.ring, `${r.id} shows no ring`);
    }
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Enter");
    await page.keyboard.press("i");
    await page.locator("#guide-button").focus();
    await page.keyboard.press("Enter");
    assert.deepEqual(await takeActions(page), ["guide"], "Enter on the records, I, Enter");
    await page.locator("#continue-button").focus();
    await page.keyboard.press("Enter");
    assert.deepEqual(await takeActions(page), ["continue:5"]);

    // In play the keyboard is the game's, on the canvas; Tab leads on to each answer in
    // screen order, then to 그만하기.
    await setState(page, QUESTION);
    assert.equal((await focused()).id, "canvas");
    const answers = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press("Tab");
      answers.push(await page.evaluate(() => document.activeElement.textContent));
      assert.ok((await focused()).ring, `answer ${i + 1} shows no ring`);
    }
    assert.deepEqual(answers, QUESTION.contentBlocks.slice(1).map((block) => block.text));
    await page.keyboard.press("Tab");
    assert.equal((await focused()).id, "stop-button");
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("continue: the highest level finished is kept across visits and offered from the next", async () => {
  const { page, errors, close } = await openPage(DESKTOP);
  try {
    const offered = async () => {
      await setState(page, QUESTION);
      await setState(page, MENU);
      const button = page.locator("#continue-button");
      return (await button.isVisible()) ? button.textContent() : null;
    };
    assert.equal(await offered(), null);
    for (const level of [1, 2, 1, 0, 21, "x", 2.5]) {
      await page.evaluate((l) => window.__nobraGameUi.levelFinished(l), level);
    }
    assert.equal(await offered(), "이어서 하기 (3단계부터)");
    await page.reload();
    await page.waitForFunction(() => window.__standInLoaded === true);
    assert.equal(await offered(), "이어서 하기 (3단계부터)");
    await page.locator("#continue-button").click();
    assert.deepEqual(await takeActions(page), ["continue:3"], "it starts nothing else");
    // After the last level there is nothing to go on to.
    await page.evaluate(() => window.__nobraGameUi.levelFinished(20));
    assert.equal(await offered(), null);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("a phone held sideways: the whole menu can be seen and every button reached", async () => {
  const { page, errors, close } = await openPage({
    ...PHONE_PORTRAIT,
    viewport: { width: 844, height: 390 },
  });
  try {
    await page.evaluate(() => window.__nobraGameUi.levelFinished(2));
    await setState(page, MENU);
    assert.ok((await page.locator("#menu-title").boundingBox()).y >= 0, "title above the edge");
    for (const id of ["start-button", "continue-button", "guide-button", "download-button", "report-link"]) {
      const element = page.locator(`#${id}`);
      await element.scrollIntoViewIfNeeded();
      const box = await element.boundingBox();
      assert.ok(box.y >= 0 && box.y + box.height <= 390, `${id} at ${box.y}`);
      assert.equal(
        await page.evaluate(([x, y]) => document.elementFromPoint(x, y).id, [
          box.x + box.width / 2,
          box.y + box.height / 2,
        ]),
        id,
      );
    }
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("setState: the same text does no work, a failing draw is retried, never thrown back", async () => {
  const { page, errors, close } = await openPage(DESKTOP);
  try {
    await setState(page, QUESTION);
    const mutations = await page.evaluate(async ([text, frame]) => {
      let count = 0;
      const observer = new MutationObserver((list) => (count += list.length));
      observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
      window.__nobraGameUi.setState(text, frame);
      // A drawing put off to a later frame would have come by the second frame.
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      observer.disconnect();
      return count;
    }, [JSON.stringify(QUESTION), fakeFrame(QUESTION)]);
    assert.equal(mutations, 0);

    // The menu is shown; then one drawing of the study screen fails half way.
    await setState(page, MENU);
    const result = await page.evaluate(([text, frame]) => {
      const center = document.getElementById("hud-center");
      Object.defineProperty(center, "textContent", {
        configurable: true,
        set() {
          throw new Error("drawing failed");
        },
      });
      let thrown = null;
      try {
        window.__nobraGameUi.setState(text, frame);
      } catch (error) {
        thrown = String(error);
      }
      const shown = {
        thrown,
        menu: !document.getElementById("menu").hidden,
        shield: !document.getElementById("shield").hidden,
      };
      delete center.textContent;
      return shown;
    }, [JSON.stringify(STUDY), fakeFrame(STUDY)]);
    assert.deepEqual(result, { thrown: null, menu: false, shield: false });
    // Retried on the next animation frame, with no new call from the game.
    await page.waitForFunction(
      () => document.getElementById("hud-center").textContent === "복약 규칙을 외워 두세요.",
    );
    assert.equal(await page.locator(".block").count(), 3);
    assert.match(await page.locator("#announce").textContent(), /혈압약 - 아침 식후/);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
