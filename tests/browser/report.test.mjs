// The caregiver's report page (web/report.html): this browser's records shown at once, or
// the game's files picked, dropped or found in a folder, become a table, two charts, the
// trend in words, accuracy by rule and medicine, answer times and totals; files it cannot
// use give a Korean message instead; it stays readable on a tablet, a phone and A4 paper and
// sends nothing.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { copyFile, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { startServer, WEB_ROOT } from "./support/server.mjs";
import { openBrowser, DESKTOP, TABLET_PORTRAIT } from "./support/browser.mjs";
import {
  makeEightWeeks,
  SESSION_FILE_NAME,
  ANSWER_FILE_NAME,
} from "./fixtures/make_eight_weeks.mjs";

const FIXTURES = path.join(path.dirname(fileURLToPath(import.meta.url)), "fixtures");
const fixture = (name) => path.join(FIXTURES, name);
// Set to a folder to keep screenshots and a PDF of the report.
const SCREENSHOTS = process.env.BYEORISOM_SCREENSHOTS || "";
// A clock far from UTC: a date read or keyed as UTC anywhere lands on the wrong day or week.
const SEOUL = { timezoneId: "Asia/Seoul" };
// The only requests the report may make: its own files.
const PAGE_FILES = ["/report.html", "/report.bundle.js", "/report.css", "/favicon.svg"];
const EIGHT_WEEKS = makeEightWeeks();

const MESSAGES = {
  empty: "파일이 비어 있습니다. 게임을 한 번 이상 한 뒤의 기록 파일을 골라 주세요.",
  unknownHeader:
    "벼리솜 기록 파일이 아닌 것 같습니다. 이름이 vantel_55_medication_prospective_sessions.csv 인 파일을 골라 주세요.",
  onlyAnswers:
    "문항별 기록 파일만 있습니다. 이름이 vantel_55_medication_prospective_sessions.csv 인 게임 기록 파일도 함께 골라 주세요.",
  storedNone:
    "이 브라우저에 저장된 기록이 없습니다. 이 브라우저에서 게임을 한 번 하고 나면 기록이 생깁니다.",
  storedUnreadable:
      "이 브라우저에 저장된 기록을 지금은 읽지 못했습니다. 지워진 기록은 없습니다. 잠시 뒤 화면을 새로 고쳐 보세요.",
  needAnswerLog:
    "규칙 종류별·약별 정답률과 응답 시간은 문항별 기록 파일(vantel_55_medication_prospective_answers.csv)이 있어야 보여 드릴 수 있습니다. 게임 기록 파일과 함께 골라 주세요.",
  sessionRowsSkipped: (count) => `게임 기록 파일에서 형식이 맞지 않는 ${count}줄을 건너뛰었습니다.`,
  answerRowsSkipped: (count) => `문항별 기록 파일에서 형식이 맞지 않는 ${count}줄을 건너뛰었습니다.`,
};

// The table of sessions_few.csv: number, date and time, minutes, result, right, wrong,
// accuracy. The session closed before any answer is no game and gets no number.
const FEW_ROWS = [
  ["1", "2025년 3월 3일 (월) 오전 10:00", "26분", "끝까지 마침", "80", "20", "80%"],
  ["—", "2025년 3월 5일 (수) 오후 2:10", "1분 미만", "답 없이 닫음", "0", "0", "—"],
  ["2", "2025년 3월 9일 (일) 오후 9:30", "12분", "중간에 멈춤", "20", "10", "67%"],
  ["3", "2025년 3월 10일 (월) 오전 12:05", "30분", "끝까지 마침", "90", "10", "90%"],
  ["4", "2025년 3월 24일 (월) 오전 9:05", "27분", "끝까지 마침", "81", "19", "81%"],
];

// What the eight weeks of play must show (worked out by hand from the generated files).
// The game of two answers is in the totals but not in the two weeks compared, and it says so.
const EIGHT_WEEKS_TREND =
  "최근 2주 정답률 64%, 처음 2주(85%)보다 21%포인트 낮습니다. (답이 5개보다 적은 게임 1회는 이 비교에서 뺐습니다.)";
