// What the caregiver's report says, worked out from the game's files and nothing else: the
// session file and the answer log read and checked (a byte-order mark, no header line, records
// glued together, a spreadsheet's semicolons, rows that are not what the game writes), the
// figures (totals, minutes each week, accuracy by game, by kind of rule and by medicine, answer
// times each week) and every Korean sentence the page shows about them. The report page
// (report.js) draws what this gives; the caregivers' dashboard takes summaryOf and longDate.
// Nothing here touches a page, so it runs the same in the browser and under Node.
import { FACTS } from "../shared/facts.js";

// The record files' names, from facts.js (made from the game's own tables).
export const SESSION_FILE_NAME = FACTS.sessionFileName;
export const ANSWER_FILE_NAME = FACTS.answerFileName;

// The key that opens every record of the session file, and the file's columns in the
// order the game writes them: a session file that was empty when the game found it has
// records and no header line.
const GAME_KEY = SESSION_FILE_NAME.replace(/_sessions\.csv$/, "");
const SESSION_HEADER = FACTS.sessionColumns;

// Columns the report needs from the session file; the game writes more, in any order.
const SESSION_COLUMNS = [
  "status",
  "started_at",
  "duration_seconds",
  "correct_actions",
  "wrong_actions",
];
// Columns of the session file that, when present, must hold what the game writes for the
// row to be trusted.
const COUNT_COLUMNS = [
  "duration_seconds",
  "levels_cleared",
  "correct_actions",
  "wrong_actions",
  "hints_used",
  "restarts",
  "score",
];
const DATE_COLUMNS = ["started_at", "ended_at"];
// Every column of the answer log, in the game's order; one row per answer.
const ANSWER_COLUMNS = FACTS.answerColumns;
const TOTAL_LEVELS = FACTS.levelCount;
const QUESTIONS_PER_LEVEL = FACTS.questionsPerLevel;
const STATUS_TEXTS = { completed: "끝까지 마침", stopped: "중간에 멈춤" };
// How far a session went, read from its answers: the last level finished, or the level left
// in the middle. Only without its answers does a session say just its status.
const FINISHED_UP_TO = (level) => level + "단계까지 마침";
const STOPPED_IN = (level) => level + "단계 도중에 멈춤";
const NO_ANSWER_STATUS = "답 없이 닫음";
const KIND_TEXTS = {
  time: "시간",
  relation: "식사 규칙 (식전·식후·자기 전)",
  both: "시간과 식사 규칙",
};
const WEEKDAYS = ["일", "월", "화", "수", "목", "금", "토"];
// A file larger than this is not one of the game's files (years of daily play stay far
// below it); a folder is read up to this many of its CSV files.
const MAX_FILE_BYTES = 40 * 1024 * 1024;
const MAX_FOLDER_FILES = 50;
// The weekly chart shows at most this many of the latest weeks, so bars stay readable.
const MAX_WEEKS = 26;
const NO_VALUE = "—";
// A game with fewer answers says little about accuracy: drawn faint, left out of the trend.
const MIN_TREND_ANSWERS = 5;
// The trend compares the first and the last two weeks of the records, each pooled, and
// needs at least this many answers in each to say anything.
const WINDOW_DAYS = 14;
const MIN_WINDOW_ANSWERS = 20;
// Percentage points (and seconds) within which two figures are said to be about the same.
const SIMILAR_POINTS = 5;
const SIMILAR_SECONDS = 0.3;
const DAY_MS = 24 * 60 * 60 * 1000;

