// The caregiver's report page: reads the game's session file and, when there is one, its
// answer log (kept by this browser for the game, or picked, dropped or found in a folder),
// and shows what report_model.js makes of them: the games, the accuracy over time and its
// trend in words, what kind of rule and which medicine is remembered well, how fast answers
// come, and the totals, or a message saying why the files cannot be shown. This file only
// reads the files, draws the charts and fills the page. Texts go into the page as text,
// never as markup, and nothing is sent anywhere: the files are read on this device only.
// Nothing runs before start().
import { FACTS } from "../shared/facts.js";
import { ensureKoreanFont } from "../shared/korean_font.js";
import { readRecordFile } from "../records/record_reader.js";
import {
  HELP,
  LABELS,
  MESSAGES,
  filesToRead,
  reportOf,
  shortDate,
  storedFiles,
} from "./report_model.js";

export { start, present, showProblem, showMessage };

// ---- Charts (inline SVG, drawn here) ----

const SVG_NS = "http://www.w3.org/2000/svg";
// Chart text is this many of the chart's own units; the chart scales to its box, text with it.
const CHART_TEXT_UNITS = 22;
// The widest chart in its own units; narrower boxes (phones) get a narrower chart, so that
// its text still shows at least this many pixels.
const CHART_MAX_WIDTH = 800;
const CHART_MIN_TEXT_PX = 18.5;
// Radius of the point of the game with the most answers; others by area.
const POINT_MAX_RADIUS = 14;
const POINT_MIN_RADIUS = 4;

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
      text(root, "tick year", item.x, frame.bottom + 58, "middle", LABELS.year(lastYear));
    }
  });
  text(root, "axis-name", (frame.left + frame.right) / 2, frame.height - 12, "middle", name);
}

// The days games were played, each under its points, when every one of them fits with
// room for its label; else null, and the Mondays are labelled. A label goes to the middle
// of its day.
function playDayTicks(points, frame, xOf) {
  const ticks = [];
  for (const point of points) {
    const last = ticks[ticks.length - 1];
    if (last && last.key === point.key) {
      continue;
    }
    const x = xOf(Math.floor(point.day) + 0.5);
    if (last && x - last.x < 70) {
      return null;
    }
    ticks.push({ key: point.key, x: x, date: point.start });
  }
  return ticks.length <= frame.maxAxisLabels ? ticks : null;
}

// Accuracy of every game on a calendar axis, so weeks without play show as gaps; each point
// as large (by area) as its number of answers, games with few answers faint. The line is the
// pooled accuracy of each week's games with enough answers, broken where a week has none.
function accuracyChart(chart, frame) {
  const root = chartRoot(frame, LABELS.accuracyChart);
  drawYAxis(root, frame, [0, 20, 40, 60, 80, 100], 100, LABELS.percent, LABELS.accuracyAxis);
  const inset = 16;
  const xOf = (dayNumber) =>
    frame.left + inset + ((frame.right - frame.left - 2 * inset) * dayNumber) / chart.days;
  const yOf = (value) => frame.bottom - ((frame.bottom - frame.top) * value) / 100;

  // Week lines first, under everything else.
  const weekTicks = chart.mondays.map((monday) => ({ x: xOf(monday.day), date: monday.date }));
  for (const tick of weekTicks) {
    line(root, "week", tick.x, frame.top, tick.x, frame.bottom);
  }

  // The trend goes over the points, drawn once they are in place.
  const trend = svg("g", { class: "trend-layer" });
  let run = [];
  const endRun = () => {
    if (run.length > 1) {
      const polyline = svg("polyline", { class: "trend", points: run.join(" ") });
      trend.insertBefore(polyline, trend.firstChild);
    }
    run = [];
  };
  for (const week of chart.weeks) {
    if (week.value === null) {
      endRun();
      continue;
    }
    const x = xOf(week.middle);
    const y = yOf(week.value);
    run.push(x + "," + y);
    trend.appendChild(
      svg("rect", {
        class: "trend-mark",
        x: x - 7,
        y: y - 7,
        width: 14,
        height: 14,
        "data-week": week.key,
        "data-value": week.percent,
      }),
    );
  }
  endRun();

  for (const point of chart.points) {
    const x = xOf(point.day);
    const y = yOf(point.exact);
    const r = Math.max(POINT_MIN_RADIUS, POINT_MAX_RADIUS * Math.sqrt(point.area));
    const circle = root.appendChild(
      svg("circle", {
        class: point.faint ? "point faint" : "point",
        cx: x,
        cy: y,
        r: r,
        "data-game": point.number,
        "data-date": point.key,
        "data-value": point.value,
        "data-answers": point.answers,
      }),
    );
    circle.appendChild(svg("title", {}, point.title));
    if (chart.points.length <= frame.maxValueLabels) {
      text(root, "value", x, y - r - 10, "middle", LABELS.percent(point.value));
    }
  }
  root.appendChild(trend);
  const dayTicks = playDayTicks(chart.points, frame, xOf);
  drawXLabels(root, frame, dayTicks || weekTicks, LABELS.dateAxis);
  return root;
}