const EIGHT_WEEKS_KINDS = [
  ["시간", "80%", "1013 / 1265개"],
  ["식사 규칙 (식전·식후·자기 전)", "74%", "784 / 1053개"],
  ["시간과 식사 규칙", "68%", "551 / 811개"],
];
const EIGHT_WEEKS_RESPONSE = [
  ["9월 7일 주", "537개", "2.1초"],
  ["9월 14일 주", "356개", "2.3초"],
  ["9월 21일 주", "487개", "2.4초"],
  ["9월 28일 주", "512개", "2.5초"],
  ["10월 5일 주", "게임 안 함", "—"],
  ["10월 12일 주", "478개", "2.8초"],
  ["10월 19일 주", "389개", "2.9초"],
  ["10월 26일 주", "370개", "3.0초"],
];

let server;
let eightWeeksFolder;
before(async () => {
  server = await startServer();
  eightWeeksFolder = await mkdtemp(path.join(os.tmpdir(), "byeorisom-report-"));
  await writeFile(path.join(eightWeeksFolder, SESSION_FILE_NAME), EIGHT_WEEKS.sessions);
  await writeFile(path.join(eightWeeksFolder, ANSWER_FILE_NAME), EIGHT_WEEKS.answers);
});
after(async () => {
  if (server) {
    await server.close();
  }
  if (eightWeeksFolder) {
    await rm(eightWeeksFolder, { recursive: true, force: true });
  }
});
const eightWeeks = (name) => path.join(eightWeeksFolder, name);

// Opens the report; `requests` collects every URL the page asks for. `records` stands in for
// this browser's stored files (a map from file name to text, or "fail"); without it the
// records module is missing, as in the copy installed with the program.
async function openReport(options = DESKTOP, url = server.url + "report.html", records = null) {
  const browser = await openBrowser({ ...options, ...SEOUL });
  browser.requests = [];
  browser.missing = [];
  browser.page.on("request", (request) => browser.requests.push(request.url()));
  browser.page.on("response", (response) => {
    if (response.status() >= 400) {
      browser.missing.push(new URL(response.url()).pathname);
    }
  });
  // This browser's records, as the game leaves them journalled before they reach its
  // store; "fail" is a store that cannot be opened.
  if (records === "fail") {
    await browser.page.addInitScript(() => {
      IDBFactory.prototype.open = () => {
        throw new DOMException("refused", "UnknownError");
      };
    });
  } else if (records) {
    await browser.page.addInitScript((files) => {
      Object.entries(files).forEach(([file, text], order) => {
        const lineEnd = text.indexOf("\n") + 1;
        const entry = {
          id: "seeded-" + order,
          file,
          header: text.slice(0, lineEnd),
          text: text.slice(lineEnd),
          at: 1,
          seq: order,
        };
        localStorage.setItem("byeorisom-record:" + entry.id, JSON.stringify(entry));
      });
    }, records);
  }
  await browser.page.goto(url);
  return browser;
}

// The page's errors; none of its files may be missing.
function pageErrors({ errors, missing }) {
  assert.deepEqual(missing, [], "files missing");
  return errors;
}

// What the page shows: the message or the report with its table, charts and totals.
function shown(page) {
  return page.evaluate(() => {
      const byId = (id) => document.getElementById(id);
      const visibleText = (id) => (byId(id).hidden ? "" : byId(id).textContent);
      const texts = (selector) =>
        [...document.querySelectorAll(selector)].map((element) => element.textContent);
      // Table rows as cell texts; a row's heading cell counts as a cell.
      const rows = (selector) =>
        [...document.querySelectorAll(selector + " tbody tr")].map((row) =>
          [...row.children].map((cell) => cell.textContent),
        );
      return {
        report: !byId("report").hidden,
        message: visibleText("message") && byId("message-title").textContent,
        detail: visibleText("message-detail"),
        source: byId("source").textContent,
        period: byId("period").textContent,
        trend: byId("trend").textContent,
        skipped: visibleText("skipped-note"),
        answerSkipped: visibleText("answer-skipped-note"),
        answersMissing: visibleText("answers-missing"),
        details: !byId("answer-details").hidden,
        rows: rows("#sessions"),
        kinds: rows("#by-kind"),
        medicines: rows("#by-medicine"),
        response: rows("#response-weeks"),
        responseSentence: visibleText("response-sentence"),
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
          game: Number(point.dataset.game),
          date: point.dataset.date,
          value: Number(point.dataset.value),
          answers: Number(point.dataset.answers),
          faint: point.classList.contains("faint"),
          x: Number(point.getAttribute("cx")),
          y: Number(point.getAttribute("cy")),
          r: Number(point.getAttribute("r")),
        })),
        trendMarks: [...document.querySelectorAll("#accuracy-chart .trend-mark")].map((mark) => ({
          week: mark.dataset.week,
          value: Number(mark.dataset.value),
        })),
        trendLines: document.querySelectorAll("#accuracy-chart polyline.trend").length,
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
  assert.ok(paths.includes("/report.bundle.js"), `requests seen: ${paths}`);
  for (const asked of paths) {
    assert.ok(PAGE_FILES.includes(asked), `request for ${asked}`);
  }
}