export const MESSAGES = {
  empty: "파일이 비어 있습니다. 게임을 한 번 이상 한 뒤의 기록 파일을 골라 주세요.",
  noSessions: "이 파일에는 아직 게임 기록이 없습니다. 게임을 한 번 하고 나면 기록이 생깁니다.",
  unknownHeader:
    "벼리솜 기록 파일이 아닌 것 같습니다. 이름이 " + SESSION_FILE_NAME + " 인 파일을 골라 주세요.",
  onlyAnswers:
    "문항별 기록 파일만 있습니다. 이름이 " +
    SESSION_FILE_NAME +
    " 인 게임 기록 파일도 함께 골라 주세요.",
  // A spreadsheet set up for another country may save the file with semicolons.
  semicolons:
    "이 파일은 항목이 쉼표(,)가 아니라 세미콜론(;)으로 나뉘어 저장되어 있어 읽을 수 없습니다. " +
    "표 계산 프로그램에서 '다른 이름으로 저장'을 눌러 'CSV UTF-8 (쉼표로 분리)' 형식으로 다시 " +
    "저장하시거나, 게임 화면에서 내려받은 원래 파일을 골라 주세요.",
  semicolonNote: (count) =>
    "세미콜론(;)으로 나뉘어 저장된 파일 " +
    count +
    "개는 읽지 못했습니다. 표 계산 프로그램에서 'CSV UTF-8 (쉼표로 분리)' 형식으로 다시 저장해 주세요.",
  missingColumns: (names) => "파일 첫 줄에 꼭 있어야 할 항목이 없습니다: " + names.join(", "),
  noReadableRows: "읽을 수 있는 게임 기록이 없습니다.",
  skipped: (count) => "형식이 맞지 않는 줄 " + count + "개는 건너뛰었습니다.",
  sessionRowsSkipped: (count) =>
    "게임 기록 파일에서 형식이 맞지 않는 " + count + "줄을 건너뛰었습니다.",
  answerRowsSkipped: (count) =>
    "문항별 기록 파일에서 형식이 맞지 않는 " + count + "줄을 건너뛰었습니다.",
  otherFiles: (count) => "벼리솜 기록이 아닌 파일 " + count + "개는 읽지 않았습니다.",
  tooLarge: "파일이 너무 큽니다. 벼리솜 기록 파일이 맞는지 확인해 주세요.",
  unreadable: "파일을 읽지 못했습니다. 다시 골라 주세요.",
  noFiles: "고른 곳에 CSV 파일이 없습니다. 벼리솜 기록 파일이 있는 폴더를 골라 주세요.",
  reading: "기록을 읽는 중입니다…",
  storedNone:
    "이 브라우저에 저장된 기록이 없습니다. 이 브라우저에서 게임을 한 번 하고 나면 기록이 생깁니다.",
  storedNobody:
    "이 기기는 여러 어르신이 함께 쓰는 기관의 기기입니다. 게임 화면의 ‘누구세요?’에서 이름을 고르신 뒤에 ‘기록 보기’를 눌러 주세요.",
  storedUnreadable:
    "이 브라우저에 저장된 기록을 지금은 읽지 못했습니다. 지워진 기록은 없습니다. 잠시 뒤 화면을 새로 고쳐 보세요.",
  storedSource: "이 브라우저에 저장된 기록",
  fileSource: (names) => "읽은 파일: " + names.join(", "),
  weeksCut: (count) => "최근 " + count + "주만 보여 드립니다.",
  noAccuracyPoints: "정답률을 낼 수 있는 게임이 없습니다. (답한 문항이 있는 게임만 그립니다.)",
  needAnswerLog:
    "규칙 종류별·약별 정답률과 응답 시간은 문항별 기록 파일(" +
    ANSWER_FILE_NAME +
    ")이 있어야 보여 드릴 수 있습니다. 게임 기록 파일과 함께 골라 주세요.",
  answerLogEmpty: "문항별 기록 파일에 아직 읽을 수 있는 답이 없습니다.",
  needAnswerLogShort: "문항별 기록이 있어야 알 수 있음",
};

// What the help under the file buttons says, for the person holding the page.
export const HELP = {
  // The page of the browser build, with this browser's records at hand.
  browser:
    "이 브라우저에서 하신 게임 기록은 이 화면을 열면 바로 보입니다. 다른 기기의 게임 화면에서 " +
    "'게임 기록 내려받기'로 받은 파일이 있으면 위 버튼으로 고르세요. 게임 기록 파일(" +
    SESSION_FILE_NAME +
    ")과 문항별 기록 파일(" +
    ANSWER_FILE_NAME +
    ")을 함께 고르시면 더 자세히 보여 드립니다.",
  // The page of the browser build, without its records.
  served:
    "게임 화면의 '게임 기록 내려받기'로 받은 파일을 고르세요. 게임 기록 파일(" +
    SESSION_FILE_NAME +
    ")과 문항별 기록 파일(" +
    ANSWER_FILE_NAME +
    ")을 함께 고르시면 더 자세히 보여 드립니다.",
  // The copy installed with the program, opened from the disk.
  installed:
    "컴퓨터에 설치된 벼리솜의 기록은 보통 홈 폴더 안의 .local/share/byeorisom 폴더에 있습니다 " +
    "(숨은 폴더라서 파일 고르기 창에서 Ctrl+H를 누르면 보입니다). 그 폴더를 '폴더 고르기'로 " +
    "통째로 고르시거나, 게임 기록 파일(" +
    SESSION_FILE_NAME +
    ")과 문항별 기록 파일(" +
    ANSWER_FILE_NAME +
    ")을 함께 고르세요.",
};

// Words of the page that are not sentences: the heading over the file buttons, and the
// charts' names, axes and labels.
export const LABELS = {
  chooseTitle: "기록 파일 열기",
  chooseAnotherTitle: "다른 기록 파일 열기",
  accuracyChart: "날짜별 정답률 그래프",
  accuracyAxis: "정답률 (%)",
  dateAxis: "날짜 (세로줄은 월요일)",
  weeklyChart: "주별 게임 시간 그래프",
  minutesAxis: "분",
  weekAxis: "주 (월요일 날짜)",
  percent: (value) => value + "%",
  year: (year) => year + "년",
};

// ---- Reading the files ----

