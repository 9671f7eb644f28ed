// The caregiver's report page (web/report.html): a session file that is picked, dropped or
// kept in this browser becomes a table, two charts and totals; files it cannot use give a
// Korean message instead; it stays readable on a tablet and on A4 paper and sends nothing.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { startServer, WEB_ROOT } from "./support/server.mjs";
import { openBrowser, DESKTOP, TABLET_PORTRAIT } from "./support/browser.mjs";

const FIXTURES = path.join(path.dirname(fileURLToPath(import.meta.url)), "fixtures");
const fixture = (name) => path.join(FIXTURES, name);
// Set to a folder to keep screenshots and a PDF of the report.
const SCREENSHOTS = process.env.BYEORISOM_SCREENSHOTS || "";
// A clock far from UTC: a date read or keyed as UTC anywhere lands on the wrong day or week.
const SEOUL = { timezoneId: "Asia/Seoul" };
// The only requests the report may make: its own files.
const PAGE_FILES = ["/report.html", "/report.js", "/report.css", "/favicon.svg"];
const SESSION_FILE = "/sessions/session_logs/vantel_55_medication_prospective_sessions.csv";

const MESSAGES = {
  empty: "파일이 비어 있습니다. 게임을 한 번 이상 한 뒤의 기록 파일을 골라 주세요.",
  noSessions: "이 파일에는 아직 게임 기록이 없습니다. 게임을 한 번 하고 나면 기록이 생깁니다.",
  unknownHeader:
    "벼리솜 기록 파일이 아닌 것 같습니다. 이름이 vantel_55_medication_prospective_sessions.csv 인 파일을 골라 주세요.",
  noReadableRows: "읽을 수 있는 게임 기록이 없습니다.",
  storedNone:
    "이 브라우저에 저장된 기록이 없습니다. 이 브라우저에서 게임을 한 번 하고 나면 기록이 생깁니다.",
  skipped: (count) => `형식이 맞지 않는 줄 ${count}개는 건너뛰었습니다.`,
};

// The table of sessions_few.csv: number, date and time, minutes, result, right, wrong, accuracy.
const FEW_ROWS = [
  ["1", "2025년 3월 3일 (월) 오전 10:00", "26분", "끝까지 마침", "80", "20", "80%"],
  ["2", "2025년 3월 5일 (수) 오후 2:10", "1분 미만", "중간에 멈춤", "0", "0", "—"],
  ["3", "2025년 3월 9일 (일) 오후 9:30", "12분", "중간에 멈춤", "20", "10", "67%"],
  ["4", "2025년 3월 10일 (월) 오전 12:05", "30분", "끝까지 마침", "90", "10", "90%"],
  ["5", "2025년 3월 24일 (월) 오전 9:05", "27분", "끝까지 마침", "81", "19", "81%"],
];

let server;
before(async () => {
  server = await startServer();
});
after(() => server && server.close());

// Opens the report; `requests` collects every URL the page asks for.
async function openReport(options = DESKTOP, url = server.url + "report.html") {
  const browser = await openBrowser({ ...options, ...SEOUL });
  browser.requests = [];
  browser.page.on("request", (request) => browser.requests.push(request.url()));
  await browser.page.goto(url);
  return browser;
}