test("a few sessions: table rows, points on a date axis, weekly minutes and totals; nothing sent", async () => {
  const browser = await openReport();
  const { page, requests, close } = browser;
  try {
    // Nothing played in this browser yet: the files are picked, and the help says where
    // they come from.
    await waitForMessage(page, MESSAGES.storedNone);
    assert.match(await page.locator("#file-help").textContent(), /기록 내려받기/);
    await page.setInputFiles("#file-input", fixture("sessions_few.csv"));
    await waitForRows(page, FEW_ROWS.length);
    const report = await shown(page);
    assert.deepEqual(report.rows, FEW_ROWS);
    assert.equal(report.message, "");
    assert.equal(report.skipped, "");
    assert.equal(report.source, "읽은 파일: sessions_few.csv");
    assert.equal(report.period, "기간: 2025년 3월 3일 ~ 2025년 3월 24일");
    assert.equal(
      report.trend,
      "기록이 4주가 되지 않아 처음과 최근을 견주기는 이릅니다. 지금까지의 정답률은 82%입니다.",
    );
    assert.deepEqual(report.totals, {
      sessions: ["4회", "끝까지 마침 3회", "중간에 멈춤 1회", "답 없이 닫은 1회는 세지 않음"],
      minutes: ["94분", "1시간 34분"],
      average: ["24분", "게임 한 번에 걸린 시간"],
      answers: ["330개", "맞음 271", "틀림 59"],
      accuracy: ["82%", "맞힌 답의 비율"],
      level: ["—", "문항별 기록이 있어야 알 수 있음"],
    });
    // Without the answer log its sections say what they need, in Korean.
    assert.equal(report.details, false);
    assert.equal(report.answersMissing, MESSAGES.needAnswerLog);

    // The session without answers has no point; the others sit on a calendar: the distance
    // between two points is the time between the games.
    assert.deepEqual(
      report.points.map(({ game, date, value }) => ({ game, date, value })),
      [
        { game: 1, date: "2025-03-03", value: 80 },
        { game: 2, date: "2025-03-09", value: 67 },
        { game: 3, date: "2025-03-10", value: 90 },
        { game: 4, date: "2025-03-24", value: 81 },
      ],
    );
    const hours = [0, 6 * 24 + 11.5, 6 * 24 + 14 + 5 / 60, 21 * 24 - 55 / 60];
    const perHour = (report.points[3].x - report.points[0].x) / hours[3];
    report.points.forEach((point, i) => {
      const expected = report.points[0].x + perHour * hours[i];
      assert.ok(Math.abs(point.x - expected) < 0.5, `point ${i}: x ${point.x}, not ${expected}`);
      for (const other of report.points) {
        if (other.value > point.value) {
          assert.ok(other.y < point.y, `${other.value}% drawn below ${point.value}%`);
        }
      }
    });
    // Point areas follow the answers: 100 against 30.
    const [first, second] = report.points;
    assert.ok(Math.abs(second.r ** 2 / first.r ** 2 - 30 / 100) < 0.01, `${first.r}, ${second.r}`);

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
      "날짜 (세로줄은 월요일)",
      "분",
      "주 (월요일 날짜)",
      "3/3",
      "3/17",
      "2025년",
    ]) {
      assert.ok(report.chartTexts.includes(label), `chart label ${label} in ${report.chartTexts}`);
    }

    await screenshot(page, "report-desktop");
    assertOnlyPageFiles(requests);
    assert.deepEqual(pageErrors(browser), []);
  } finally {
    await close();
  }
});