// The text without the byte-order mark that the answer log and spreadsheet programs carry.
export function withoutBom(text) {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

// Splits CSV text into records of fields. Quoted fields may hold commas, doubled quotes
// and line ends; a record ends with CRLF, LF or CR, and the last may have no line end.
// A record whose quotes never close runs to the end of the text and is marked broken.
function parseCsv(text) {
  const records = [];
  let fields = [];
  let field = "";
  let inQuotes = false;
  let fieldWasQuoted = false;
  let recordStarted = false;
  const endField = () => {
    fields.push(field);
    field = "";
    fieldWasQuoted = false;
  };
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (inQuotes) {
      if (c !== '"') {
        field += c;
      } else if (text[i + 1] === '"') {
        field += '"';
        i++;
      } else {
        inQuotes = false;
      }
      continue;
    }
    if (c === '"' && field === "" && !fieldWasQuoted) {
      inQuotes = true;
      fieldWasQuoted = true;
      recordStarted = true;
    } else if (c === ",") {
      endField();
      recordStarted = true;
    } else if (c === "\r" || c === "\n") {
      endField();
      records.push({ fields: fields, broken: false });
      fields = [];
      recordStarted = false;
      if (c === "\r" && text[i + 1] === "\n") {
        i++;
      }
    } else {
      field += c;
      recordStarted = true;
    }
  }
  if (inQuotes || recordStarted) {
    endField();
    records.push({ fields: fields, broken: inQuotes });
  }
  return records;
}

function isBlankRecord(record) {
  return !record.broken && record.fields.length === 1 && record.fields[0].trim() === "";
}

// A whole count as the game writes it: decimal digits, nothing else.
function parseCount(text) {
  return /^\d{1,12}$/.test(text) ? Number(text) : null;
}

// A local date-time as the game writes it (2025-03-14T09:05:07), or null when it is not
// one or names a day that does not exist. A space for the T and missing seconds are
// accepted, since spreadsheet programs save it so.
function parseLocalDateTime(text) {
  const match = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2}))?$/.exec(text);
  if (!match) {
    return null;
  }
  const parts = match.slice(1).map((part) => (part === undefined ? 0 : Number(part)));
  const date = new Date(parts[0], parts[1] - 1, parts[2], parts[3], parts[4], parts[5]);
  const sameDay =
    date.getFullYear() === parts[0] &&
    date.getMonth() === parts[1] - 1 &&
    date.getDate() === parts[2];
  // A clock moved forward skips an hour; only the day must exist.
  if (!sameDay || parts[3] > 23 || parts[4] > 59 || parts[5] > 59) {
    return null;
  }
  return date;
}

const has = (object, key) => Object.prototype.hasOwnProperty.call(object, key);

// A game record written straight after a line without its line end (a file saved by hand,
// junk at its end) is glued to it: cut again before each field that ends with the game's
// key, so the record reads on its own and what went before is one more line.
function unglued(record) {
  if (record.broken) {
    return [record];
  }
  const pieces = [];
  let fields = [];
  record.fields.forEach((field, index) => {
    if (field.endsWith(GAME_KEY) && (index > 0 || field !== GAME_KEY)) {
      pieces.push({ fields: fields.concat(field.slice(0, -GAME_KEY.length)), broken: false });
      fields = [GAME_KEY];
    } else {
      fields.push(field);
    }
  });
  pieces.push({ fields: fields, broken: false });
  return pieces;
}

const isGameRecord = (record) =>
  !record.broken &&
  record.fields.length === SESSION_HEADER.length &&
  record.fields[0].trim() === GAME_KEY;
const isSessionHeader = (record) =>
  record.fields.map((name) => name.trim()).join(",") === SESSION_HEADER.join(",");

// The records of a text, blank lines left out, and the header's column positions. A text
// of game records without the session file's header line is read with the game's columns.
function tableOf(text) {
  const records = parseCsv(withoutBom(text))
    .filter((record) => !isBlankRecord(record))
    .flatMap(unglued);
  if (records.length === 0) {
    return null;
  }
  let table = headedBy(records);
  if (!kindOfTable(table) && records.some(isGameRecord)) {
    const rest = records.filter((record) => !isSessionHeader(record));
    table = headedBy([{ fields: SESSION_HEADER, broken: false }].concat(rest));
  }
  return table;
}

// The records with their first taken as the header, and its column positions.
function headedBy(records) {
  const header = records[0].fields.map((name) => name.trim());
  const column = {};
  header.forEach((name, index) => {
    if (!has(column, name)) {
      column[name] = index;
    }
  });
  return { records: records, header: header, column: column };
}

const missingOf = (table, names) => names.filter((name) => !has(table.column, name));

// Whether a file's first line would be one of the game's headers with commas for its
// semicolons: the file was saved again by a spreadsheet set to use semicolons.
function savedWithSemicolons(table) {
  const names = table.header
    .join(",")
    .split(";")
    .map((name) => name.trim());
  return (
    names.length > 1 &&
    [SESSION_COLUMNS, ANSWER_COLUMNS].some((columns) =>
      columns.every((column) => names.includes(column)),
    )
  );
}

// Which of the game's files a text is, told by its header: "sessions", "answers" or null.
function kindOfTable(table) {
  if (table.records[0].broken) {
    return null;
  }
  if (missingOf(table, SESSION_COLUMNS).length === 0) {
    return "sessions";
  }
  return missingOf(table, ANSWER_COLUMNS).length === 0 ? "answers" : null;
}

// The rows of a table that `toRow` accepts, and how many it did not.
function rowsOf(table, toRow) {
  const rows = [];
  let skipped = 0;
  for (const record of table.records.slice(1)) {
    const whole = !record.broken && record.fields.length === table.header.length;
    const row = whole ? toRow(record.fields, table.column) : null;
    if (row) {
      rows.push(row);
    } else {
      skipped++;
    }
  }
  return { rows: rows, skipped: skipped };
}