// What the page shows: the message or the report with its table, charts and totals.
function shown(page) {
  return page.evaluate(() => {
    const byId = (id) => document.getElementById(id);
    const texts = (selector) =>
      [...document.querySelectorAll(selector)].map((element) => element.textContent);
    return {
      report: !byId("report").hidden,
      message: byId("message").hidden ? "" : byId("message-title").textContent,
      detail: byId("message-detail").hidden ? "" : byId("message-detail").textContent,
      source: byId("source").textContent,
      period: byId("period").textContent,
      skipped: byId("skipped-note").hidden ? "" : byId("skipped-note").textContent,
      rows: [...document.querySelectorAll("#sessions tbody tr")].map((row) =>
        [...row.cells].map((cell) => cell.textContent),
      ),
      totals: Object.fromEntries(
        [...document.querySelectorAll("[data-total]")].map((box) => [
          box.dataset.total,
          [
            box.querySelector(".total-value").textContent,
            ...[...box.querySelectorAll(".total-detail > span")].map((line) => line.textContent),
          ],
        ]),
      ),
      points: [...document.querySelectorAll("#accuracy-chart circle.point")].map((point) => ({
        session: Number(point.dataset.session),
        date: point.dataset.date,
        value: Number(point.dataset.value),
        x: Number(point.getAttribute("cx")),
        y: Number(point.getAttribute("cy")),
      })),
      bars: [...document.querySelectorAll("#weekly-chart rect.bar")].map((bar) => ({
        week: bar.dataset.week,
        value: Number(bar.dataset.value),
        height: Number(bar.getAttribute("height")),
      })),
      chartTexts: texts(".chart-svg text"),
    };
  });
}

const waitForRows = (page, count) =>
  page.waitForFunction(
    (n) =>
      !document.getElementById("report").hidden &&
      document.querySelectorAll("#sessions tbody tr").length === n,
    count,
  );

const waitForMessage = (page, title) =>
  page.waitForFunction(
    (text) =>
      !document.getElementById("message").hidden &&
      document.getElementById("message-title").textContent === text,
    title,
  );

async function screenshot(page, name) {
  if (SCREENSHOTS) {
    await page.screenshot({ path: path.join(SCREENSHOTS, `${name}.png`), fullPage: true });
  }
}

// Every request went to the test server, for one of the page's own files.
function assertOnlyPageFiles(requests) {
  const paths = requests.map((url) => {
    assert.ok(url.startsWith(server.url), `request outside the page: ${url}`);
    return new URL(url).pathname;
  });
  assert.ok(paths.includes("/report.js"), `requests seen: ${paths}`);
  for (const asked of paths) {
    assert.ok(PAGE_FILES.includes(asked), `request for ${asked}`);
  }
}