// One week: three games, one of only two answers. Totals: 6 + 4 + 0 right of 10 + 5 + 2.
const ONE_WEEK =
  "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions," +
  "wrong_actions,hints_used,restarts,score\r\n" +
  "vantel_55_medication_prospective,completed,2026-12-16T10:00:00,2026-12-16T10:10:00,600,ko,0,6,4,0,0,6\r\n" +
  "vantel_55_medication_prospective,stopped,2026-12-16T15:00:00,2026-12-16T15:04:00,240,ko,0,4,1,0,0,4\r\n" +
  "vantel_55_medication_prospective,stopped,2026-12-18T09:00:00,2026-12-18T09:01:00,60,ko,0,0,2,0,0,0\r\n";

test("the sentence's accuracy is the totals' one; points labelled at their own days; every mark named", async () => {
  const csv = (name, text) => ({ name, mimeType: "text/csv", buffer: Buffer.from(text) });
  const browser = await openReport();
  const { page, close } = browser;
  try {
    await page.setInputFiles("#file-input", csv(SESSION_FILE_NAME, ONE_WEEK));
    await waitForRows(page, 3);
    const report = await shown(page);
    // 10 right of 17 answers: the game of two answers is counted in both.
    assert.equal(report.totals.accuracy[0], "59%");
    assert.equal(
      report.trend,
      "기록이 4주가 되지 않아 처음과 최근을 견주기는 이릅니다. 지금까지의 정답률은 59%입니다.",
    );
    // The days played label the axis, under their points; not the week's Monday.
    const labels = await page.evaluate(() => {
      const ticks = [...document.querySelectorAll("#accuracy-chart text.tick")]
        .filter((t) => /^\d+\/\d+$/.test(t.textContent))
        .map((t) => ({ text: t.textContent, x: Number(t.getAttribute("x")) }));
      const points = [...document.querySelectorAll("#accuracy-chart circle.point")].map((c) => ({
        x: Number(c.getAttribute("cx")),
        title: c.querySelector("title").textContent,
      }));
      return { ticks, points };
    });
    assert.deepEqual(labels.ticks.map((t) => t.text), ["12/16", "12/18"]);
    const day = labels.ticks[1].x - labels.ticks[0].x;
    assert.ok(Math.abs(labels.points[0].x - labels.ticks[0].x) < day / 2, "12/16 under its point");
    assert.ok(Math.abs(labels.points[2].x - labels.ticks[1].x) < day / 2, "12/18 under its point");
    assert.equal(labels.points[0].title, "2026년 12월 16일 (수) 오전 10:00, 정답률 60% (답 10개)");
    // The legend names the circles, the faint circles, the line and the weekly square.
    const legend = await page.locator("#accuracy-legend li").allTextContents();
    assert.equal(legend.length, 4);
    assert.match(legend[3], /네모/);
    assert.equal(report.trendMarks.length, 1);
    // Beside the table: the columns that are always 0 are said to be so.
    assert.match(await page.locator("#zero-columns-note").textContent(), /levels_cleared.*hints_used.*restarts.*언제나 0/);
    assert.ok(await page.locator("#zero-columns-note").isVisible());

    // Weeks apart (their trend is checked under Node), beside a file saved with semicolons.
    const later = ONE_WEEK.replaceAll("2026-12-16", "2026-11-02").replaceAll("2026-12-18", "2026-11-04") +
      "vantel_55_medication_prospective,completed,2026-12-14T10:00:00,2026-12-14T10:30:00,1800,ko,0,20,5,0,0,20\r\n";
    await page.setInputFiles("#file-input", csv(SESSION_FILE_NAME, later));
    await waitForRows(page, 4);
    const semicolonAnswers = csv(ANSWER_FILE_NAME, "session_started_at;level;question;kind;medicine;chosen;answer;correct;response_ms\r\n");
    await page.setInputFiles("#file-input", [csv(SESSION_FILE_NAME, later), semicolonAnswers]);
    await page.waitForFunction(() => !document.getElementById("other-files-note").hidden);
    assert.match(await page.locator("#other-files-note").textContent(), /세미콜론\(;\)으로 나뉘어 저장된 파일 1개/);
    assert.deepEqual(pageErrors(browser), []);
  } finally {
    await close();
  }
});

