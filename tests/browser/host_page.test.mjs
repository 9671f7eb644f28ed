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

let server;
before(async () => {
  server = await startServer({ replacements: { "/byeorisom.js": STAND_IN_GAME } });
});
after(() => server.close());

async function openPage(options) {
  const browser = await openBrowser(options);
  await browser.page.goto(server.url);
  await browser.page.waitForFunction(() => window.__standInLoaded === true);
  return browser;
}

const setState = (page, state) =>
  page.evaluate((text) => window.__nobraGameUi.setState(text), JSON.stringify(state));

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
      const toast = page.locator("#toast[role=status] .toast-text");
      assert.equal(await toast.textContent(), text);
      assert.match(await toast.getAttribute("class"), new RegExp(`\\b${style}\\b`));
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

test("the screen fits every viewport whole and centred, and the metrics follow it", async () => {
  const cases = [
    ["desktop", DESKTOP, { left: 0, top: 0, width: 1280, height: 800 }],
    ["tablet portrait", TABLET_PORTRAIT, { left: 0, top: 272, width: 768, height: 480 }],
    ["tablet landscape", TABLET_LANDSCAPE, { left: 0, top: 64, width: 1024, height: 640 }],
    ["phone portrait", PHONE_PORTRAIT, { left: 0, top: 300.125, width: 390, height: 243.75 }],
  ];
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
    assert.equal(await page.locator("#menu-hint").textContent(), "I: 게임 안내");
    assert.ok(await page.locator("#start-button").isVisible());
    assert.equal(await page.evaluate(() => document.activeElement.id), "canvas");
    const middle = await page.evaluate(() => document.elementFromPoint(innerWidth / 2, innerHeight / 2).id);
    assert.notEqual(middle, "canvas");

    await page.locator("#start-button").tap();
    await page.locator("#start-button").tap();
    assert.deepEqual(await takeActions(page), ["start"], "a double tap starts once");
    await page.locator("#menu-subtitle").tap();
    assert.deepEqual(await takeActions(page), ["start"], "a press on the menu starts");

    await page.locator("#menu-hint").tap();
    await page.locator("#download-button").tap();
    // The records are read from the browser's storage, so the message comes a moment later.
    await page.locator("#records-message", { hasText: "아직 저장된 기록이 없습니다" }).waitFor();
    assert.deepEqual(await takeActions(page), [], "the guide hint and the records start nothing");

    // Each file as its records were kept, byte for byte: no mark added to the session file,
    // the answer file's own mark kept.
    const files = [
      ["#download-button", SESSION_FILE, "game,status,started_at\r\n",
       ["vantel_55_medication_prospective,stopped,2024-01-01T10:00:00\r\n"],
       "기록 1건을 내려받았습니다."],
      ["#download-answers-button", ANSWER_FILE, "\ufeffsession_started_at,level,medicine\r\n",
       ["2024-01-01T10:00:00,1,혈압약\r\n", "2024-01-01T10:00:00,1,\"약, 가\"\r\n"],
       "문항별 기록 2건을 내려받았습니다."],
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
            if (!visible(button)) continue;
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
    assert.match(await notice.textContent(), /게임 파일을 불러오지 못했습니다/);
    assert.equal(await page.locator("#loading").isVisible(), false);
  } finally {
    await close();
  }
});