function valueOf(fields, column, name) {
  return fields[column[name]].trim();
}

// One session of the session file, or null when a field is not what the game writes.
function toSession(fields, column) {
  const value = (name) => valueOf(fields, column, name);
  const status = value("status");
  if (!has(STATUS_TEXTS, status)) {
    return null;
  }
  for (const name of COUNT_COLUMNS) {
    if (has(column, name) && parseCount(value(name)) === null) {
      return null;
    }
  }
  for (const name of DATE_COLUMNS) {
    if (has(column, name) && parseLocalDateTime(value(name)) === null) {
      return null;
    }
  }
  const correct = parseCount(value("correct_actions"));
  const wrong = parseCount(value("wrong_actions"));
  return {
    status: status,
    start: parseLocalDateTime(value("started_at")),
    seconds: parseCount(value("duration_seconds")),
    correct: correct,
    wrong: wrong,
    answers: correct + wrong,
  };
}

// A count from `low` to `high`, or null.
function countIn(text, low, high) {
  const count = parseCount(text);
  return count !== null && count >= low && count <= high ? count : null;
}

// One answer of the answer log, or null when a field is not what the game writes.
function toAnswer(fields, column) {
  const value = (name) => valueOf(fields, column, name);
  const start = parseLocalDateTime(value("session_started_at"));
  const level = countIn(value("level"), 1, TOTAL_LEVELS);
  const question = countIn(value("question"), 1, QUESTIONS_PER_LEVEL);
  const kind = value("kind");
  const medicine = value("medicine");
  const correct = value("correct");
  const milliseconds = parseCount(value("response_ms"));
  const valid =
    start !== null &&
    level !== null &&
    question !== null &&
    has(KIND_TEXTS, kind) &&
    medicine !== "" &&
    (correct === "0" || correct === "1") &&
    milliseconds !== null;
  if (!valid) {
    return null;
  }
  return {
    start: start,
    level: level,
    question: question,
    kind: kind,
    medicine: medicine,
    correct: correct === "1",
    milliseconds: milliseconds,
  };
}

// ---- Figures ----

// Whole-number percent of right answers, or null when nothing was answered.
function accuracy(correct, wrong) {
  const answers = correct + wrong;
  return answers === 0 ? null : Math.round((100 * correct) / answers);
}

function minutesOf(seconds) {
  return Math.round(seconds / 60);
}

function mondayOf(date) {
  const daysSinceMonday = (date.getDay() + 6) % 7;
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() - daysSinceMonday);
}