test("opened from the game with this browser's records: eight weeks shown at once", async () => {
  const browser = await openReport(DESKTOP, undefined, {
    [SESSION_FILE_NAME]: EIGHT_WEEKS.sessions,
    [ANSWER_FILE_NAME]: EIGHT_WEEKS.answers,
  });
  const { page, requests, close } = browser;
  try {
    // No click: the records come up by themselves.
    await waitForRows(page, 40);
    const report = await shown(page);
    assert.equal(report.source, "이 브라우저에 저장된 기록");
    assert.equal(report.trend, EIGHT_WEEKS_TREND);
    assert.deepEqual(report.totals.sessions, [
      "39회",
      "끝까지 마침 27회",
      "단계를 마치고 멈춤 2회",
      "단계 도중에 멈춤 10회",
      "답 없이 닫은 1회는 세지 않음",
    ]);
    assert.deepEqual(report.totals.level, ["20단계", "20단계 중"]);
    assert.deepEqual(report.totals.average, ["11분", "게임 한 번에 걸린 시간"]);
    assert.deepEqual(report.kinds, EIGHT_WEEKS_KINDS);
    assert.equal(report.medicines.length, 8);
    const medicineShares = report.medicines.map((row) => parseInt(row[1], 10));
    assert.deepEqual(
      medicineShares,
      [...medicineShares].sort((a, b) => a - b),
    );
    assert.deepEqual(report.response, EIGHT_WEEKS_RESPONSE);
    assert.equal(
      report.responseSentence,
      "답하는 데 걸린 시간이 9월 7일 주 2.1초에서 10월 26일 주 3.0초로 늘었습니다.",
    );
    assert.equal(report.skipped, "");
    assert.equal(report.answerSkipped, "");

    // The game of one answer is faint and apart from the trend; the abandoned one is no point.
    assert.equal(report.points.length, 39);
    assert.deepEqual(
      report.points.filter((point) => point.faint).map(({ answers, value }) => ({ answers, value })),
      [{ answers: 1, value: 100 }],
    );
    // The trend is each week's pooled accuracy, broken at the week without play.
    assert.deepEqual(
      report.trendMarks.map((mark) => mark.week),
      ["2026-09-07", "2026-09-14", "2026-09-21", "2026-09-28", "2026-10-12", "2026-10-19", "2026-10-26"],
    );
    assert.equal(report.trendLines, 2);
    // The week without play is a gap on the axis, not a closer step.
    const x = (date) => report.points.find((point) => point.date === date).x;
    const dayWidth = (x("2026-10-04") - x("2026-09-07")) / 27;
    assert.ok(x("2026-10-12") - x("2026-10-04") > 7.5 * dayWidth, "the gap week is squeezed");

    assert.equal(await page.locator("#stored-button").isVisible(), true);
    assertOnlyPageFiles(requests);
    assert.deepEqual(pageErrors(browser), []);
  } finally {
    await close();
  }
});

test("this browser's records missing or unreadable: a Korean message, and the file picker still works", async () => {
  for (const [name, records, title] of [
    ["no records yet", {}, MESSAGES.storedNone],
    ["storage that fails", "fail", MESSAGES.storedUnreadable],
  ]) {
    const browser = await openReport(DESKTOP, undefined, records);
    const { page, close } = browser;
    try {
      await waitForMessage(page, title);
      assert.ok(await page.locator("#file-button").isVisible(), name);
      await page.setInputFiles("#file-input", fixture("sessions_few.csv"));
      await waitForRows(page, FEW_ROWS.length);
      assert.equal((await shown(page)).message, "", name);
      assert.deepEqual(pageErrors(browser), [], name);
    } finally {
      await close();
    }
  }
});