// Round steps for the minutes axis, so its labels read easily.
const MINUTE_STEPS = [5, 10, 15, 20, 30, 60, 90, 120, 180, 240, 300, 600, 1200, 3000];

// Minutes played per week as bars, weeks without play shown empty.
function weeklyChart(weeks, frame) {
  const largest = Math.max(...weeks.map((week) => week.minutes));
  const step = MINUTE_STEPS.find((candidate) => candidate * 5 >= largest) || 6000;
  const top = Math.max(step, Math.ceil(largest / step) * step);
  const ticks = [];
  for (let tick = 0; tick <= top; tick += step) {
    ticks.push(tick);
  }
  const root = chartRoot(frame, LABELS.weeklyChart);
  drawYAxis(root, frame, ticks, top, (tick) => String(tick), LABELS.minutesAxis);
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
  drawXLabels(root, frame, bars, LABELS.weekAxis);
  return root;
}

// ---- The page ----

const byId = (id) => document.getElementById(id);
const fileInput = byId("file-input");
const folderInput = byId("folder-input");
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
  byId("choose-title").textContent = LABELS.chooseTitle;
  showMessage(kind, title, detail);
}

function setNote(id, textOrEmpty) {
  const note = byId(id);
  note.textContent = textOrEmpty;
  note.hidden = textOrEmpty === "";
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

// A table cell; `label` names it where a narrow screen shows each row as a card.
function cell(row, text, className, label) {
  const element = document.createElement("td");
  element.textContent = text;
  if (className) {
    element.className = className;
  }
  if (label) {
    element.dataset.label = label;
  }
  row.appendChild(element);
  return element;
}

// The column headings of a table, which name its cells on a narrow screen.
function headingsOf(table) {
  return [...table.querySelectorAll("thead th")].map((th) => th.textContent);
}

function fillTable(rows) {
  const body = report.querySelector("#sessions tbody");
  const labels = headingsOf(byId("sessions"));
  body.textContent = "";
  for (const session of rows) {
    const row = document.createElement("tr");
    if (!session.game) {
      row.className = "no-answers";
    }
    cell(row, session.number, "number", labels[0]);
    const when = cell(row, "", "when", labels[1]);
    const day = document.createElement("span");
    day.className = "day";
    day.textContent = session.day;
    const time = document.createElement("span");
    time.className = "time";
    time.textContent = session.time;
    when.append(day, " ", time);
    cell(row, session.minutes, "number", labels[2]);
    cell(row, session.result, "status " + session.resultKind, labels[3]);
    cell(row, session.correct, "number", labels[4]);
    cell(row, session.wrong, "number", labels[5]);
    cell(row, session.accuracy, "number", labels[6]);
    body.appendChild(row);
  }
}

// A table of accuracy by some grouping: name, percentage with a bar, right of all answers.
function fillAccuracyTable(id, groups) {
  const body = byId(id).querySelector("tbody");
  const labels = headingsOf(byId(id));
  body.textContent = "";
  for (const group of groups) {
    const row = document.createElement("tr");
    row.dataset.key = group.key;
    const name = document.createElement("th");
    name.scope = "row";
    name.textContent = group.name;
    row.appendChild(name);
    const share = cell(row, "", "share", labels[1]);
    const value = document.createElement("span");
    value.className = "share-value";
    value.textContent = group.share;
    const track = document.createElement("span");
    track.className = "share-track";
    track.setAttribute("aria-hidden", "true");
    const fill = document.createElement("span");
    fill.className = "share-fill";
    fill.style.width = (group.value || 0) + "%";
    track.appendChild(fill);
    share.append(value, track);
    cell(row, group.count, "number", labels[2]);
    body.appendChild(row);
  }
}

function fillResponseTable(weeks) {
  const body = byId("response-weeks").querySelector("tbody");
  const labels = headingsOf(byId("response-weeks"));
  body.textContent = "";
  for (const week of weeks) {
    const row = document.createElement("tr");
    row.dataset.week = week.key;
    if (!week.played) {
      row.className = "no-answers";
    }
    cell(row, week.week, "", labels[0]);
    cell(row, week.answers, "number", labels[1]);
    cell(row, week.seconds, "number seconds", labels[2]);
    body.appendChild(row);
  }
}

// The sections that need the answer log: filled from it, or a sentence saying it is needed.
function fillAnswerDetails(shown) {
  const details = byId("answer-details");
  setNote("answers-missing", shown.notes.answersMissing);
  if (!shown.details) {
    details.hidden = true;
    return;
  }
  details.hidden = false;
  fillAccuracyTable("by-kind", shown.details.byKind);
  fillAccuracyTable("by-medicine", shown.details.byMedicine);
  fillResponseTable(shown.details.responseWeeks);
  setNote("response-sentence", shown.details.responseSentence);
}

// What is on show, kept to draw the charts again when their box changes width.
let charted = null;
let chartedWidth = 0;

function fillCharts(shown) {
  const accuracyBox = byId("accuracy-chart");
  const weeklyBox = byId("weekly-chart");
  charted = shown;
  chartedWidth = weeklyBox.clientWidth;
  const frame = chartFrame(chartedWidth);
  // The width the charts were last drawn for, so that a resize can be seen to have landed.
  accuracyBox.dataset.drawnWidth = weeklyBox.dataset.drawnWidth = String(chartedWidth);

  accuracyBox.textContent = "";
  weeklyBox.textContent = "";
  const none = shown.accuracyChart === null;
  accuracyBox.hidden = weeklyBox.hidden = none;
  byId("accuracy-legend").hidden = none;
  setNote("accuracy-note", shown.notes.accuracy);
  setNote("weekly-note", shown.notes.weekly);
  if (none) {
    return;
  }
  accuracyBox.appendChild(accuracyChart(shown.accuracyChart, frame));
  weeklyBox.appendChild(weeklyChart(shown.weeklyMinutes, frame));
}

function showReport(shown) {
  clearMessage();
  byId("source").textContent = shown.source;
  byId("period").textContent = shown.period;
  byId("trend").textContent = shown.trend;
  for (const name of Object.keys(shown.totals)) {
    setTotal(name, shown.totals[name].value, shown.totals[name].lines);
  }
  setNote("skipped-note", shown.notes.skipped);
  setNote("answer-skipped-note", shown.notes.answerSkipped);
  setNote("other-files-note", shown.notes.otherFiles);
  fillTable(shown.rows);
  report.hidden = false;
  fillCharts(shown);
  fillAnswerDetails(shown);
  byId("choose-title").textContent = LABELS.chooseAnotherTitle;
  const madeOn = byId("made-on");
  madeOn.textContent = shown.madeOn;
  madeOn.hidden = false;
}

// Shows the report of some files ({ name, text }), or why they cannot make one.
function present(files, source) {
  const result = reportOf(files, source);
  if (result.problem) {
    showProblem(result.problem.kind, result.problem.title, result.problem.detail);
  } else {
    showReport(result.report);
  }
}

// UTF-8, with the byte-order mark that the answer log and spreadsheet programs carry dropped.
function decode(bytes) {
  return new TextDecoder("utf-8").decode(bytes);
}

function readFileText(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(decode(new Uint8Array(reader.result)));
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(file);
  });
}