test("a few sessions: table rows, accuracy points, weekly minutes and totals; nothing sent", async () => {
  const { page, errors, requests, close } = await openReport();
  try {
    await page.setInputFiles("#file-input", fixture("sessions_few.csv"));
    await waitForRows(page, FEW_ROWS.length);
    const report = await shown(page);
    assert.deepEqual(report.rows, FEW_ROWS);
    assert.equal(report.message, "");
    assert.equal(report.skipped, "");
    assert.equal(report.source, "읽은 파일: sessions_few.csv");
    assert.equal(report.period, "기간: 2025년 3월 3일 ~ 2025년 3월 24일");
    assert.deepEqual(report.totals, {
      sessions: ["5회", "끝까지 마침 3회", "중간에 멈춤 2회"],
      minutes: ["95분", "1시간 35분"],
      answers: ["330개", "맞음 271", "틀림 59"],
      accuracy: ["82%", "맞힌 답의 비율"],
    });

    // The session without answers has no point; the others are in the order played, higher
    // accuracy higher up.
    assert.deepEqual(
      report.points.map(({ session, date, value }) => ({ session, date, value })),
      [
        { session: 1, date: "2025-03-03", value: 80 },
        { session: 3, date: "2025-03-09", value: 67 },
        { session: 4, date: "2025-03-10", value: 90 },
        { session: 5, date: "2025-03-24", value: 81 },
      ],
    );
    report.points.forEach((point, i) => {
      const next = report.points[i + 1];
      if (next) {
        assert.ok(next.x > point.x, `point ${i + 1} is not right of point ${i}`);
      }
      for (const other of report.points) {
        if (other.value > point.value) {
          assert.ok(other.y < point.y, `${other.value}% drawn below ${point.value}%`);
        }
      }
    });

    // Weeks start on Monday: Sunday evening belongs to the week before, Monday just after
    // midnight to the new one; the week without play is an empty bar.
    assert.deepEqual(
      report.bars.map(({ week, value }) => ({ week, value })),
      [
        { week: "2025-03-03", value: 38 },
        { week: "2025-03-10", value: 30 },
        { week: "2025-03-17", value: 0 },
        { week: "2025-03-24", value: 27 },
      ],
    );
    const scale = report.bars[0].height / report.bars[0].value;
    for (const bar of report.bars) {
      assert.ok(Math.abs(bar.height - bar.value * scale) < 0.01, `bar ${bar.week}: ${bar.height}`);
    }
    for (const label of [
      "정답률 (%)",
      "날짜 (하신 순서대로)",
      "분",
      "주 (월요일 날짜)",
      "3/3",
      "2025년",
    ]) {
      assert.ok(report.chartTexts.includes(label), `chart label ${label} in ${report.chartTexts}`);
    }

    await screenshot(page, "report-desktop");
    assertOnlyPageFiles(requests);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("a dropped file with a BOM, quoted commas, quotes and line breaks, mixed line ends", async () => {
  const bytes = await readFile(fixture("csv_forms.csv"));
  const text = bytes.toString("utf8");
  // The fixture must keep its bytes (a checkout that rewrites line ends would spoil it).
  assert.ok(text.startsWith("\ufeff") && /[^\r]\n/.test(text) && text.includes("\r\n"));
  assert.ok(!text.endsWith("\n"));

  const { page, errors, close } = await openReport();
  try {
    await page.evaluate(
      (data) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(data)], "기록.csv", { type: "text/csv" }));
        const zone = document.getElementById("drop-zone");
        zone.dispatchEvent(
          new DragEvent("dragenter", { bubbles: true, cancelable: true, dataTransfer: transfer }),
        );
        zone.dispatchEvent(
          new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: transfer }),
        );
      },
      [...bytes],
    );
    await waitForRows(page, 3);
    const report = await shown(page);
    assert.deepEqual(report.rows, [
      ["1", "2025년 4월 1일 (화) 오전 8:00", "30분", "끝까지 마침", "95", "5", "95%"],
      ["2", "2025년 4월 2일 (수) 오후 7:15", "10분", "중간에 멈춤", "7", "3", "70%"],
      ["3", "2025년 4월 3일 (목) 오전 7:45", "5분", "중간에 멈춤", "4", "6", "40%"],
    ]);
    assert.equal(report.skipped, "");
    assert.equal(report.source, "읽은 파일: 기록.csv");
    assert.equal(await page.locator("#drop-zone.dragging").count(), 0);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("files the report cannot use: a Korean message in place of the report", async () => {
  const csv = (text) => ({ name: "기록.csv", mimeType: "text/csv", buffer: Buffer.from(text) });
  const header =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions," +
    "wrong_actions,hints_used,restarts,score\r\n";
  const cases = [
    [
      "another program's CSV",
      fixture("unknown_header.csv"),
      MESSAGES.unknownHeader,
      "파일 첫 줄에 꼭 있어야 할 항목이 없습니다: status, started_at, duration_seconds, correct_actions, wrong_actions",
    ],
    [
      "a header without the answer columns",
      csv("game,status,started_at,duration_seconds\r\nx,completed,2025-03-03T10:00:00,60\r\n"),
      MESSAGES.unknownHeader,
      "파일 첫 줄에 꼭 있어야 할 항목이 없습니다: correct_actions, wrong_actions",
    ],
    ["a picture", path.join(WEB_ROOT, "favicon.svg"), MESSAGES.unknownHeader, null],
    ["an empty file", csv(""), MESSAGES.empty, ""],
    ["only line ends", csv("\r\n\n\r\n"), MESSAGES.empty, ""],
    ["only the header", csv(header), MESSAGES.noSessions, ""],
    [
      "no row readable",
      csv(header + "x,completed\r\n"),
      MESSAGES.noReadableRows,
      MESSAGES.skipped(1),
    ],
  ];
  const { page, errors, close } = await openReport();
  try {
    for (const [name, file, title, detail] of cases) {
      // A good report first: the message must take its place, not stand beside it.
      await page.setInputFiles("#file-input", fixture("sessions_few.csv"));
      await waitForRows(page, FEW_ROWS.length);
      await page.setInputFiles("#file-input", file);
      await waitForMessage(page, title);
      const result = await shown(page);
      if (detail !== null) {
        assert.equal(result.detail, detail, name);
      }
      assert.equal(result.report, false, `${name}: report still shown`);
      assert.equal(await page.locator("#sessions").isVisible(), false, name);
      assert.ok(await page.locator("#message").isVisible(), `${name}: message not visible`);
    }
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("opened straight from the disk: bad rows are skipped and counted, good ones shown", async () => {
  const url = pathToFileURL(path.join(WEB_ROOT, "report.html")).href;
  const { page, errors, close } = await openReport(DESKTOP, url);
  try {
    // Without the browser build around it there are no stored records and no game to go to.
    assert.equal(await page.locator("#stored-button").isVisible(), false);
    assert.equal(await page.locator("#game-link").isVisible(), false);
    await page.setInputFiles("#file-input", fixture("bad_rows.csv"));
    await waitForRows(page, 2);
    const report = await shown(page);
    assert.deepEqual(report.rows, [
      ["1", "2025년 5월 5일 (월) 오전 9:00", "20분", "끝까지 마침", "60", "40", "60%"],
      ["2", "2025년 5월 11일 (일) 오전 9:00", "10분", "중간에 멈춤", "3", "1", "75%"],
    ]);
    assert.equal(report.skipped, MESSAGES.skipped(7));
    assert.ok(await page.locator("#skipped-note").isVisible());
    assert.deepEqual(report.totals.sessions, ["2회", "끝까지 마침 1회", "중간에 멈춤 1회"]);
    assert.deepEqual(report.totals.minutes, ["30분"]);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

// Stores a session file the way the browser build's file system keeps it: the bytes as a
// view (`arrayType`) into a larger buffer, as a slice of the file system's memory would be.
function storeLikeTheGame(page, bytes, key, arrayType = "Int8Array") {
  return page.evaluate(
    ([data, entryKey, type]) =>
      new Promise((resolve, reject) => {
        const buffer = new ArrayBuffer(data.length + 16);
        new Uint8Array(buffer).fill("X".charCodeAt(0));
        new Uint8Array(buffer, 8, data.length).set(data);
        const contents = new window[type](buffer, 8, data.length);
        const request = indexedDB.open("/sessions", 21);
        request.onupgradeneeded = () => {
          const store = request.result.createObjectStore("FILE_DATA");
          store.createIndex("timestamp", "timestamp", { unique: false });
        };
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const database = request.result;
          const transaction = database.transaction("FILE_DATA", "readwrite");
          transaction
            .objectStore("FILE_DATA")
            .put({ timestamp: new Date(), mode: 33206, contents }, entryKey);
          transaction.oncomplete = () => {
            database.close();
            resolve();
          };
          transaction.onerror = () => reject(transaction.error);
        };
      }),
    [[...bytes], key, arrayType],
  );
}

const databaseNames = (page) =>
  page.evaluate(async () => (await indexedDB.databases()).map((database) => database.name));

test("records kept in this browser: none yet, then the game's file", async () => {
  const { page, errors, requests, close } = await openReport();
  try {
    const button = page.locator("#stored-button", { hasText: "이 브라우저에 저장된 기록 보기" });
    await button.click();
    await waitForMessage(page, MESSAGES.storedNone);
    // Looking must not create the game's database with a layout of its own.
    assert.deepEqual(await databaseNames(page), []);

    const bytes = await readFile(fixture("sessions_few.csv"));
    await storeLikeTheGame(page, bytes, "/sessions/session_logs/another_game_sessions.csv");
    await button.click();
    await waitForMessage(page, MESSAGES.storedNone);

    // The bytes as a Uint8Array, then as the Int8Array that the game's build really stores.
    await storeLikeTheGame(
      page,
      await readFile(fixture("csv_forms.csv")),
      SESSION_FILE,
      "Uint8Array",
    );
    await button.click();
    await waitForRows(page, 3);
    await storeLikeTheGame(page, bytes, SESSION_FILE, "Int8Array");
    await button.click();
    await waitForRows(page, FEW_ROWS.length);
    const report = await shown(page);
    assert.deepEqual(report.rows, FEW_ROWS);
    assert.equal(report.source, "이 브라우저에 저장된 기록");
    assert.equal(report.message, "");
    assertOnlyPageFiles(requests);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

const GAME_BUILT = ["byeorisom.js", "byeorisom.wasm"].every((file) =>
  existsSync(path.join(WEB_ROOT, file)),
);

test(
  "a session the real game stored in this browser shows in the report",
  { skip: GAME_BUILT ? false : "web/byeorisom.js is not built (scripts/build_web.sh)" },
  async () => {
    const { page, errors, close } = await openReport(DESKTOP, server.url);
    try {
      await page.locator("#menu").waitFor({ state: "visible" });
      await page.locator("#start-button").click();
      await page.waitForFunction(
        () => document.getElementById("hud-center").textContent === "복약 규칙을 외워 두세요.",
      );
      await page.keyboard.press("Escape");
      await page.locator("#menu").waitFor({ state: "visible" });

      // The game saves to the browser's storage in the background: wait for the saved file,
      // so that the report is not raced against the save.
      await page.waitForFunction(
        (key) =>
          new Promise((resolve) => {
            const request = indexedDB.open("/sessions");
            request.onerror = () => resolve(false);
            request.onsuccess = () => {
              const database = request.result;
              const count = database.transaction("FILE_DATA").objectStore("FILE_DATA").count(key);
              count.onsuccess = () => resolve(count.result === 1);
              count.transaction.oncomplete = () => database.close();
            };
          }),
        SESSION_FILE,
        { polling: 100, timeout: 10000 },
      );

      await page.goto(server.url + "report.html");
      await page.locator("#stored-button").click();
      await waitForRows(page, 1);
      const report = await shown(page);
      const [number, when, minutes, result, right, wrong, accuracy] = report.rows[0];
      assert.equal(number, "1");
      // Today on the player's clock, not in UTC.
      const today = Object.fromEntries(
        new Intl.DateTimeFormat("en", {
          timeZone: SEOUL.timezoneId,
          year: "numeric",
          month: "numeric",
          day: "numeric",
        })
          .formatToParts(new Date())
          .map(({ type, value }) => [type, value]),
      );
      assert.match(
        when,
        new RegExp(
          `^${today.year}년 ${today.month}월 ${today.day}일 \\(.\\) 오[전후] \\d{1,2}:\\d\\d$`,
        ),
      );
      assert.deepEqual(
        [minutes, result, right, wrong, accuracy],
        ["1분 미만", "중간에 멈춤", "0", "0", "—"],
      );
      assert.equal(await page.locator("#accuracy-note").isVisible(), true);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  },
);

// Sizes of what a caregiver reads and presses: the smallest text (chart text as drawn), the
// smallest visible button, and how far the page runs past the window's width.
function readability(page) {
  return page.evaluate(() => {
    let smallestText = Infinity;
    let smallestTextName = "";
    for (const element of document.querySelectorAll("body *")) {
      const ownText = [...element.childNodes].some(
        (node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== "",
      );
      if (!ownText || element.closest("[hidden], title") || element.getClientRects().length === 0) {
        continue;
      }
      let size = parseFloat(getComputedStyle(element).fontSize);
      if (element instanceof SVGElement) {
        size *= element.getScreenCTM().a;
      }
      if (size < smallestText) {
        smallestText = size;
        smallestTextName = `${element.tagName} "${element.textContent.trim().slice(0, 30)}"`;
      }
    }
    const buttons = [...document.querySelectorAll("button, a")].filter(
      (element) => element.getClientRects().length > 0,
    );
    return {
      smallestText,
      smallestTextName,
      buttons: buttons.map((element) => [
        element.textContent,
        element.getBoundingClientRect().height,
      ]),
      overflow: document.documentElement.scrollWidth - window.innerWidth,
    };
  });
}

test("readable on a tablet, a phone and A4 paper: large type, large buttons, black on white in print", async () => {
  const { page, errors, close } = await openReport(TABLET_PORTRAIT);
  try {
    await page.setInputFiles("#file-input", fixture("sessions_few.csv"));
    await waitForRows(page, FEW_ROWS.length);
    // The tablet upright, then the same page on a phone's width: the charts are drawn again.
    for (const [device, width, height] of [
      ["tablet", 768, 1024],
      ["phone", 390, 844],
    ]) {
      await page.setViewportSize({ width, height });
      // The charts shrink with the page at once but are drawn again only on the resize event:
      // wait for that redraw, or the old drawing's text is measured scaled down.
      await page.waitForFunction(
        (w) =>
          ["#accuracy-chart", "#weekly-chart"].every((id) => {
            const box = document.querySelector(id);
            const drawnFor = document.querySelector("#weekly-chart").clientWidth;
            return box.clientWidth < w && box.dataset.drawnWidth === String(drawnFor);
          }),
        width,
      );
      const sizes = await readability(page);
      assert.ok(
        sizes.smallestText >= 18,
        `${device}: smallest text ${sizes.smallestText}px: ${sizes.smallestTextName}`,
      );
      assert.ok(sizes.buttons.length >= 3, JSON.stringify(sizes.buttons));
      for (const [name, buttonHeight] of sizes.buttons) {
        assert.ok(buttonHeight >= 48, `${device}: "${name}" is ${buttonHeight}px high`);
      }
      assert.ok(sizes.overflow <= 0, `${device}: page is ${sizes.overflow}px too wide`);
      await screenshot(page, `report-${device}`);
    }

    // Paper: A4 less the page margins is about 700 CSS pixels wide.
    await page.emulateMedia({ media: "print" });
    await page.setViewportSize({ width: 700, height: 990 });
    const paper = await page.evaluate(() => {
      const visible = (element) => element.getClientRects().length > 0;
      const colours = new Set();
      for (const element of document.querySelectorAll("body *")) {
        if (!visible(element) || element.closest("title")) {
          continue;
        }
        const style = getComputedStyle(element);
        const hasText = [...element.childNodes].some(
          (node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== "",
        );
        if (hasText) {
          colours.add(element instanceof SVGElement ? style.fill : style.color);
        }
        if (style.backgroundColor !== "rgba(0, 0, 0, 0)") {
          colours.add("background " + style.backgroundColor);
        }
      }
      return {
        buttons: [...document.querySelectorAll("button")].filter(visible).length,
        chooser: visible(document.getElementById("choose")),
        body: getComputedStyle(document.body).backgroundColor,
        colours: [...colours],
        overflow: document.documentElement.scrollWidth - window.innerWidth,
      };
    });
    assert.equal(paper.buttons, 0);
    assert.equal(paper.chooser, false);
    assert.equal(paper.body, "rgb(255, 255, 255)");
    assert.deepEqual(paper.colours.sort(), ["background rgb(255, 255, 255)", "rgb(0, 0, 0)"]);
    assert.ok(paper.overflow <= 0, `printed page is ${paper.overflow}px too wide`);
    await screenshot(page, "report-print");

    const pdf = await page.pdf({ preferCSSPageSize: true, printBackground: true });
    if (SCREENSHOTS) {
      await writeFile(path.join(SCREENSHOTS, "report.pdf"), pdf);
    }
    const box = pdf.toString("latin1").match(/\/MediaBox\s*\[\s*0 0 ([\d.]+) ([\d.]+)\s*\]/);
    assert.ok(box, "no page size in the PDF");
    // A4 is 595.3 x 841.9 points.
    assert.ok(
      Math.abs(box[1] - 595.3) < 2 && Math.abs(box[2] - 841.9) < 2,
      `page ${box[1]} x ${box[2]}`,
    );
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