test("the two files told apart by their first line: a dropped pair, a folder, and bad answer rows counted", async () => {
  // Six bad answer rows: an unknown kind, a negative time, a level past the last, a right
  // mark that is neither 1 nor 0, a field short, and a quote never closed.
  const badRows = [
    "2026-09-07T13:07:01,1,1,guess,혈압약,아침,아침,1,1500",
    "2026-09-07T13:07:01,1,2,time,혈압약,아침,아침,1,-5",
    "2026-09-07T13:07:01,21,1,time,혈압약,아침,아침,1,1500",
    "2026-09-07T13:07:01,1,3,time,혈압약,아침,아침,2,1500",
    "2026-09-07T13:07:01,1,4,time,혈압약,아침,아침,1",
  ];
  const answers = EIGHT_WEEKS.answers + badRows.join("\r\n") + '\r\n2026-09-07T13:07:01,1,5,"time';
  const browser = await openReport();
  const { page, close } = browser;
  try {
    // Dropped together under names that say nothing, the answer log first.
    await page.evaluate(
      (files) => {
        const transfer = new DataTransfer();
        for (const [name, text] of files) {
          transfer.items.add(new File([text], name, { type: "text/csv" }));
        }
        document
          .getElementById("drop-zone")
          .dispatchEvent(
            new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: transfer }),
          );
      },
      [
        ["첫째.csv", answers],
        ["둘째.csv", EIGHT_WEEKS.sessions],
      ],
    );
    await waitForRows(page, 40);
    let report = await shown(page);
    assert.equal(report.source, "읽은 파일: 둘째.csv, 첫째.csv");
    assert.equal(report.answerSkipped, MESSAGES.answerRowsSkipped(6));
    assert.deepEqual(report.kinds, EIGHT_WEEKS_KINDS);
    assert.equal(report.trend, EIGHT_WEEKS_TREND);

    // A folder: its CSV files are looked at, the game's two found among the rest.
    await writeFile(eightWeeks("메모.txt"), "장보기");
    await copyFile(fixture("unknown_header.csv"), eightWeeks("연락처.csv"));
    await page.setInputFiles("#file-input", fixture("sessions_few.csv"));
    await waitForRows(page, FEW_ROWS.length);
    await page.setInputFiles("#folder-input", eightWeeksFolder);
    await waitForRows(page, 40);
    report = await shown(page);
    assert.equal(report.source, `읽은 파일: ${SESSION_FILE_NAME}, ${ANSWER_FILE_NAME}`);
    assert.deepEqual(report.response, EIGHT_WEEKS_RESPONSE);
    assert.equal(report.answerSkipped, "");
    assert.equal(
      await page.locator("#other-files-note").textContent(),
      "벼리솜 기록이 아닌 파일 1개는 읽지 않았습니다.",
    );
    assert.deepEqual(pageErrors(browser), []);
  } finally {
    await rm(eightWeeks("메모.txt"), { force: true });
    await rm(eightWeeks("연락처.csv"), { force: true });
    await close();
  }
});

test("a dropped file with a BOM, quoted commas, quotes and line breaks, mixed line ends", async () => {
  const bytes = await readFile(fixture("csv_forms.csv"));
  const text = bytes.toString("utf8");
  // The fixture must keep its bytes (a checkout that rewrites line ends would spoil it).
  assert.ok(text.startsWith("\ufeff") && /[^\r]\n/.test(text) && text.includes("\r\n"));
  assert.ok(!text.endsWith("\n"));

  const browser = await openReport();
  const { page, close } = browser;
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
    assert.deepEqual(pageErrors(browser), []);
  } finally {
    await close();
  }
});

// Which message each kind of file gets is checked under Node (tests/report); here, that the
// message takes the report's place.
test("files the report cannot use: a Korean message in place of the report", async () => {
  const csv = (text) => ({ name: "기록.csv", mimeType: "text/csv", buffer: Buffer.from(text) });
  const cases = [
    [
      "another program's CSV",
      fixture("unknown_header.csv"),
      MESSAGES.unknownHeader,
      "파일 첫 줄에 꼭 있어야 할 항목이 없습니다: status, started_at, duration_seconds, correct_actions, wrong_actions",
    ],
    ["a picture", path.join(WEB_ROOT, "favicon.svg"), MESSAGES.unknownHeader, null],
    ["an empty file", csv(""), MESSAGES.empty, ""],
    ["the answer log alone", eightWeeks(ANSWER_FILE_NAME), MESSAGES.onlyAnswers, ""],
  ];
  const browser = await openReport();
  const { page, close } = browser;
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
    assert.deepEqual(pageErrors(browser), []);
  } finally {
    await close();
  }
});