// Reading takes a while: what the caregiver opened last is what the page shows, whichever
// read ends last (this browser's records read at start must not replace a file picked
// meanwhile).
let latestOpening = 0;
const newOpening = () => {
  latestOpening += 1;
  const opening = latestOpening;
  return (show) =>
    (...args) => {
      if (opening === latestOpening) {
        show(...args);
      }
    };
};

// Reads picked or dropped files; from a folder, only its CSV files are looked at.
function openFiles(fileList, fromFolder) {
  const ifLatest = newOpening();
  const chosen = filesToRead(fileList, fromFolder);
  if (chosen.problem) {
    showProblem(chosen.problem.kind, chosen.problem.title, chosen.problem.detail);
    return;
  }
  if (chosen.files.length === 0) {
    return;
  }
  showMessage("info", MESSAGES.reading);
  Promise.all(
    chosen.files.map((file) => readFileText(file).then((text) => ({ name: file.name, text }))),
  )
    .then(ifLatest((read) => present(read, null)))
    .catch(ifLatest(() => showProblem("problem", MESSAGES.unreadable)));
}

// The files of a dropped folder (and its folders, a few levels down).
function filesOfEntry(entry, depth) {
  if (entry.isFile) {
    return new Promise((resolve) =>
      entry.file(
        (file) => resolve([file]),
        () => resolve([]),
      ),
    );
  }
  if (!entry.isDirectory || depth > 3) {
    return Promise.resolve([]);
  }
  const reader = entry.createReader();
  const entries = [];
  return new Promise((resolve) => {
    const readMore = () =>
      reader.readEntries(
        (batch) => {
          if (batch.length === 0) {
            resolve(entries);
          } else {
            entries.push(...batch);
            readMore();
          }
        },
        () => resolve(entries),
      );
    readMore();
  }).then((children) =>
    Promise.all(children.map((child) => filesOfEntry(child, depth + 1))).then((lists) =>
      lists.flat(),
    ),
  );
}

