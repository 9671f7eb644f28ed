// The caregiver's report page: reads the game's session file (picked, dropped, or the copy
// this browser keeps for the game), checks it, and shows every session, a chart of accuracy,
// a chart of minutes per week and the totals. Texts go into the page as text, never as
// markup, and nothing is sent anywhere: the file is read on this device only.
(function () {
  "use strict";

  const SESSION_FILE_NAME = "vantel_55_medication_prospective_sessions.csv";
  // The browser build keeps its session folder in IndexedDB through Emscripten's IDBFS: one
  // database per mounted folder, each file one entry keyed by its full path.
  const STORED_DATABASE = "/sessions";
  const STORED_STORE = "FILE_DATA";
  const STORED_KEY = "/sessions/session_logs/" + SESSION_FILE_NAME;

  // Columns the report needs; the game writes more, and their order does not matter.
  const REQUIRED_COLUMNS = [
    "status",
    "started_at",
    "duration_seconds",
    "correct_actions",
    "wrong_actions",
  ];
  // Columns that, when present, must hold what the game writes for the row to be trusted.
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
  const STATUS_TEXTS = { completed: "끝까지 마침", stopped: "중간에 멈춤" };
  const WEEKDAYS = ["일", "월", "화", "수", "목", "금", "토"];
  // A file larger than this is not a session file (years of daily play stay far below it).
  const MAX_FILE_BYTES = 20 * 1024 * 1024;
  // The weekly chart shows at most this many of the latest weeks, so bars stay readable.
  const MAX_WEEKS = 26;
  const NO_ACCURACY = "—";

  const MESSAGES = {
    empty: "파일이 비어 있습니다. 게임을 한 번 이상 한 뒤의 기록 파일을 골라 주세요.",
    noSessions: "이 파일에는 아직 게임 기록이 없습니다. 게임을 한 번 하고 나면 기록이 생깁니다.",
    unknownHeader:
      "벼리솜 기록 파일이 아닌 것 같습니다. 이름이 " +
      SESSION_FILE_NAME +
      " 인 파일을 골라 주세요.",
    missingColumns: (names) => "파일 첫 줄에 꼭 있어야 할 항목이 없습니다: " + names.join(", "),
    noReadableRows: "읽을 수 있는 게임 기록이 없습니다.",
    skipped: (count) => "형식이 맞지 않는 줄 " + count + "개는 건너뛰었습니다.",
    tooLarge: "파일이 너무 큽니다. 벼리솜 기록 파일이 맞는지 확인해 주세요.",
    unreadable: "파일을 읽지 못했습니다. 다시 골라 주세요.",
    reading: "기록을 읽는 중입니다…",
    storedNone:
      "이 브라우저에 저장된 기록이 없습니다. 이 브라우저에서 게임을 한 번 하고 나면 기록이 생깁니다.",
    storedUnreadable:
      "이 브라우저에 저장된 기록을 읽지 못했습니다. 게임 화면의 '기록 내려받기'로 파일을 받아 열어 보세요.",
    storedSource: "이 브라우저에 저장된 기록",
    fileSource: (name) => "읽은 파일: " + name,
    weeksCut: (count) => "최근 " + count + "주만 보여 드립니다.",
    noAccuracyPoints: "정답률을 낼 수 있는 회차가 없습니다. (답한 문제가 있는 회차만 그립니다.)",
  };

  // ---- Reading the file ----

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

  // One session of the file, or null when a field is not what the game writes.
  function toSession(fields, column) {
    const value = (name) => fields[column[name]].trim();
    const present = (name) => Object.prototype.hasOwnProperty.call(column, name);
    const status = value("status");
    if (!Object.prototype.hasOwnProperty.call(STATUS_TEXTS, status)) {
      return null;
    }
    for (const name of COUNT_COLUMNS) {
      if (present(name) && parseCount(value(name)) === null) {
        return null;
      }
    }
    for (const name of DATE_COLUMNS) {
      if (present(name) && parseLocalDateTime(value(name)) === null) {
        return null;
      }
    }
    return {
      status: status,
      start: parseLocalDateTime(value("started_at")),
      seconds: parseCount(value("duration_seconds")),
      correct: parseCount(value("correct_actions")),
      wrong: parseCount(value("wrong_actions")),
    };
  }

  // The sessions of a file, oldest first, and how many rows were skipped; or an error:
  // "empty" or "header" (with the missing column names).
  function readSessions(text) {
    const records = parseCsv(text).filter((record) => !isBlankRecord(record));
    if (records.length === 0) {
      return { error: "empty" };
    }
    const header = records[0].fields.map((name) => name.trim());
    const column = {};
    header.forEach((name, index) => {
      if (!Object.prototype.hasOwnProperty.call(column, name)) {
        column[name] = index;
      }
    });
    const missing = REQUIRED_COLUMNS.filter(
      (name) => !Object.prototype.hasOwnProperty.call(column, name),
    );
    if (records[0].broken || missing.length > 0) {
      return { error: "header", missing: missing };
    }
    const sessions = [];
    let skipped = 0;
    for (const record of records.slice(1)) {
      const whole = !record.broken && record.fields.length === header.length;
      const session = whole ? toSession(record.fields, column) : null;
      if (session) {
        sessions.push(session);
      } else {
        skipped++;
      }
    }
    // Rows come in the order the sessions ended; the report reads by when they began.
    sessions.sort((a, b) => a.start - b.start);
    return { sessions: sessions, skipped: skipped };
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

  function pad2(number) {
    return (number < 10 ? "0" : "") + number;
  }

  function dateKey(date) {
    return date.getFullYear() + "-" + pad2(date.getMonth() + 1) + "-" + pad2(date.getDate());
  }

  // Minutes played in every week from the first session's to the last one's, weeks without
  // play included, each week starting on Monday.
  function weeklyMinutes(sessions) {
    const secondsByWeek = new Map();
    for (const session of sessions) {
      const key = dateKey(mondayOf(session.start));
      secondsByWeek.set(key, (secondsByWeek.get(key) || 0) + session.seconds);
    }
    const weeks = [];
    const last = mondayOf(sessions[sessions.length - 1].start);
    for (
      let monday = mondayOf(sessions[0].start);
      monday <= last;
      monday = new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + 7)
    ) {
      const key = dateKey(monday);
      weeks.push({ monday: monday, key: key, minutes: minutesOf(secondsByWeek.get(key) || 0) });
    }
    return weeks;
  }

  function totalsOf(sessions) {
    const totals = { sessions: sessions.length, completed: 0, seconds: 0, correct: 0, wrong: 0 };
    for (const session of sessions) {
      totals.completed += session.status === "completed" ? 1 : 0;
      totals.seconds += session.seconds;
      totals.correct += session.correct;
      totals.wrong += session.wrong;
    }
    return totals;
  }

  // ---- Korean wording ----

  function longDate(date) {
    return date.getFullYear() + "년 " + (date.getMonth() + 1) + "월 " + date.getDate() + "일";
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
    return value === null ? NO_ACCURACY : value + "%";
  }

  function shortDate(date) {
    return date.getMonth() + 1 + "/" + date.getDate();
  }

  // ---- Charts (inline SVG, drawn here) ----

  const SVG_NS = "http://www.w3.org/2000/svg";
  // Chart text is this many of the chart's own units; the chart scales to its box, text with it.
  const CHART_TEXT_UNITS = 22;
  // The widest chart in its own units; narrower boxes (phones) get a narrower chart, so that
  // its text still shows at least this many pixels.
  const CHART_MAX_WIDTH = 800;
  const CHART_MIN_TEXT_PX = 18.5;

  // The chart's size and plot area, in its own units, for a box of `boxWidth` pixels.
  function chartFrame(boxWidth) {
    const fitted = Math.round((boxWidth * CHART_TEXT_UNITS) / CHART_MIN_TEXT_PX);
    const width = Math.max(360, Math.min(CHART_MAX_WIDTH, fitted || CHART_MAX_WIDTH));
    const frame = { width: width, height: 420, left: 92, right: width - 28, top: 64 };
    frame.bottom = frame.height - 110;
    // Value labels over points or bars, and date labels under the axis, only as many as fit.
    frame.maxValueLabels = Math.floor(width / 57);
    frame.maxAxisLabels = Math.floor(width / 100);
    return frame;
  }

  function svg(name, attributes, text) {
    const element = document.createElementNS(SVG_NS, name);
    for (const key of Object.keys(attributes || {})) {
      element.setAttribute(key, String(attributes[key]));
    }
    if (text !== undefined) {
      element.textContent = text;
    }
    return element;
  }

  function chartRoot(frame, label) {
    const root = svg("svg", {
      viewBox: "0 0 " + frame.width + " " + frame.height,
      role: "img",
      "aria-label": label,
      class: "chart-svg",
    });
    root.appendChild(svg("title", {}, label));
    return root;
  }

  function text(root, className, x, y, anchor, content) {
    root.appendChild(svg("text", { class: className, x: x, y: y, "text-anchor": anchor }, content));
  }

  function line(root, className, x1, y1, x2, y2) {
    root.appendChild(svg("line", { class: className, x1: x1, y1: y1, x2: x2, y2: y2 }));
  }

  // The y axis with its grid lines, tick labels and its name written above it.
  function drawYAxis(root, frame, ticks, maxValue, tickText, name) {
    for (const tick of ticks) {
      const y = frame.bottom - ((frame.bottom - frame.top) * tick) / maxValue;
      line(root, "grid", frame.left, y, frame.right, y);
      text(root, "tick", frame.left - 12, y + 8, "end", tickText(tick));
    }
    text(root, "axis-name", frame.left - 12, frame.top - 32, "start", name);
    line(root, "axis", frame.left, frame.top, frame.left, frame.bottom);
    line(root, "axis", frame.left, frame.bottom, frame.right, frame.bottom);
  }

  // Date labels under the x axis for an even share of the items, the year beneath the first
  // label and wherever it changes; and the axis name under them.
  function drawXLabels(root, frame, items, name) {
    const step = Math.ceil(items.length / frame.maxAxisLabels);
    let lastYear = null;
    items.forEach((item, index) => {
      if (index % step !== 0) {
        return;
      }
      text(root, "tick", item.x, frame.bottom + 32, "middle", shortDate(item.date));
      if (item.date.getFullYear() !== lastYear) {
        lastYear = item.date.getFullYear();
        text(root, "tick year", item.x, frame.bottom + 58, "middle", lastYear + "년");
      }
    });
    text(root, "axis-name", (frame.left + frame.right) / 2, frame.height - 12, "middle", name);
  }

  // Accuracy of every session with answers, in the order played, joined by a line.
  function accuracyChart(sessions, frame) {
    const points = [];
    sessions.forEach((session, index) => {
      const value = accuracy(session.correct, session.wrong);
      if (value !== null) {
        points.push({ session: index + 1, date: session.start, value: value });
      }
    });
    const root = chartRoot(frame, "회차별 정답률 그래프");
    drawYAxis(root, frame, [0, 20, 40, 60, 80, 100], 100, (tick) => tick + "%", "정답률 (%)");
    const inset = 36;
    const span = frame.right - frame.left - 2 * inset;
    points.forEach((point, index) => {
      point.x =
        points.length === 1
          ? (frame.left + frame.right) / 2
          : frame.left + inset + (span * index) / (points.length - 1);
      point.y = frame.bottom - ((frame.bottom - frame.top) * point.value) / 100;
    });
    if (points.length > 1) {
      root.appendChild(
        svg("polyline", {
          class: "line",
          points: points.map((point) => point.x + "," + point.y).join(" "),
        }),
      );
    }
    for (const point of points) {
      root.appendChild(
        svg("circle", {
          class: "point",
          cx: point.x,
          cy: point.y,
          r: 8,
          "data-session": point.session,
          "data-date": dateKey(point.date),
          "data-value": point.value,
        }),
      );
      if (points.length <= frame.maxValueLabels) {
        text(root, "value", point.x, point.y - 16, "middle", point.value + "%");
      }
    }
    drawXLabels(root, frame, points, "날짜 (하신 순서대로)");
    return { root: root, count: points.length };
  }

  // Round steps for the minutes axis, so its labels read easily.
  const MINUTE_STEPS = [5, 10, 15, 20, 30, 60, 90, 120, 180, 240, 300, 600, 1200, 3000];

  // Minutes played per week as bars, weeks without play shown empty.
  function weeklyChart(weeks, frame) {
    const largest = Math.max.apply(
      null,
      weeks.map((week) => week.minutes),
    );
    const step = MINUTE_STEPS.find((candidate) => candidate * 5 >= largest) || 6000;
    const top = Math.max(step, Math.ceil(largest / step) * step);
    const ticks = [];
    for (let tick = 0; tick <= top; tick += step) {
      ticks.push(tick);
    }
    const root = chartRoot(frame, "주별 게임 시간 그래프");
    drawYAxis(root, frame, ticks, top, (tick) => String(tick), "분");
    const band = (frame.right - frame.left) / weeks.length;
    const barWidth = Math.min(80, band * 0.62);
    const bars = weeks.map((week, index) => {
      const x = frame.left + band * (index + 0.5);
      const height = ((frame.bottom - frame.top) * week.minutes) / top;
      root.appendChild(
        svg("rect", {
          class: "bar",
          x: x - barWidth / 2,
          y: frame.bottom - height,
          width: barWidth,
          height: height,
          "data-week": week.key,
          "data-value": week.minutes,
        }),
      );
      if (weeks.length <= frame.maxValueLabels) {
        text(root, "value", x, frame.bottom - height - 12, "middle", String(week.minutes));
      }
      return { x: x, date: week.monday };
    });
    drawXLabels(root, frame, bars, "주 (월요일 날짜)");
    return root;
  }

  // ---- The page ----

  const byId = (id) => document.getElementById(id);
  const fileInput = byId("file-input");
  const fileButton = byId("file-button");
  const storedButton = byId("stored-button");
  const dropZone = byId("drop-zone");
  const message = byId("message");
  const messageTitle = byId("message-title");
  const messageDetail = byId("message-detail");
  const report = byId("report");

  function showMessage(kind, title, detail) {
    message.className = kind;
    messageTitle.textContent = title;
    messageDetail.textContent = detail || "";
    messageDetail.hidden = !detail;
    message.hidden = false;
  }

  function clearMessage() {
    message.hidden = true;
    messageTitle.textContent = "";
    messageDetail.textContent = "";
  }

  // Shows a problem in place of the report, so an old report never stands beside it.
  function showProblem(kind, title, detail) {
    report.hidden = true;
    byId("made-on").hidden = true;
    showMessage(kind, title, detail);
  }

  function setTotal(name, value, detailLines) {
    const box = report.querySelector('[data-total="' + name + '"]');
    box.querySelector(".total-value").textContent = value;
    const detail = box.querySelector(".total-detail");
    detail.textContent = "";
    for (const line of detailLines) {
      const element = document.createElement("span");
      element.textContent = line;
      detail.appendChild(element);
    }
  }

  function cell(row, text, className) {
    const element = document.createElement("td");
    element.textContent = text;
    if (className) {
      element.className = className;
    }
    row.appendChild(element);
    return element;
  }

  function fillTable(sessions) {
    const body = report.querySelector("#sessions tbody");
    body.textContent = "";
    sessions.forEach((session, index) => {
      const row = document.createElement("tr");
      cell(row, String(index + 1), "number");
      const when = cell(row, "", "when");
      const day = document.createElement("span");
      day.className = "day";
      day.textContent = dateWithWeekday(session.start);
      const time = document.createElement("span");
      time.className = "time";
      time.textContent = clockTime(session.start);
      when.append(day, " ", time);
      cell(row, minutesText(session.seconds), "number");
      cell(row, STATUS_TEXTS[session.status], "status " + session.status);
      cell(row, String(session.correct), "number");
      cell(row, String(session.wrong), "number");
      cell(row, percentText(accuracy(session.correct, session.wrong)), "number");
      body.appendChild(row);
    });
  }

  function fillTotals(sessions) {
    const totals = totalsOf(sessions);
    const minutes = minutesOf(totals.seconds);
    const answers = totals.correct + totals.wrong;
    setTotal("sessions", totals.sessions + "회", [
      "끝까지 마침 " + totals.completed + "회",
      "중간에 멈춤 " + (totals.sessions - totals.completed) + "회",
    ]);
    setTotal("minutes", minutes + "분", minutes >= 60 ? [hoursAndMinutes(minutes)] : []);
    setTotal("answers", answers + "개", ["맞음 " + totals.correct, "틀림 " + totals.wrong]);
    setTotal("accuracy", percentText(accuracy(totals.correct, totals.wrong)), ["맞힌 답의 비율"]);
  }

  // The sessions on show, kept to draw the charts again when their box changes width.
  let chartedSessions = null;
  let chartedWidth = 0;

  function fillCharts(sessions) {
    const accuracyBox = byId("accuracy-chart");
    const accuracyNote = byId("accuracy-note");
    const weeklyBox = byId("weekly-chart");
    const weeklyNote = byId("weekly-note");
    chartedSessions = sessions;
    chartedWidth = weeklyBox.clientWidth;
    const frame = chartFrame(chartedWidth);
    // The width the charts were last drawn for, so that a resize can be seen to have landed.
    accuracyBox.dataset.drawnWidth = weeklyBox.dataset.drawnWidth = String(chartedWidth);

    const drawn = accuracyChart(sessions, frame);
    accuracyBox.textContent = "";
    accuracyBox.hidden = drawn.count === 0;
    if (drawn.count > 0) {
      accuracyBox.appendChild(drawn.root);
    }
    accuracyNote.textContent = drawn.count === 0 ? MESSAGES.noAccuracyPoints : "";
    accuracyNote.hidden = drawn.count > 0;

    const weeks = weeklyMinutes(sessions);
    const shown = weeks.slice(-MAX_WEEKS);
    weeklyBox.textContent = "";
    weeklyBox.appendChild(weeklyChart(shown, frame));
    weeklyNote.textContent = weeks.length > shown.length ? MESSAGES.weeksCut(MAX_WEEKS) : "";
    weeklyNote.hidden = weeks.length === shown.length;
  }

  function showReport(sessions, skipped, source) {
    clearMessage();
    byId("source").textContent = source;
    const first = sessions[0].start;
    const last = sessions[sessions.length - 1].start;
    byId("period").textContent =
      "기간: " + longDate(first) + (dateKey(first) === dateKey(last) ? "" : " ~ " + longDate(last));
    fillTotals(sessions);
    const note = byId("skipped-note");
    note.textContent = skipped > 0 ? MESSAGES.skipped(skipped) : "";
    note.hidden = skipped === 0;
    fillTable(sessions);
    report.hidden = false;
    fillCharts(sessions);
    const madeOn = byId("made-on");
    madeOn.textContent = "만든 날: " + longDate(new Date());
    madeOn.hidden = false;
  }

  function present(text, source) {
    const result = readSessions(text);
    if (result.error === "empty") {
      showProblem("problem", MESSAGES.empty);
    } else if (result.error === "header") {
      const detail = result.missing.length > 0 ? MESSAGES.missingColumns(result.missing) : "";
      showProblem("problem", MESSAGES.unknownHeader, detail);
    } else if (result.sessions.length === 0 && result.skipped === 0) {
      showProblem("info", MESSAGES.noSessions);
    } else if (result.sessions.length === 0) {
      showProblem("problem", MESSAGES.noReadableRows, MESSAGES.skipped(result.skipped));
    } else {
      showReport(result.sessions, result.skipped, source);
    }
  }

  // UTF-8, with the byte-order mark that spreadsheet programs add dropped.
  function decode(bytes) {
    return new TextDecoder("utf-8").decode(bytes);
  }

  function openFile(file) {
    if (file.size > MAX_FILE_BYTES) {
      showProblem("problem", MESSAGES.tooLarge);
      return;
    }
    const reader = new FileReader();
    reader.onload = () =>
      present(decode(new Uint8Array(reader.result)), MESSAGES.fileSource(file.name));
    reader.onerror = () => showProblem("problem", MESSAGES.unreadable);
    reader.readAsArrayBuffer(file);
  }

  // The session file the browser build keeps, as bytes; null when there is none. Opening
  // the database must not create it: the game creates it, with its own layout, on first use.
  function readStoredFile() {
    return new Promise((resolve, reject) => {
      let absent = false;
      const request = window.indexedDB.open(STORED_DATABASE);
      request.onupgradeneeded = () => {
        absent = true;
        request.transaction.abort();
      };
      request.onerror = (event) => {
        event.preventDefault();
        if (absent) {
          resolve(null);
        } else {
          reject(request.error);
        }
      };
      request.onsuccess = () => {
        const database = request.result;
        if (!database.objectStoreNames.contains(STORED_STORE)) {
          database.close();
          resolve(null);
          return;
        }
        const get = database
          .transaction(STORED_STORE, "readonly")
          .objectStore(STORED_STORE)
          .get(STORED_KEY);
        get.onsuccess = () => {
          database.close();
          const entry = get.result;
          const contents = entry && entry.contents;
          // The game's build stores the bytes as an Int8Array; any byte view or buffer will do.
          if (ArrayBuffer.isView(contents)) {
            resolve(new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength));
          } else if (contents instanceof ArrayBuffer) {
            resolve(new Uint8Array(contents));
          } else {
            resolve(null);
          }
        };
        get.onerror = (event) => {
          event.preventDefault();
          database.close();
          reject(get.error);
        };
      };
    });
  }

  function openStored() {
    storedButton.disabled = true;
    showMessage("info", MESSAGES.reading);
    readStoredFile()
      .then((bytes) => {
        if (bytes === null) {
          showProblem("info", MESSAGES.storedNone);
        } else {
          present(decode(bytes), MESSAGES.storedSource);
        }
      })
      .catch(() => showProblem("problem", MESSAGES.storedUnreadable))
      .then(() => {
        storedButton.disabled = false;
      });
  }

  fileButton.addEventListener("click", () => fileInput.click());
  fileInput.addEventListener("change", () => {
    const file = fileInput.files && fileInput.files[0];
    if (file) {
      openFile(file);
    }
    // Picking the same file again, after the game wrote more, reads it afresh.
    fileInput.value = "";
  });

  // A file dropped anywhere on the page is read, never opened by the browser in its place.
  let dragDepth = 0;
  document.addEventListener("dragenter", (event) => {
    event.preventDefault();
    dragDepth++;
    dropZone.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => {
    dragDepth = Math.max(0, dragDepth - 1);
    if (dragDepth === 0) {
      dropZone.classList.remove("dragging");
    }
  });
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    if (event.dataTransfer) {
      event.dataTransfer.dropEffect = "copy";
    }
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    dragDepth = 0;
    dropZone.classList.remove("dragging");
    const files = event.dataTransfer && event.dataTransfer.files;
    if (files && files.length > 0) {
      openFile(files[0]);
    }
  });

  byId("print-button").addEventListener("click", () => window.print());

  // Turning a tablet or resizing the window redraws the charts for their new width.
  window.addEventListener("resize", () => {
    const width = byId("weekly-chart").clientWidth;
    if (chartedSessions && !report.hidden && width > 0 && width !== chartedWidth) {
      fillCharts(chartedSessions);
    }
  });

  // The stored records and the game exist only where the browser build is served; a page
  // opened straight from the disk has neither.
  const served = location.protocol === "http:" || location.protocol === "https:";
  if (served && window.indexedDB) {
    storedButton.hidden = false;
    storedButton.addEventListener("click", openStored);
  }
  byId("game-link-line").hidden = !served;
})();