// A session file as the desktop game may leave it: older records glued onto a line that had
// no line end, and junk. Every record is in the table, the junk counted beside it (the other
// forms, records without a header line among them, are read under Node in tests/report).
test("a session file with glued and junk lines: every record read", async () => {
  const day = (date, weekday) => `2025년 3월 ${date}일 (${weekday}) 오전 10:00`;
  const cases = [
    [
      "glued and junk lines",
      fixture("sessions_glued.csv"),
      [day(3, "월"), day(4, "화"), day(5, "수"), day(6, "목"), day(7, "금"), day(8, "토")],
      2,
    ],
  ];
  const browser = await openReport();
  const { page, close } = browser;
  try {
    for (const [name, file, days, skipped] of cases) {
      await page.setInputFiles("#file-input", fixture("sessions_few.csv"));
      await waitForRows(page, FEW_ROWS.length);
      await page.setInputFiles("#file-input", file);
      await waitForRows(page, days.length);
      const report = await shown(page);
      assert.deepEqual(
        report.rows.map((row) => row[1]),
        days,
        name,
      );
      assert.equal(report.skipped, skipped ? MESSAGES.sessionRowsSkipped(skipped) : "", name);
      if (skipped === 2) {
        await screenshot(page, "report-glued-file");
      }
    }
    assert.deepEqual(pageErrors(browser), []);
  } finally {
    await close();
  }
});

test("the copy installed with the program, opened from the disk: bad rows skipped and counted", async () => {
  // Installed, the report's files sit in a folder of their own, without the game and
  // without the browser's record store.
  const folder = await mkdtemp(path.join(os.tmpdir(), "byeorisom-doc-"));
  for (const file of ["report.html", "report.bundle.js", "report.css"]) {
    await copyFile(path.join(WEB_ROOT, file), path.join(folder, file));
  }
  const url = pathToFileURL(path.join(folder, "report.html")).href;
  const browser = await openReport(DESKTOP, url);
  const { page, errors, close } = browser;
  try {
    // There are no stored records and no game to go to; the help speaks of the program.
    assert.equal(await page.locator("#stored-button").isVisible(), false);
    assert.equal(await page.locator("#game-link").isVisible(), false);
    assert.match(await page.locator("#file-help").textContent(), /설치된 벼리솜/);
    await page.setInputFiles("#file-input", fixture("bad_rows.csv"));
    await waitForRows(page, 2);
    const report = await shown(page);
    assert.deepEqual(report.rows, [
      ["1", "2025년 5월 5일 (월) 오전 9:00", "20분", "끝까지 마침", "60", "40", "60%"],
      ["2", "2025년 5월 11일 (일) 오전 9:00", "10분", "중간에 멈춤", "3", "1", "75%"],
    ]);
    assert.equal(report.skipped, MESSAGES.sessionRowsSkipped(7));
    assert.ok(await page.locator("#skipped-note").isVisible());
    assert.deepEqual(report.totals.sessions, ["2회", "끝까지 마침 1회", "중간에 멈춤 1회"]);
    assert.deepEqual(report.totals.minutes, ["30분"]);
    // The missing records module is the only thing that did not load.
    assert.ok(errors.every((error) => error.startsWith("Failed to load resource")), `${errors}`);
  } finally {
    await close();
    await rm(folder, { recursive: true, force: true });
  }
});

const GAME_BUILT = ["byeorisom.js", "byeorisom.wasm"].every((file) =>
  existsSync(path.join(WEB_ROOT, file)),
);