function addDays(date, days) {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

function pad2(number) {
  return (number < 10 ? "0" : "") + number;
}

function dateKey(date) {
  return date.getFullYear() + "-" + pad2(date.getMonth() + 1) + "-" + pad2(date.getDate());
}

// Days from `origin`'s calendar day to `date`, the time of day as a fraction. Counted on
// the calendar, so a clock change in between does not shift a day.
function daysSince(origin, date) {
  const day = (d) => Date.UTC(d.getFullYear(), d.getMonth(), d.getDate());
  const fraction = (date.getHours() * 60 + date.getMinutes()) / (24 * 60);
  return Math.round((day(date) - day(origin)) / DAY_MS) + fraction;
}

// Every Monday from the week of `first` to the week of `last`, weeks without play included.
function mondaysBetween(first, last) {
  const mondays = [];
  const end = mondayOf(last);
  for (let monday = mondayOf(first); monday <= end; monday = addDays(monday, 7)) {
    mondays.push(monday);
  }
  return mondays;
}

// Minutes played in every week from the first game's to the last one's.
function weeklyMinutes(games) {
  const secondsByWeek = new Map();
  for (const game of games) {
    const key = dateKey(mondayOf(game.start));
    secondsByWeek.set(key, (secondsByWeek.get(key) || 0) + game.seconds);
  }
  return mondaysBetween(games[0].start, games[games.length - 1].start).map((monday) => ({
    monday: monday,
    key: dateKey(monday),
    minutes: minutesOf(secondsByWeek.get(dateKey(monday)) || 0),
  }));
}

function totalsOf(sessions, games) {
  const totals = { games: games.length, completed: 0, seconds: 0, correct: 0, wrong: 0 };
  for (const game of games) {
    totals.completed += game.status === "completed" ? 1 : 0;
    totals.seconds += game.seconds;
    totals.correct += game.correct;
    totals.wrong += game.wrong;
  }
  totals.abandoned = sessions.length - games.length;
  return totals;
}

// Right answers and all answers of the games counted for the trend in a span of days.
function pooled(games, origin, fromDay, toDay) {
  const sum = { correct: 0, answers: 0 };
  for (const game of games) {
    const day = Math.floor(daysSince(origin, game.start));
    if (game.answers >= MIN_TREND_ANSWERS && day >= fromDay && day <= toDay) {
      sum.correct += game.correct;
      sum.answers += game.answers;
    }
  }
  return sum;
}

// One plain sentence on how accuracy moved: the first two weeks of the records against the
// last two, answers pooled; or, when there is too little to say that, why. The accuracy
// it gives for the whole time is the one in the totals, every game counted; the two weeks
// it compares leave out games with few answers, and it says so when there are any.
function trendSentence(games) {
  const counted = games.filter((game) => game.answers >= MIN_TREND_ANSWERS);
  const totals = totalsOf(games, games);
  const overall = accuracy(totals.correct, totals.wrong);
  if (counted.length === 0) {
    return (
      "답이 " +
      MIN_TREND_ANSWERS +
      "개 이상인 게임이 아직 없어 정답률의 흐름을 말하기 어렵습니다." +
      (overall === null ? "" : " 지금까지의 정답률은 " + overall + "%입니다.")
    );
  }
  const origin = counted[0].start;
  const lastDay = Math.floor(daysSince(origin, counted[counted.length - 1].start));
  if (lastDay < 2 * WINDOW_DAYS - 1) {
    return (
      "기록이 4주가 되지 않아 처음과 최근을 견주기는 이릅니다. 지금까지의 정답률은 " +
      overall +
      "%입니다."
    );
  }
  const first = pooled(counted, origin, 0, WINDOW_DAYS - 1);
  const last = pooled(counted, origin, lastDay - WINDOW_DAYS + 1, lastDay);
  if (first.answers < MIN_WINDOW_ANSWERS || last.answers < MIN_WINDOW_ANSWERS) {
    return (
      "처음 2주나 최근 2주에 답한 문항이 적어 정답률의 흐름을 말하기 어렵습니다. 전체 정답률은 " +
      overall +
      "%입니다."
    );
  }
  const before = Math.round((100 * first.correct) / first.answers);
  const now = Math.round((100 * last.correct) / last.answers);
  const change = now - before;
  const start = "최근 2주 정답률 " + now + "%, 처음 2주(" + before + "%)";
  const left = games.length - counted.length;
  const leftOut =
    left > 0
      ? " (답이 " + MIN_TREND_ANSWERS + "개보다 적은 게임 " + left + "회는 이 비교에서 뺐습니다.)"
      : "";
  if (Math.abs(change) < SIMILAR_POINTS) {
    return start + "와 비슷합니다." + leftOut;
  }
  return (
    start +
    "보다 " +
    Math.abs(change) +
    "%포인트 " +
    (change > 0 ? "높습니다." : "낮습니다.") +
    leftOut
  );
}

// Right answers out of all answers for each value of `keyOf`, in first-seen order.
function accuracyBy(answers, keyOf) {
  const groups = new Map();
  for (const answer of answers) {
    const key = keyOf(answer);
    const group = groups.get(key) || { key: key, answers: 0, correct: 0 };
    group.answers++;
    group.correct += answer.correct ? 1 : 0;
    groups.set(key, group);
  }
  return [...groups.values()].map((group) => ({
    ...group,
    value: accuracy(group.correct, group.answers - group.correct),
  }));
}

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The median answer time of every week, weeks without answers included (null there).
function weeklyResponse(answers, first, last) {
  const byWeek = new Map();
  for (const answer of answers) {
    const key = dateKey(mondayOf(answer.start));
    if (!byWeek.has(key)) {
      byWeek.set(key, []);
    }
    byWeek.get(key).push(answer.milliseconds);
  }
  return mondaysBetween(first, last).map((monday) => {
    const times = byWeek.get(dateKey(monday)) || [];
    return {
      monday: monday,
      key: dateKey(monday),
      answers: times.length,
      milliseconds: times.length === 0 ? null : median(times),
    };
  });
}

// ---- Korean wording ----

export function longDate(date) {
  return date.getFullYear() + "년 " + (date.getMonth() + 1) + "월 " + date.getDate() + "일";
}

function monthDay(date) {
  return date.getMonth() + 1 + "월 " + date.getDate() + "일";
}

function dateWithWeekday(date) {
  return longDate(date) + " (" + WEEKDAYS[date.getDay()] + ")";
}

function clockTime(date) {
  const hours = date.getHours();
  const half = hours < 12 ? "오전" : "오후";
  const hour12 = hours % 12 === 0 ? 12 : hours % 12;
  return half + " " + hour12 + ":" + pad2(date.getMinutes());
}

function minutesText(seconds) {
  const minutes = minutesOf(seconds);
  return minutes === 0 ? "1분 미만" : minutes + "분";
}

function hoursAndMinutes(minutes) {
  return Math.floor(minutes / 60) + "시간 " + (minutes % 60) + "분";
}

function percentText(value) {
  return value === null ? NO_VALUE : value + "%";
}

function secondsText(milliseconds) {
  return (milliseconds / 1000).toFixed(1) + "초";
}

export function shortDate(date) {
  return date.getMonth() + 1 + "/" + date.getDate();
}

// How the weekly answer time moved from the first week with answers to the last.
function responseSentence(weeks) {
  const played = weeks.filter((week) => week.milliseconds !== null);
  if (played.length < 2) {
    return "";
  }
  const first = played[0];
  const last = played[played.length - 1];
  const change = (last.milliseconds - first.milliseconds) / 1000;
  const span =
    monthDay(first.monday) +
    " 주 " +
    secondsText(first.milliseconds) +
    "에서 " +
    monthDay(last.monday) +
    " 주 " +
    secondsText(last.milliseconds);
  if (Math.abs(change) < SIMILAR_SECONDS) {
    return "답하는 데 걸린 시간은 " + span + "로 비슷합니다.";
  }
  return "답하는 데 걸린 시간이 " + span + "로 " + (change > 0 ? "늘었습니다." : "줄었습니다.");
}

// ---- For the caregivers' dashboard, which shows each player's trend ----

// How many sessions and games a session file's text holds, when the last began, and the
// trend in words; null when the text is not a session file.
export function summaryOf(sessionText) {
  const table = tableOf(String(sessionText));
  if (!table || kindOfTable(table) !== "sessions") {
    return null;
  }
  const sessions = rowsOf(table, toSession).rows.sort((a, b) => a.start - b.start);
  const games = sessions.filter((session) => session.answers > 0);
  return {
    sessions: sessions.length,
    games: games.length,
    last: sessions.length > 0 ? sessions[sessions.length - 1].start : null,
    trend: trendSentence(games),
  };
}

// The latest session in a player's two files, as the dashboard says it: when it began and
// how far it went ("3단계까지 마침", "2단계 도중에 멈춤"); null without a session.
export function latestSessionOf(sessionText, answerText) {
  const table = tableOf(String(sessionText));
  if (!table || kindOfTable(table) !== "sessions") {
    return null;
  }
  const sessions = rowsOf(table, toSession).rows.filter((session) => session.answers > 0);
  if (sessions.length === 0) {
    return null;
  }
  const latest = sessions.reduce((a, b) => (b.start > a.start ? b : a));
  const answers = tableOf(String(answerText || ""));
  const log = answers && kindOfTable(answers) === "answers" ? rowsOf(answers, toAnswer) : null;
  return {
    start: latest.start,
    text: outcomeOf(latest, reachOf(log).get(latest.start.getTime())).text,
  };
}

// ---- Which files to read, and what the report shows of them ----

// The files the page reads of those picked, dropped or found in a folder ({ name, size }):
// from a folder only its CSV files, up to a few dozen; never one too large to be the game's.
// Gives { files } (none when nothing was picked) or { problem }.
export function filesToRead(files, fromFolder) {
  let chosen = [...files];
  if (fromFolder) {
    chosen = chosen.filter((file) => /\.csv$/i.test(file.name)).slice(0, MAX_FOLDER_FILES);
    if (chosen.length === 0) {
      return problem("problem", MESSAGES.noFiles);
    }
  }
  if (chosen.length === 0) {
    return { files: [] };
  }
  const small = chosen.filter((file) => file.size <= MAX_FILE_BYTES);
  return small.length === 0 ? problem("problem", MESSAGES.tooLarge) : { files: small };
}

// The files to report on from this browser's stored texts: { files } or { problem } when
// there is no session yet. A log of answers that is empty or was not read leaves it out.
export function storedFiles(sessionText, answerText) {
  if (typeof sessionText !== "string" || sessionText.trim() === "") {
    return problem("info", MESSAGES.storedNone);
  }
  const files = [{ name: SESSION_FILE_NAME, text: withoutBom(sessionText) }];
  if (typeof answerText === "string" && answerText.trim() !== "") {
    files.push({ name: ANSWER_FILE_NAME, text: withoutBom(answerText) });
  }
  return { files: files };
}

function problem(kind, title, detail) {
  return { problem: { kind: kind, title: title, detail: detail || "" } };
}

// Picks, among several files, the one the game named so, else the first of that kind.
function pick(candidates, name) {
  return candidates.find((file) => file.name === name) || candidates[0] || null;
}

// The report of some files ({ name, text }): the session file and the answer log are told
// apart by their first line, whatever the files are called. Gives { report } or, when the
// files cannot make one, { problem: { kind, title, detail } } ("problem" or "info"). `source`
// says where the records came from (else the files read are named); `now` dates the report.
export function reportOf(files, source, now = new Date()) {
  const read = files.map((file) => ({ name: file.name, table: tableOf(String(file.text)) }));
  const known = (kind) => read.filter((file) => file.table && kindOfTable(file.table) === kind);
  const sessionFile = pick(known("sessions"), SESSION_FILE_NAME);
  const answerFile = pick(known("answers"), ANSWER_FILE_NAME);
  const unknown = read.filter((file) => file.table && !kindOfTable(file.table));
  const semicolonFiles = unknown.filter((file) => savedWithSemicolons(file.table)).length;
  if (!sessionFile) {
    if (semicolonFiles > 0) {
      return problem("problem", MESSAGES.semicolons);
    }
    if (answerFile) {
      return problem("problem", MESSAGES.onlyAnswers);
    }
    if (unknown.length === 0) {
      return problem("problem", MESSAGES.empty);
    }
    const missing = unknown.length === 1 ? missingOf(unknown[0].table, SESSION_COLUMNS) : [];
    const detail = missing.length > 0 ? MESSAGES.missingColumns(missing) : "";
    return problem("problem", MESSAGES.unknownHeader, detail);
  }
  const sessionLog = rowsOf(sessionFile.table, toSession);
  if (sessionLog.rows.length === 0) {
    return sessionLog.skipped === 0
      ? problem("info", MESSAGES.noSessions)
      : problem("problem", MESSAGES.noReadableRows, MESSAGES.skipped(sessionLog.skipped));
  }
  // Rows come in the order the sessions ended; the report reads by when they began.
  sessionLog.rows.sort((a, b) => a.start - b.start);
  const answerLog = answerFile ? rowsOf(answerFile.table, toAnswer) : null;
  const used = [sessionFile, answerFile].filter(Boolean).map((file) => file.name);
  const notes = [];
  if (semicolonFiles > 0) {
    notes.push(MESSAGES.semicolonNote(semicolonFiles));
  }
  if (unknown.length > semicolonFiles) {
    notes.push(MESSAGES.otherFiles(unknown.length - semicolonFiles));
  }
  return {
    report: reportData(sessionLog, answerLog, source || MESSAGES.fileSource(used), notes, now),
  };
}

// Everything the report shows, as texts and the figures its charts are drawn from. A note
// that is "" is not shown.
function reportData(sessionLog, answerLog, source, otherNotes, now) {
  const sessions = sessionLog.rows;
  // A session closed before any answer is no game: it keeps a row but gets no number.
  const games = sessions.filter((session) => session.answers > 0);
  games.forEach((game, index) => {
    game.number = index + 1;
  });
  const first = sessions[0].start;
  const last = sessions[sessions.length - 1].start;
  const lastDay = dateKey(first) === dateKey(last) ? "" : " ~ " + longDate(last);
  const weeks = games.length === 0 ? [] : weeklyMinutes(games);
  const shownWeeks = weeks.slice(-MAX_WEEKS);
  const details = answerDetails(answerLog, games);
  const reach = reachOf(answerLog);
  return {
    source: source,
    period: "기간: " + longDate(first) + lastDay,
    trend: trendSentence(games),
    totals: totalBoxes(sessions, games, answerLog && answerLog.rows, reach),
    rows: sessions.map((session) => sessionRow(session, reach.get(session.start.getTime()))),
    // What the charts draw; null when no game has an answer.
    accuracyChart: games.length === 0 ? null : accuracyPoints(games),
    weeklyMinutes: shownWeeks,
    details: details,
    notes: {
      skipped: sessionLog.skipped > 0 ? MESSAGES.sessionRowsSkipped(sessionLog.skipped) : "",
      answerSkipped:
        answerLog && answerLog.skipped > 0 ? MESSAGES.answerRowsSkipped(answerLog.skipped) : "",
      otherFiles: otherNotes.join(" "),
      accuracy: games.length === 0 ? MESSAGES.noAccuracyPoints : "",
      weekly: weeks.length > shownWeeks.length ? MESSAGES.weeksCut(MAX_WEEKS) : "",
      answersMissing: details ? "" : answerLog ? MESSAGES.answerLogEmpty : MESSAGES.needAnswerLog,
    },
    madeOn: "만든 날: " + longDate(now),
  };
}

// How far each session went, by its start time: the highest level whose last question it
// answered, and where its last answer was. Answers are in the order they were given.
function reachOf(answerLog) {
  const reach = new Map();
  for (const answer of answerLog ? answerLog.rows : []) {
    const key = answer.start.getTime();
    const seen = reach.get(key) || { finished: 0, last: null };
    if (answer.question === QUESTIONS_PER_LEVEL) {
      seen.finished = Math.max(seen.finished, answer.level);
    }
    seen.last = answer;
    reach.set(key, seen);
  }
  return reach;
}

// What a session came to: "completed" (every level), "level_end" (it ended where a level
// ends), "stopped" (in the middle of a level), with the words that say it; from the status
// alone when its answers are not at hand.
function outcomeOf(session, reach) {
  if (session.status === "completed") {
    return { kind: "completed", text: STATUS_TEXTS.completed };
  }
  if (!reach || !reach.last) {
    return { kind: session.status, text: STATUS_TEXTS[session.status] };
  }
  if (reach.last.question === QUESTIONS_PER_LEVEL) {
    return { kind: "level_end", text: FINISHED_UP_TO(reach.last.level) };
  }
  return { kind: "stopped", text: STOPPED_IN(reach.last.level) };
}

// One row of the table of sessions, as its cells read.
function sessionRow(session, reach) {
  const game = session.answers > 0;
  const outcome = outcomeOf(session, reach);
  return {
    game: game,
    number: game ? String(session.number) : NO_VALUE,
    day: dateWithWeekday(session.start),
    time: clockTime(session.start),
    minutes: minutesText(session.seconds),
    result: game ? outcome.text : NO_ANSWER_STATUS,
    // "completed", "level_end", "stopped", or "none" for a session without answers.
    resultKind: game ? outcome.kind : "none",
    correct: String(session.correct),
    wrong: String(session.wrong),
    accuracy: percentText(accuracy(session.correct, session.wrong)),
  };
}

// The boxes of totals, each a value and the lines under it, by the name of its box.
function totalBoxes(sessions, games, answers, reach) {
  const totals = totalsOf(sessions, games);
  const minutes = minutesOf(totals.seconds);
  const outcomes = games.map((game) => outcomeOf(game, reach.get(game.start.getTime())).kind);
  const count = (kind) => outcomes.filter((outcome) => outcome === kind).length;
  const sessionLines =
    count("level_end") > 0 || (answers && answers.length > 0)
      ? [
          "끝까지 마침 " + count("completed") + "회",
          "단계를 마치고 멈춤 " + count("level_end") + "회",
          "단계 도중에 멈춤 " + count("stopped") + "회",
        ]
      : [
          "끝까지 마침 " + totals.completed + "회",
          "중간에 멈춤 " + (totals.games - totals.completed) + "회",
        ];
  if (totals.abandoned > 0) {
    sessionLines.push("답 없이 닫은 " + totals.abandoned + "회는 세지 않음");
  }
  const box = (value, lines) => ({ value: value, lines: lines });
  const highest =
    answers && answers.length > 0 ? Math.max(...answers.map((answer) => answer.level)) : null;
  return {
    sessions: box(totals.games + "회", sessionLines),
    minutes: box(minutes + "분", minutes >= 60 ? [hoursAndMinutes(minutes)] : []),
    average: box(totals.games === 0 ? NO_VALUE : minutesText(totals.seconds / totals.games), [
      "게임 한 번에 걸린 시간",
    ]),
    answers: box(totals.correct + totals.wrong + "개", [
      "맞음 " + totals.correct,
      "틀림 " + totals.wrong,
    ]),
    accuracy: box(percentText(accuracy(totals.correct, totals.wrong)), ["맞힌 답의 비율"]),
    level:
      highest === null
        ? box(NO_VALUE, [MESSAGES.needAnswerLogShort])
        : box(highest + "단계", [TOTAL_LEVELS + "단계 중"]),
  };
}

// What the chart of accuracy draws, on a calendar of whole weeks from the first game's
// Monday (`days` long), so weeks without play show as gaps: each game at its own day and time
// (`day`, counted from that Monday), its accuracy, its size (`area`, its answers against the
// game with the most), faint when it has few answers; and each week's pooled accuracy of the
// games with enough answers (null for a week with none), the trend line's marks.
function accuracyPoints(games) {
  const mondays = mondaysBetween(games[0].start, games[games.length - 1].start);
  const origin = mondays[0];
  const weeks = mondays.map(() => ({ correct: 0, answers: 0 }));
  for (const game of games) {
    if (game.answers >= MIN_TREND_ANSWERS) {
      const week = weeks[Math.floor(daysSince(origin, game.start) / 7)];
      week.correct += game.correct;
      week.answers += game.answers;
    }
  }
  const most = Math.max(...games.map((game) => game.answers));
  return {
    days: mondays.length * 7,
    mondays: mondays.map((monday, index) => ({ date: monday, day: index * 7 })),
    weeks: weeks.map((week, index) => {
      const value = week.answers === 0 ? null : (100 * week.correct) / week.answers;
      return {
        key: dateKey(mondays[index]),
        middle: index * 7 + 3.5,
        value: value,
        percent: value === null ? null : Math.round(value),
      };
    }),
    points: games.map((game) => {
      const value = accuracy(game.correct, game.wrong);
      return {
        number: game.number,
        start: game.start,
        key: dateKey(game.start),
        day: daysSince(origin, game.start),
        exact: (100 * game.correct) / game.answers,
        value: value,
        answers: game.answers,
        area: game.answers / most,
        faint: game.answers < MIN_TREND_ANSWERS,
        // Its own day, read out and shown on hover.
        title:
          dateWithWeekday(game.start) +
          " " +
          clockTime(game.start) +
          ", 정답률 " +
          value +
          "% (답 " +
          game.answers +
          "개)",
      };
    }),
  };
}

// A table of accuracy by some grouping, as its rows read.
function shareRows(groups, nameOf) {
  return groups.map((group) => ({
    key: group.key,
    name: nameOf(group.key),
    value: group.value,
    share: percentText(group.value),
    count: group.correct + " / " + group.answers + "개",
  }));
}

// What needs the answer log: accuracy by kind of rule and by medicine, and the answer time
// of every week with its sentence; null when there is no answer to show.
function answerDetails(answerLog, games) {
  if (!answerLog || answerLog.rows.length === 0) {
    return null;
  }
  const answers = answerLog.rows;
  const byKind = accuracyBy(answers, (answer) => answer.kind);
  const kindOrder = Object.keys(KIND_TEXTS);
  byKind.sort((a, b) => kindOrder.indexOf(a.key) - kindOrder.indexOf(b.key));
  // The medicine remembered least first: that is what a caregiver can help with.
  const byMedicine = accuracyBy(answers, (answer) => answer.medicine);
  byMedicine.sort((a, b) => a.value - b.value || a.key.localeCompare(b.key, "ko"));
  const starts = answers.map((answer) => answer.start).concat(games.map((game) => game.start));
  const first = new Date(Math.min(...starts));
  const last = new Date(Math.max(...starts));
  const weeks = weeklyResponse(answers, first, last);
  return {
    byKind: shareRows(byKind, (key) => KIND_TEXTS[key]),
    byMedicine: shareRows(byMedicine, (key) => key),
    responseWeeks: weeks.map((week) => ({
      key: week.key,
      played: week.milliseconds !== null,
      week: monthDay(week.monday) + " 주",
      answers: week.answers === 0 ? "게임 안 함" : week.answers + "개",
      seconds: week.milliseconds === null ? NO_VALUE : secondsText(week.milliseconds),
    })),
    responseSentence: responseSentence(weeks),
  };
}
