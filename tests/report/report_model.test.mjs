// What the caregiver's report makes of the game's files (web/report/report_model.js), without a
// browser: which file is which and the Korean message for files it cannot use, session files
// as the game and spreadsheets leave them, the trend in words, the totals, the charts' points
// and weeks, accuracy by rule and medicine, weekly answer times, and the dashboard's summary.
// The texts are pinned as the page shows them. Dates are read on a Seoul clock, far from UTC,
// so a date taken as UTC anywhere lands on the wrong day or week.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { makeEightWeeks } from "../browser/fixtures/make_eight_weeks.mjs";

process.env.TZ = "Asia/Seoul";
const { reportOf, summaryOf, longDate, filesToRead, storedFiles } = await import(
  "../../web/report/report_model.js"
);

const FIXTURES = path.join(path.dirname(fileURLToPath(import.meta.url)), "../browser/fixtures");
const fixture = (name) => ({ name, text: readFileSync(path.join(FIXTURES, name), "utf8") });
const SESSION_FILE_NAME = "vantel_55_medication_prospective_sessions.csv";
const ANSWER_FILE_NAME = "vantel_55_medication_prospective_answers.csv";
const EIGHT_WEEKS = makeEightWeeks();
const EIGHT_WEEKS_FILES = [
  { name: SESSION_FILE_NAME, text: EIGHT_WEEKS.sessions },
  { name: ANSWER_FILE_NAME, text: EIGHT_WEEKS.answers },
];

const SESSION_HEADER =
  "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions," +
  "wrong_actions,hints_used,restarts,score\r\n";
const ANSWER_HEADER =
  "session_started_at,level,question,kind,medicine,chosen,answer,correct,response_ms\r\n";