test(
  "a session the real game stored in this browser shows in the report at once",
  {
    skip: GAME_BUILT
      ? false
      : "web/byeorisom.js is missing (scripts/build_web.sh)",
  },
  async () => {
    const { page, errors, close } = await openBrowser({ ...DESKTOP, ...SEOUL });
    try {
      await page.goto(server.url);
      await page.locator("#menu").waitFor({ state: "visible" });
      await page.locator("#start-button").click();
      await page.waitForFunction(
        () => document.getElementById("hud-center").textContent === "복약 규칙을 외워 두세요.",
      );
      await page.keyboard.press("Escape");
      await page.locator("#menu").waitFor({ state: "visible" });

      // The game saves in the background: wait until its records can be read back, so
      // that the report is not raced against the save.
      await page.waitForFunction(
        (name) =>
          window.ByeorisomRecords.readFile(name).then((text) => text.split("\n").length > 2),
        SESSION_FILE_NAME,
        { polling: 100, timeout: 10000 },
      );
      await page.goto(server.url + "report.html");
      await waitForRows(page, 1);
      const report = await shown(page);
      const [number, when, minutes, result, right, wrong, accuracy] = report.rows[0];
      assert.equal(number, "—");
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
        ["1분 미만", "답 없이 닫음", "0", "0", "—"],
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
    const buttons = [...document.querySelectorAll("button, a, input:not([type=file])")].filter(
      (element) => element.getClientRects().length > 0,
    );
    const table = document.getElementById("table-scroll");
    const firstCell = document.querySelector("#sessions tbody td");
    return {
      smallestText,
      smallestTextName,
      buttons: buttons.map((element) => [
        element.textContent || element.id,
        element.getBoundingClientRect().height,
      ]),
      overflow: document.documentElement.scrollWidth - window.innerWidth,
      tableOverflow: table.scrollWidth - table.clientWidth,
      cellLabel: getComputedStyle(firstCell, "::before").content,
    };
  });
}

test("readable on a tablet, a phone and A4 paper: large type, large buttons, black on white in print", async () => {
  const browser = await openReport(TABLET_PORTRAIT);
  const { page, close } = browser;
  try {
    // Both files picked at once.
    await page.setInputFiles("#file-input", [
      eightWeeks(SESSION_FILE_NAME),
      eightWeeks(ANSWER_FILE_NAME),
    ]);
    await waitForRows(page, 40);
    await page.fill("#person-name", "김순자");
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
      assert.ok(sizes.buttons.length >= 4, JSON.stringify(sizes.buttons));
      for (const [name, buttonHeight] of sizes.buttons) {
        assert.ok(buttonHeight >= 48, `${device}: "${name}" is ${buttonHeight}px high`);
      }
      assert.ok(sizes.overflow <= 0, `${device}: page is ${sizes.overflow}px too wide`);
      // On the phone each game is a card of labelled lines: nothing hides to the right.
      assert.ok(sizes.tableOverflow <= 0, `${device}: table ${sizes.tableOverflow}px too wide`);
      if (device === "phone") {
        assert.equal(sizes.cellLabel, '"회차"');
      }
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
        if (hasText || element.tagName === "INPUT") {
          colours.add("text " + (element instanceof SVGElement ? style.fill : style.color));
        }
        for (const [part, value] of [
          ["background", style.backgroundColor],
          ["border", style.borderBottomColor],
          ["outline", style.outlineStyle === "none" ? "" : style.outlineColor],
          ["fill", element instanceof SVGElement ? style.fill : ""],
          ["stroke", element instanceof SVGElement ? style.stroke : ""],
        ]) {
          if (value && value !== "none" && value !== "rgba(0, 0, 0, 0)") {
            colours.add(part + " " + value);
          }
        }
      }
      return {
        buttons: [...document.querySelectorAll("button")].filter(visible).length,
        chooser: visible(document.getElementById("choose")),
        name: visible(document.getElementById("person-name"))
          ? document.getElementById("person-name").value
          : null,
        answerDetails: visible(document.getElementById("by-kind")),
        body: getComputedStyle(document.body).backgroundColor,
        colours: [...colours],
        overflow: document.documentElement.scrollWidth - window.innerWidth,
      };
    });
    assert.equal(paper.buttons, 0);
    assert.equal(paper.chooser, false);
    assert.equal(paper.name, "김순자");
    assert.equal(paper.answerDetails, true);
    assert.equal(paper.body, "rgb(255, 255, 255)");
    // Black text; everything else in greys, so nothing depends on colour.
    for (const colour of paper.colours) {
      if (colour.startsWith("text ")) {
        assert.equal(colour, "text rgb(0, 0, 0)");
      } else {
        const [r, g, b] = colour.match(/\d+/g).map(Number);
        assert.ok(r === g && g === b, `printed in colour: ${colour}`);
      }
    }
    assert.ok(paper.overflow <= 0, `printed page is ${paper.overflow}px too wide`);
    await screenshot(page, "report-print");

    const pdf = await page.pdf({ format: "A4", preferCSSPageSize: true, printBackground: true });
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
    assert.deepEqual(pageErrors(browser), []);
  } finally {
    await close();
  }
});