// The game's files as this browser keeps them.
function openStored() {
  const ifLatest = newOpening();
  storedButton.disabled = true;
  showMessage("info", MESSAGES.reading);
  const read = (name) => Promise.resolve().then(() => readRecordFile(name));
  // A log of answers that cannot be read leaves the games to show.
  Promise.all([read(FACTS.sessionFileName), read(FACTS.answerFileName).catch(() => "")])
    .then(
      ifLatest(([sessionText, answerText]) => {
        const found = storedFiles(sessionText, answerText);
        if (found.problem) {
          showProblem(found.problem.kind, found.problem.title, found.problem.detail);
        } else {
          present(found.files, MESSAGES.storedSource);
        }
      }),
    )
    .catch(
      ifLatest((error) =>
        error && error.name === "NobodyChosen"
          ? showProblem("info", MESSAGES.storedNobody)
          : showProblem("problem", MESSAGES.storedUnreadable),
      ),
    )
    .then(() => {
      storedButton.disabled = false;
    });
}

// Fills the page and answers its buttons, drops and resizing; start_report.js calls it.
function start() {
  byId("file-button").addEventListener("click", () => fileInput.click());
  byId("folder-button").addEventListener("click", () => folderInput.click());
  for (const input of [fileInput, folderInput]) {
    input.addEventListener("change", () => {
      if (input.files && input.files.length > 0) {
        openFiles(input.files, input === folderInput);
      }
      // Picking the same file again, after the game wrote more, reads it afresh.
      input.value = "";
    });
  }

  // Files or a folder dropped anywhere on the page are read, never opened by the browser in
  // its place.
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
    const transfer = event.dataTransfer;
    if (!transfer) {
      return;
    }
    // Entries must be taken while the drop is being handled; their files can come later.
    const entries = [...(transfer.items || [])]
      .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
      .filter(Boolean);
    if (entries.some((entry) => entry.isDirectory)) {
      Promise.all(entries.map((entry) => filesOfEntry(entry, 0))).then((lists) =>
        openFiles(lists.flat(), true),
      );
    } else if (transfer.files && transfer.files.length > 0) {
      openFiles(transfer.files, false);
    }
  });

  byId("print-button").addEventListener("click", () => window.print());

  // Turning a tablet or resizing the window redraws the charts for their new width.
  window.addEventListener("resize", () => {
    const width = byId("weekly-chart").clientWidth;
    if (charted && !report.hidden && width > 0 && width !== chartedWidth) {
      fillCharts(charted);
    }
  });

  // Where a paired device's records go besides this browser.
  const PAIRED_LINES = {
    centre:
      "이 기기는 기관의 공용 기기로 기관 서버에 연결되어 있습니다. 게임 기록은 이 기기에 저장되고, 게임마다 고른 어르신의 기록으로 기관 서버에도 보냅니다. 이 보고서는 이 기기 안에서 읽습니다.",
    home: "이 기기는 어르신 한 분만의 기기로 기관 서버에 연결되어 있습니다. 게임 기록은 이 기기에 저장되고, 그 어르신의 기록으로 기관 서버에도 보냅니다. 이 보고서는 이 기기 안에서 읽습니다.",
  };

  // The game exists only where the browser build is served; the copy installed with the
  // program is opened straight from the disk.
  const served = location.protocol === "http:" || location.protocol === "https:";
  // Korean where this browser has no Korean font (a report opened from the disk may not
  // fetch one: such a browser keeps its empty boxes there).
  if (served) {
    ensureKoreanFont();
  }
  byId("game-link-line").hidden = !served;
  // Opened for one player of a records server (report_server.js fills it from there).
  const fromServer = served && new URLSearchParams(location.search).has("player");
  // The game keeps its records under its own address; a copy opened from the disk has none.
  const stored = served && !fromServer;
  byId("file-help").textContent = stored ? HELP.browser : served ? HELP.served : HELP.installed;
  if (!stored) {
    // With no records at hand, picking the files is the first thing to do.
    byId("file-button").classList.replace("secondary", "primary");
  }
  // A paired device sends every record on: the report says where they go. Read from the
  // pairing's own keys, without loading the tablet's code.
  function pairedKind() {
    try {
      if (!window.localStorage.getItem("byeorisom-device")) {
        return null;
      }
      return window.localStorage.getItem("byeorisom-device-kind") === "home" ? "home" : "centre";
    } catch (error) {
      return null;
    }
  }
  if (stored && pairedKind()) {
    byId("page-footer").querySelector("p").textContent = PAIRED_LINES[pairedKind()];
  }
  if (stored) {
    // Opened from the game: this browser's records at once, without a click.
    storedButton.hidden = false;
    storedButton.addEventListener("click", openStored);
    openStored();
  }
}