// A day on the local calendar as the game writes it: 2025-03-03.
const pad = (number) => String(number).padStart(2, "0");
const localDay = (date) =>
  `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
// A session record as the game writes it.
const record = (start, correct, wrong, status = "completed", seconds = 600) =>
  `vantel_55_medication_prospective,${status},${start},${start},${seconds},ko,0,${correct},` +
  `${wrong},0,0,${correct}\r\n`;
// A session file of games given as [start, right, wrong].
const sessionFile = (games) => ({
  name: SESSION_FILE_NAME,
  text: SESSION_HEADER + games.map((game) => record(...game)).join(""),
});
// An answer log of answers given as [start, level, kind, medicine, right, milliseconds].
const answerFile = (answers) => ({
  name: ANSWER_FILE_NAME,
  text:
    ANSWER_HEADER +
    answers
      .map(([start, level, kind, medicine, right, ms]) =>
        [start, level, 1, kind, medicine, "아침", "아침", right ? 1 : 0, ms].join(","),
      )
      .join("\r\n"),
});

const shown = (files, source) => {
  const result = reportOf(files, source, new Date(2026, 11, 1));
  assert.equal(result.problem, undefined, JSON.stringify(result.problem));
  return result.report;
};

const MESSAGES = {
  empty: "파일이 비어 있습니다. 게임을 한 번 이상 한 뒤의 기록 파일을 골라 주세요.",
  noSessions: "이 파일에는 아직 게임 기록이 없습니다. 게임을 한 번 하고 나면 기록이 생깁니다.",
  unknownHeader:
    "벼리솜 기록 파일이 아닌 것 같습니다. 이름이 vantel_55_medication_prospective_sessions.csv 인 파일을 골라 주세요.",
  onlyAnswers:
    "문항별 기록 파일만 있습니다. 이름이 vantel_55_medication_prospective_sessions.csv 인 게임 기록 파일도 함께 골라 주세요.",
  semicolons:
    "이 파일은 항목이 쉼표(,)가 아니라 세미콜론(;)으로 나뉘어 저장되어 있어 읽을 수 없습니다. " +
    "표 계산 프로그램에서 '다른 이름으로 저장'을 눌러 'CSV UTF-8 (쉼표로 분리)' 형식으로 다시 " +
    "저장하시거나, 게임 화면에서 내려받은 원래 파일을 골라 주세요.",
  noReadableRows: "읽을 수 있는 게임 기록이 없습니다.",
  needAnswerLog:
    "규칙 종류별·약별 정답률과 응답 시간은 문항별 기록 파일(vantel_55_medication_prospective_answers.csv)이 있어야 보여 드릴 수 있습니다. 게임 기록 파일과 함께 골라 주세요.",
  answerLogEmpty: "문항별 기록 파일에 아직 읽을 수 있는 답이 없습니다.",
  noAccuracyPoints: "정답률을 낼 수 있는 게임이 없습니다. (답한 문항이 있는 게임만 그립니다.)",
  storedNone:
    "이 브라우저에 저장된 기록이 없습니다. 이 브라우저에서 게임을 한 번 하고 나면 기록이 생깁니다.",
  noFiles: "고른 곳에 CSV 파일이 없습니다. 벼리솜 기록 파일이 있는 폴더를 골라 주세요.",
  tooLarge: "파일이 너무 큽니다. 벼리솜 기록 파일이 맞는지 확인해 주세요.",
};
const EARLY = (percent) =>
  `기록이 4주가 되지 않아 처음과 최근을 견주기는 이릅니다. 지금까지의 정답률은 ${percent}%입니다.`;
const EIGHT_WEEKS_TREND =
  "최근 2주 정답률 64%, 처음 2주(85%)보다 21%포인트 낮습니다. (답이 5개보다 적은 게임 1회는 이 비교에서 뺐습니다.)";

test("files that cannot make a report: the Korean message in its place, and why", () => {
  const csv = (text) => ({ name: "기록.csv", text });
  const cases = [
    ["no file at all", [], "problem", MESSAGES.empty, ""],
    ["an empty file", [csv("")], "problem", MESSAGES.empty, ""],
    ["only line ends and a mark", [csv("\ufeff\r\n\n\r\n")], "problem", MESSAGES.empty, ""],
    [
      "another program's CSV",
      [fixture("unknown_header.csv")],
      "problem",
      MESSAGES.unknownHeader,
      "파일 첫 줄에 꼭 있어야 할 항목이 없습니다: status, started_at, duration_seconds, correct_actions, wrong_actions",
    ],
    [
      "a header without the answer columns",
      [csv("game,status,started_at,duration_seconds\r\nx,completed,2025-03-03T10:00:00,60\r\n")],
      "problem",
      MESSAGES.unknownHeader,
      "파일 첫 줄에 꼭 있어야 할 항목이 없습니다: correct_actions, wrong_actions",
    ],
    [
      "two unknown files: no one list of missing columns",
      [fixture("unknown_header.csv"), csv("a,b\r\n1,2\r\n")],
      "problem",
      MESSAGES.unknownHeader,
      "",
    ],
    ["only the header", [csv(SESSION_HEADER)], "info", MESSAGES.noSessions, ""],
    [
      "no row readable",
      [csv(SESSION_HEADER + "x,completed\r\n" + record("2025-02-30T10:00:00", 1, 1))],
      "problem",
      MESSAGES.noReadableRows,
      "형식이 맞지 않는 줄 2개는 건너뛰었습니다.",
    ],
    ["the answer log alone", [EIGHT_WEEKS_FILES[1]], "problem", MESSAGES.onlyAnswers, ""],
    [
      "the session file saved again with semicolons",
      [csv(SESSION_HEADER.replaceAll(",", ";") + "x;completed;2025-03-03T10:00:00\r\n")],
      "problem",
      MESSAGES.semicolons,
      "",
    ],
    [
      "semicolons win over the answer log beside them",
      [EIGHT_WEEKS_FILES[1], csv(SESSION_HEADER.replaceAll(",", ";"))],
      "problem",
      MESSAGES.semicolons,
      "",
    ],
  ];
  for (const [name, files, kind, title, detail] of cases) {
    assert.deepEqual(reportOf(files, null), { problem: { kind, title, detail } }, name);
  }
});

test("the two files told apart by their first line; the game's names win; other files noted", () => {
  // Names that say nothing, the answer log first: the source names the session file first.
  const pair = [
    { name: "첫째.csv", text: EIGHT_WEEKS.answers },
    { name: "둘째.csv", text: EIGHT_WEEKS.sessions },
  ];
  let report = shown(pair);
  assert.equal(report.source, "읽은 파일: 둘째.csv, 첫째.csv");
  assert.equal(report.trend, EIGHT_WEEKS_TREND);
  assert.deepEqual(report.notes, {
    skipped: "",
    answerSkipped: "",
    otherFiles: "",
    accuracy: "",
    weekly: "",
    answersMissing: "",
  });

  // Among two session files the one the game named is read; a given source is shown as is.
  const few = { ...fixture("sessions_few.csv"), name: "사본.csv" };
  report = shown([few, ...EIGHT_WEEKS_FILES], "이 브라우저에 저장된 기록");
  assert.equal(report.rows.length, 40);
  assert.equal(report.source, "이 브라우저에 저장된 기록");

  // A folder's other files: one saved with semicolons, one of another program.
  const semicolonAnswers = { name: "답.csv", text: ANSWER_HEADER.replaceAll(",", ";") };
  report = shown([fixture("unknown_header.csv"), semicolonAnswers, ...EIGHT_WEEKS_FILES]);
  assert.equal(report.source, `읽은 파일: ${SESSION_FILE_NAME}, ${ANSWER_FILE_NAME}`);
  assert.equal(
    report.notes.otherFiles,
    "세미콜론(;)으로 나뉘어 저장된 파일 1개는 읽지 못했습니다. 표 계산 프로그램에서 " +
      "'CSV UTF-8 (쉼표로 분리)' 형식으로 다시 저장해 주세요. " +
      "벼리솜 기록이 아닌 파일 1개는 읽지 않았습니다.",
  );
});

// Session files as the desktop game and spreadsheets leave them. Every game record is read;
// only the junk is skipped, and counted.
test("session files without a header, glued, junk, quoted or with a BOM: every record read", () => {
  const day = (date, weekday) => `2025년 3월 ${date}일 (${weekday})`;
  const at = (date) => `2025-03-0${date}T10:00:00`;
  const cases = [
    [
      "records without a header",
      fixture("sessions_headerless.csv"),
      [day(3, "월"), day(4, "화")],
      0,
    ],
    [
      "glued and junk lines",
      fixture("sessions_glued.csv"),
      [day(3, "월"), day(4, "화"), day(5, "수"), day(6, "목"), day(7, "금"), day(8, "토")],
      2,
    ],
    [
      "a record before the header, from older games finishing together",
      { name: "기록.csv", text: record(at(3), 8, 2) + SESSION_HEADER + record(at(4), 8, 2) },
      [day(3, "월"), day(4, "화")],
      0,
    ],
    [
      "junk before any record",
      { name: "기록.csv", text: "\x01\x02junk\r\n" + record(at(5), 8, 2) },
      [day(5, "수")],
      1,
    ],
    [
      "a BOM, quoted fields, a quoted line break, mixed line ends, no last line end",
      fixture("csv_forms.csv"),
      ["2025년 4월 1일 (화)", "2025년 4월 2일 (수)", "2025년 4월 3일 (목)"],
      0,
    ],
  ];
  for (const [name, file, days, skipped] of cases) {
    const report = shown([file]);
    assert.deepEqual(
      report.rows.map((row) => row.day),
      days,
      name,
    );
    assert.equal(
      report.notes.skipped,
      skipped ? `게임 기록 파일에서 형식이 맞지 않는 ${skipped}줄을 건너뛰었습니다.` : "",
      name,
    );
  }
  // The quoted game field with a line break in it is still a game of the file's columns.
  assert.deepEqual(
    shown([fixture("csv_forms.csv")]).rows.map((row) => [row.number, row.time, row.accuracy]),
    [
      ["1", "오전 8:00", "95%"],
      ["2", "오후 7:15", "70%"],
      ["3", "오전 7:45", "40%"],
    ],
  );
});

test("bad rows: skipped and counted, the good ones make the table and the totals", () => {
  // A time that is not a count, a month 13, 30 February, a negative count, a short row,
  // an unknown status and a quote never closed; a blank line is no row.
  const report = shown([fixture("bad_rows.csv")]);
  assert.deepEqual(
    report.rows.map((row) => [
      row.number,
      `${row.day} ${row.time}`,
      row.minutes,
      row.result,
      row.correct,
      row.wrong,
      row.accuracy,
    ]),
    [
      ["1", "2025년 5월 5일 (월) 오전 9:00", "20분", "끝까지 마침", "60", "40", "60%"],
      ["2", "2025년 5월 11일 (일) 오전 9:00", "10분", "중간에 멈춤", "3", "1", "75%"],
    ],
  );
  assert.equal(report.notes.skipped, "게임 기록 파일에서 형식이 맞지 않는 7줄을 건너뛰었습니다.");
  assert.deepEqual(report.totals.sessions, {
    value: "2회",
    lines: ["끝까지 마침 1회", "중간에 멈춤 1회"],
  });
  assert.deepEqual(report.totals.minutes, { value: "30분", lines: [] });
});

test("a few sessions: rows, period, totals and the note for a missing answer log", () => {
  const report = shown([fixture("sessions_few.csv")]);
  assert.deepEqual(
    report.rows.map((row) => [
      row.number,
      `${row.day} ${row.time}`,
      row.minutes,
      row.result,
      row.resultKind,
      row.accuracy,
    ]),
    [
      ["1", "2025년 3월 3일 (월) 오전 10:00", "26분", "끝까지 마침", "completed", "80%"],
      ["—", "2025년 3월 5일 (수) 오후 2:10", "1분 미만", "답 없이 닫음", "none", "—"],
      ["2", "2025년 3월 9일 (일) 오후 9:30", "12분", "중간에 멈춤", "stopped", "67%"],
      ["3", "2025년 3월 10일 (월) 오전 12:05", "30분", "끝까지 마침", "completed", "90%"],
      ["4", "2025년 3월 24일 (월) 오전 9:05", "27분", "끝까지 마침", "completed", "81%"],
    ],
  );
  assert.equal(report.period, "기간: 2025년 3월 3일 ~ 2025년 3월 24일");
  assert.equal(report.source, "읽은 파일: sessions_few.csv");
  assert.equal(report.madeOn, "만든 날: 2026년 12월 1일");
  const totals = Object.fromEntries(
    Object.entries(report.totals).map(([name, box]) => [name, [box.value, ...box.lines]]),
  );
  assert.deepEqual(totals, {
    sessions: ["4회", "끝까지 마침 3회", "중간에 멈춤 1회", "답 없이 닫은 1회는 세지 않음"],
    minutes: ["94분", "1시간 34분"],
    average: ["24분", "게임 한 번에 걸린 시간"],
    answers: ["330개", "맞음 271", "틀림 59"],
    accuracy: ["82%", "맞힌 답의 비율"],
    level: ["—", "문항별 기록이 있어야 알 수 있음"],
  });
  assert.equal(report.details, null);
  assert.equal(report.notes.answersMissing, MESSAGES.needAnswerLog);
  // One day only: the period names it once.
  assert.equal(
    shown([sessionFile([["2025-03-03T08:00:00", 1, 1], ["2025-03-03T20:00:00", 1, 1]])]).period,
    "기간: 2025년 3월 3일",
  );
});

test("sessions without a single answer: no points, no trend, dashes in the totals", () => {
  const report = shown([
    sessionFile([
      ["2025-03-03T10:00:00", 0, 0, "stopped", 20],
      ["2025-03-04T10:00:00", 0, 0, "stopped", 30],
    ]),
  ]);
  assert.equal(report.accuracyChart, null);
  assert.deepEqual(report.weeklyMinutes, []);
  assert.equal(report.notes.accuracy, MESSAGES.noAccuracyPoints);
  assert.equal(report.trend, "답이 5개 이상인 게임이 아직 없어 정답률의 흐름을 말하기 어렵습니다.");
  assert.deepEqual(report.totals.sessions.value, "0회");
  assert.deepEqual(report.totals.average.value, "—");
  assert.deepEqual(report.totals.accuracy.value, "—");
  assert.deepEqual(
    report.rows.map((row) => row.number),
    ["—", "—"],
  );
});

// The first two weeks against the last two, each pooled over games of five answers or more;
// days are counted from the first such game.
test("the trend in words: improving, lower, about the same, or why it cannot be said", () => {
  const day = (n) => localDay(new Date(2025, 2, 3 + n)) + "T10:00:00";
  const cases = [
    ["a few sessions", [fixture("sessions_few.csv")], EARLY(82)],
    ["eight weeks, a game of one answer left out", EIGHT_WEEKS_FILES, EIGHT_WEEKS_TREND],
    [
      "improving",
      [sessionFile([[day(0), 60, 40], [day(27), 90, 10]])],
      "최근 2주 정답률 90%, 처음 2주(60%)보다 30%포인트 높습니다.",
    ],
    ["a day short of four weeks", [sessionFile([[day(0), 60, 40], [day(26), 90, 10]])], EARLY(75)],
    [
      "answers pooled, not percentages averaged",
      [sessionFile([[day(0), 10, 0], [day(3), 40, 60], [day(27), 90, 10]])],
      "최근 2주 정답률 90%, 처음 2주(45%)보다 45%포인트 높습니다.",
    ],
    [
      "four points apart is about the same",
      [sessionFile([[day(0), 80, 20], [day(30), 84, 16]])],
      "최근 2주 정답률 84%, 처음 2주(80%)와 비슷합니다.",
    ],
    [
      "five points apart is said",
      [sessionFile([[day(0), 80, 20], [day(30), 75, 25]])],
      "최근 2주 정답률 75%, 처음 2주(80%)보다 5%포인트 낮습니다.",
    ],
    [
      "too few answers in the first two weeks",
      [sessionFile([[day(0), 10, 5], [day(27), 90, 10]])],
      "처음 2주나 최근 2주에 답한 문항이 적어 정답률의 흐름을 말하기 어렵습니다. 전체 정답률은 87%입니다.",
    ],
    [
      "weeks counted from the first game of five answers",
      [sessionFile([[day(0), 1, 1], [day(1), 60, 40], [day(27), 90, 10]])],
      EARLY(75),
    ],
    [
      "no game of five answers",
      [sessionFile([[day(0), 1, 1], [day(3), 2, 0]])],
      "답이 5개 이상인 게임이 아직 없어 정답률의 흐름을 말하기 어렵습니다. 지금까지의 정답률은 75%입니다.",
    ],
  ];
  for (const [name, files, sentence] of cases) {
    assert.equal(shown(files).trend, sentence, name);
    // The dashboard gives the same sentence for the session file alone.
    assert.equal(summaryOf(files[0].text).trend, sentence, name);
  }
});

test("the whole-time accuracy in the sentence is the one in the totals box", () => {
  // One week: 6 + 4 + 0 right of 10 + 5 + 2; the game of two answers counts in both.
  const oneWeek = sessionFile([
    ["2026-12-16T10:00:00", 6, 4],
    ["2026-12-16T15:00:00", 4, 1],
    ["2026-12-18T09:00:00", 0, 2],
  ]);
  // The same weeks apart, with a later game: too few answers in the first two weeks.
  const apart = sessionFile([
    ["2026-11-02T10:00:00", 6, 4],
    ["2026-11-02T15:00:00", 4, 1],
    ["2026-11-04T09:00:00", 0, 2],
    ["2026-12-14T10:00:00", 20, 5],
  ]);
  for (const [file, percent] of [
    [oneWeek, "59%"],
    [apart, "71%"],
    [fixture("sessions_few.csv"), "82%"],
    [fixture("bad_rows.csv"), "61%"],
  ]) {
    const report = shown([file]);
    assert.equal(report.totals.accuracy.value, percent, file.name);
    assert.ok(report.trend.includes(`정답률은 ${percent}입니다.`), report.trend);
  }
  assert.equal(
    shown([apart]).trend,
    "처음 2주나 최근 2주에 답한 문항이 적어 정답률의 흐름을 말하기 어렵습니다. 전체 정답률은 71%입니다.",
  );
});

test("chart points sit at their games' own days and times; sizes and faint points by answers", () => {
  const chart = shown([fixture("sessions_few.csv")]).accuracyChart;
  // Four games (the session without answers is no point) on a calendar of four whole weeks
  // from Monday 3 March: Sunday evening and just after midnight on Monday one day apart.
  assert.equal(chart.days, 28);
  assert.deepEqual(
    chart.points.map((point) => [point.number, point.key, point.value, point.answers, point.faint]),
    [
      [1, "2025-03-03", 80, 100, false],
      [2, "2025-03-09", 67, 30, false],
      [3, "2025-03-10", 90, 100, false],
      [4, "2025-03-24", 81, 100, false],
    ],
  );
  const days = [10 / 24, 6 + 21.5 / 24, 7 + 5 / (24 * 60), 21 + (9 * 60 + 5) / (24 * 60)];
  chart.points.forEach((point, i) => {
    assert.ok(Math.abs(point.day - days[i]) < 1e-9, `point ${i}: day ${point.day}, not ${days[i]}`);
  });
  // The point's size by area: 30 answers against the most, 100.
  assert.deepEqual(
    chart.points.map((point) => point.area),
    [1, 0.3, 1, 1],
  );
  assert.ok(Math.abs(chart.points[1].exact - 200 / 3) < 1e-9);
  assert.equal(chart.points[0].title, "2025년 3월 3일 (월) 오전 10:00, 정답률 80% (답 100개)");
  assert.deepEqual(
    chart.mondays.map((monday) => [longDate(monday.date), monday.day]),
    [
      ["2025년 3월 3일", 0],
      ["2025년 3월 10일", 7],
      ["2025년 3월 17일", 14],
      ["2025년 3월 24일", 21],
    ],
  );

  // Eight weeks: the game of one answer is faint; the trend is each week's pooled accuracy,
  // with nothing in the week without play.
  const eight = shown(EIGHT_WEEKS_FILES).accuracyChart;
  assert.equal(eight.points.length, 39);
  assert.deepEqual(
    eight.points.filter((point) => point.faint).map(({ answers, value }) => ({ answers, value })),
    [{ answers: 1, value: 100 }],
  );
  assert.deepEqual(
    eight.weeks.map((week) => [week.key, week.percent]),
    [
      ["2026-09-07", 86],
      ["2026-09-14", 83],
      ["2026-09-21", 79],
      ["2026-09-28", 75],
      ["2026-10-05", null],
      ["2026-10-12", 69],
      ["2026-10-19", 66],
      ["2026-10-26", 62],
    ],
  );
  assert.deepEqual(
    eight.weeks.map((week) => week.middle),
    [3.5, 10.5, 17.5, 24.5, 31.5, 38.5, 45.5, 52.5],
  );
});

test("across a clock change, days and weeks stay on the calendar", () => {
  const zone = process.env.TZ;
  // Clocks in Berlin went forward on Sunday 30 March 2025 at 2:00; 2:30 did not exist.
  process.env.TZ = "Europe/Berlin";
  try {
    const report = shown([
      sessionFile([
        ["2025-03-29T10:00:00", 8, 2],
        ["2025-03-30T02:30:00", 8, 2],
        ["2025-03-31T10:00:00", 8, 2],
      ]),
    ]);
    assert.equal(report.notes.skipped, "");
    const points = report.accuracyChart.points;
    assert.deepEqual(
      points.map((point) => point.key),
      ["2025-03-29", "2025-03-30", "2025-03-31"],
    );
    // Monday 10:00 is seven days and ten hours after the Monday before, clock change or not.
    assert.ok(Math.abs(points[2].day - (7 + 10 / 24)) < 1e-9, `day ${points[2].day}`);
    assert.deepEqual(
      report.weeklyMinutes.map((week) => [week.key, week.minutes]),
      [
        ["2025-03-24", 20],
        ["2025-03-31", 10],
      ],
    );
  } finally {
    process.env.TZ = zone;
  }
});

test("minutes each week from Monday, weeks without play included, the latest 26 shown", () => {
  // Sunday evening belongs to the week before, Monday just after midnight to the new one.
  const few = shown([fixture("sessions_few.csv")]);
  assert.deepEqual(
    few.weeklyMinutes.map((week) => [week.key, week.minutes]),
    [
      ["2025-03-03", 38],
      ["2025-03-10", 30],
      ["2025-03-17", 0],
      ["2025-03-24", 27],
    ],
  );
  assert.equal(few.notes.weekly, "");

  // Thirty weeks of one game each Wednesday: the first four are cut, and the note says so.
  const games = Array.from({ length: 30 }, (_, week) => [
    localDay(new Date(2025, 0, 1 + 7 * week)) + "T10:00",
    8,
    2,
  ]);
  const long = shown([sessionFile(games)]);
  assert.equal(long.weeklyMinutes.length, 26);
  assert.equal(long.weeklyMinutes[0].key, "2025-01-27");
  assert.equal(long.weeklyMinutes[25].key, "2025-07-21");
  assert.equal(long.notes.weekly, "최근 26주만 보여 드립니다.");
});

test("answer times: each week's median, weeks without play, and how it moved in words", () => {
  const eight = shown(EIGHT_WEEKS_FILES).details;
  assert.deepEqual(
    eight.responseWeeks.map((week) => [week.week, week.answers, week.seconds, week.played]),
    [
      ["9월 7일 주", "537개", "2.1초", true],
      ["9월 14일 주", "356개", "2.3초", true],
      ["9월 21일 주", "487개", "2.4초", true],
      ["9월 28일 주", "512개", "2.5초", true],
      ["10월 5일 주", "게임 안 함", "—", false],
      ["10월 12일 주", "478개", "2.8초", true],
      ["10월 19일 주", "389개", "2.9초", true],
      ["10월 26일 주", "370개", "3.0초", true],
    ],
  );
  assert.equal(
    eight.responseSentence,
    "답하는 데 걸린 시간이 9월 7일 주 2.1초에서 10월 26일 주 3.0초로 늘었습니다.",
  );

  const games = sessionFile([
    ["2025-03-03T10:00:00", 1, 1],
    ["2025-03-19T10:00:00", 2, 1],
  ]);
  const answer = (start, ms) => [start, 1, "time", "혈압약", true, ms];
  const cases = [
    [
      // An even count takes the middle two; a slow answer does not pull the median.
      "a median, not a mean",
      [
        answer("2025-03-03T10:00:00", 1000),
        answer("2025-03-03T10:00:00", 3000),
        answer("2025-03-19T10:00:00", 1000),
        answer("2025-03-19T10:00:00", 2100),
        answer("2025-03-19T10:00:00", 9000),
      ],
      ["2.0초", "—", "2.1초"],
      "답하는 데 걸린 시간은 3월 3일 주 2.0초에서 3월 17일 주 2.1초로 비슷합니다.",
    ],
    [
      "faster",
      [answer("2025-03-03T10:00:00", 2500), answer("2025-03-19T10:00:00", 2000)],
      ["2.5초", "—", "2.0초"],
      "답하는 데 걸린 시간이 3월 3일 주 2.5초에서 3월 17일 주 2.0초로 줄었습니다.",
    ],
    // The session file's weeks count too: answers of one week say nothing of a change.
    ["one week of answers", [answer("2025-03-03T10:00:00", 2000)], ["2.0초", "—", "—"], ""],
  ];
  for (const [name, answers, seconds, sentence] of cases) {
    const details = shown([games, answerFile(answers)]).details;
    assert.deepEqual(
      details.responseWeeks.map((week) => week.seconds),
      seconds,
      name,
    );
    assert.equal(details.responseSentence, sentence, name);
  }
});

test("accuracy by kind of rule in a fixed order, by medicine the least remembered first", () => {
  const eight = shown(EIGHT_WEEKS_FILES);
  assert.deepEqual(
    eight.details.byKind.map((row) => [row.name, row.share, row.count]),
    [
      ["시간", "80%", "1013 / 1265개"],
      ["식사 규칙 (식전·식후·자기 전)", "74%", "784 / 1053개"],
      ["시간과 식사 규칙", "68%", "551 / 811개"],
    ],
  );
  const values = eight.details.byMedicine.map((row) => row.value);
  assert.equal(values.length, 8);
  assert.deepEqual(values, [...values].sort((a, b) => a - b));
  assert.deepEqual(eight.totals.level, { value: "20단계", lines: ["20단계 중"] });

  // Kinds keep their order whatever comes first; equal medicines go by their Korean names.
  const start = "2025-03-03T10:00:00";
  const report = shown([
    sessionFile([[start, 3, 3]]),
    answerFile([
      [start, 12, "both", "혈압약", true, 2000],
      [start, 12, "both", "혈압약", false, 2000],
      [start, 3, "time", "소화제", false, 2000],
      [start, 7, "relation", "당뇨약", true, 2000],
      [start, 7, "relation", "당뇨약", false, 2000],
      [start, 4, "time", "관절약", true, 2000],
    ]),
  ]);
  assert.deepEqual(
    report.details.byKind.map((row) => [row.key, row.share, row.count]),
    [
      ["time", "50%", "1 / 2개"],
      ["relation", "50%", "1 / 2개"],
      ["both", "50%", "1 / 2개"],
    ],
  );
  assert.deepEqual(
    report.details.byMedicine.map((row) => [row.name, row.share]),
    [
      ["소화제", "0%"],
      ["당뇨약", "50%"],
      ["혈압약", "50%"],
      ["관절약", "100%"],
    ],
  );
  assert.deepEqual(report.totals.level, { value: "12단계", lines: ["20단계 중"] });
});

test("answer rows the game would not write are skipped and counted; an empty log is said so", () => {
  const good = "2026-09-07T13:07:01,1,1,time,혈압약,아침,아침,1,1500";
  // An unknown kind, a negative time, a level past the last, a question past the fifth, a right
  // mark neither 1 nor 0, no medicine, a field short, and a quote never closed.
  const bad = [
    "2026-09-07T13:07:01,1,1,guess,혈압약,아침,아침,1,1500",
    "2026-09-07T13:07:01,1,2,time,혈압약,아침,아침,1,-5",
    "2026-09-07T13:07:01,21,1,time,혈압약,아침,아침,1,1500",
    "2026-09-07T13:07:01,1,6,time,혈압약,아침,아침,1,1500",
    "2026-09-07T13:07:01,1,3,time,혈압약,아침,아침,2,1500",
    "2026-09-07T13:07:01,1,3,time, ,아침,아침,1,1500",
    "2026-09-07T13:07:01,1,4,time,혈압약,아침,아침,1",
    '2026-09-07T13:07:01,1,5,"time',
  ];
  const sessions = sessionFile([["2026-09-07T13:07:01", 1, 0]]);
  const log = (rows) => ({ name: "답.csv", text: ANSWER_HEADER + rows.join("\r\n") });
  let report = shown([sessions, log([good, ...bad])]);
  assert.equal(report.notes.answerSkipped, "문항별 기록 파일에서 형식이 맞지 않는 8줄을 건너뛰었습니다.");
  assert.deepEqual(
    report.details.byKind.map((row) => row.count),
    ["1 / 1개"],
  );

  report = shown([sessions, log(bad)]);
  assert.equal(report.details, null);
  assert.equal(report.notes.answersMissing, MESSAGES.answerLogEmpty);
  assert.deepEqual(report.totals.level, { value: "—", lines: ["문항별 기록이 있어야 알 수 있음"] });
});

test("the dashboard's summary of a session file, or null for any other text", () => {
  const summary = summaryOf(EIGHT_WEEKS.sessions);
  assert.deepEqual(
    { ...summary, last: longDate(summary.last) },
    { sessions: 40, games: 39, last: "2026년 11월 1일", trend: EIGHT_WEEKS_TREND },
  );
  assert.equal(summary.last.getHours(), 13);
  // Without a header, with a byte-order mark: the same sessions.
  const headerless = fixture("sessions_headerless.csv").text;
  for (const text of [headerless, "\ufeff" + headerless]) {
    assert.deepEqual(
      { ...summaryOf(text), last: longDate(summaryOf(text).last) },
      { sessions: 2, games: 2, last: "2025년 3월 4일", trend: EARLY(79) },
    );
  }
  assert.deepEqual(summaryOf(SESSION_HEADER), {
    sessions: 0,
    games: 0,
    last: null,
    trend: "답이 5개 이상인 게임이 아직 없어 정답률의 흐름을 말하기 어렵습니다.",
  });
  for (const text of ["", EIGHT_WEEKS.answers, fixture("unknown_header.csv").text]) {
    assert.equal(summaryOf(text), null);
  }
});

test("which picked files are read, and this browser's stored texts", () => {
  const file = (name, size = 100) => ({ name, size });
  const big = 41 * 1024 * 1024;
  const names = (result) => (result.files ? result.files.map((f) => f.name) : result.problem.title);
  const cases = [
    ["picked files, whatever their names", [file("a.txt"), file("b.csv")], false, ["a.txt", "b.csv"]],
    ["nothing picked", [], false, []],
    ["a folder: its CSV files", [file("메모.txt"), file("B.CSV")], true, ["B.CSV"]],
    ["a folder without CSV files", [file("메모.txt")], true, MESSAGES.noFiles],
    ["a file too large left out", [file("a.csv", big), file("b.csv")], false, ["b.csv"]],
    ["only files too large", [file("a.csv", big)], false, MESSAGES.tooLarge],
  ];
  for (const [name, files, fromFolder, expected] of cases) {
    assert.deepEqual(names(filesToRead(files, fromFolder)), expected, name);
  }
  const many = Array.from({ length: 60 }, (_, i) => file(`${i}.csv`));
  assert.equal(filesToRead(many, true).files.length, 50);

  assert.deepEqual(storedFiles("", "x"), {
    problem: { kind: "info", title: MESSAGES.storedNone, detail: "" },
  });
  assert.deepEqual(storedFiles(undefined, undefined).problem.title, MESSAGES.storedNone);
  assert.deepEqual(storedFiles("\ufeffs", " \r\n"), {
    files: [{ name: SESSION_FILE_NAME, text: "s" }],
  });
  assert.deepEqual(storedFiles("s", "\ufeffa"), {
    files: [
      { name: SESSION_FILE_NAME, text: "s" },
      { name: ANSWER_FILE_NAME, text: "a" },
    ],
  });
});

test("short sessions read by how far they went: levels finished, or the level left midway", () => {
  // Level 1 and 2 finished then 메인으로; three answers into level 3; a continue from
  // level 4 finished it; and one session whose answers the log does not hold.
  const starts = ["2025-06-02T09:00:00", "2025-06-03T09:00:00", "2025-06-04T09:00:00", "2025-06-05T09:00:00"];
  const answers = (start, level, questions) =>
    Array.from({ length: questions }, (_, i) =>
      [start, level, i + 1, "time", "혈압약", "아침", "아침", 1, 1500].join(","),
    );
  const log = {
    name: ANSWER_FILE_NAME,
    text:
      ANSWER_HEADER +
      [
        ...answers(starts[0], 1, 5),
        ...answers(starts[0], 2, 5),
        ...answers(starts[1], 3, 3),
        ...answers(starts[2], 4, 5),
      ].join("\r\n") +
      "\r\n",
  };
  const sessions = sessionFile([
    [starts[0], 10, 0, "stopped"],
    [starts[1], 3, 0, "stopped"],
    [starts[2], 5, 0, "stopped"],
    [starts[3], 2, 0, "stopped"],
  ]);
  const report = shown([sessions, log]);
  assert.deepEqual(
    report.rows.map((row) => [row.result, row.resultKind]),
    [
      ["2단계까지 마침", "level_end"],
      ["3단계 도중에 멈춤", "stopped"],
      ["4단계까지 마침", "level_end"],
      ["중간에 멈춤", "stopped"],
    ],
  );
  assert.deepEqual(report.totals.sessions.lines, [
    "끝까지 마침 0회",
    "단계를 마치고 멈춤 2회",
    "단계 도중에 멈춤 2회",
  ]);
});
