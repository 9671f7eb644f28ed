// The report of one player of a centre's records server (report.html?player=ID, shown on
// the caregivers' dashboard): reads the player's two record files from the server, as a
// signed-in caregiver, and hands them to the report. Nothing else changes on the page.
import { FACTS } from "../shared/facts.js";
import { present, showMessage, showProblem } from "./report.js";
import { summaryOf } from "./report_model.js";
import { askReason } from "../shared/download_reason.js";
import { download } from "../shared/server_files.js";

const MESSAGES = {
  reading: "기관 서버에서 기록을 읽는 중입니다…",
  badPlayer: "이 주소로는 기록을 볼 수 없습니다. 관리 화면에서 이름을 눌러 열어 주세요.",
  signIn: "로그인이 필요합니다. 관리 화면에서 로그인한 뒤 다시 열어 주세요.",
  notYours: "이 어르신의 기록은 볼 수 없습니다.",
  unreachable: "기관 서버에 연결할 수 없습니다. 잠시 뒤에 화면을 새로 고쳐 주세요.",
  none: "이 어르신은 아직 게임 기록이 없습니다. 게임을 한 번 하고 나면 기록이 생깁니다.",
  source: "기관 서버에 모인 기록",
  footer: "기록은 기관 서버에 로그인한 담당자에게만 보여 드립니다.",
  back: "관리 화면으로 돌아가기",
  downloadFailed:
    "기록 파일을 받지 못했습니다. 로그인이 끝났으면 관리 화면에서 다시 로그인해 주세요.",
};

function showServerReport(playerId) {
  const byId = (id) => document.getElementById(id);

  // Only the picker of files belongs to the page on its own; this page reads the server.
  byId("choose").hidden = true;
  const footerLines = byId("page-footer").querySelectorAll("p");
  footerLines[0].textContent = MESSAGES.footer;
  const link = byId("game-link");
  link.textContent = MESSAGES.back;
  link.setAttribute("href", "dashboard");
  byId("game-link-line").hidden = false;

  if (!/^[1-9][0-9]{0,9}$/.test(playerId)) {
    showProblem("problem", MESSAGES.badPlayer);
    return;
  }
  link.setAttribute("href", "dashboard#player-" + playerId);

  // The player's two files, as the server keeps them.
  for (const [id, kind, name] of [
    ["download-sessions", "sessions.csv", FACTS.sessionFileName],
    ["download-answers", "answers.csv", FACTS.answerFileName],
  ]) {
    const button = byId(id);
    if (button) {
      button.hidden = false;
      button.addEventListener("click", () =>
        askReason(name).then((reason) =>
          reason === null
            ? undefined
            : download(playerId, kind, name, reason).catch(() =>
                showMessage("problem", MESSAGES.downloadFailed),
              ),
        ),
      );
    }
  }

  const base = "api/v1/players/" + playerId + "/";

  function fetchText(path) {
    return fetch(path, { credentials: "same-origin", cache: "no-store" }).then((response) => {
      if (!response.ok) {
        const error = new Error("status " + response.status);
        error.status = response.status;
        throw error;
      }
      return response.text();
    });
  }

  // The player's name, typed in for the report's heading and its print.
  fetch("api/v1/players", { credentials: "same-origin", cache: "no-store" })
    .then((response) => (response.ok ? response.json() : []))
    .then((players) => {
      const player = Array.isArray(players)
        ? players.find((entry) => entry && String(entry.id) === playerId)
        : null;
      if (player && typeof player.name === "string") {
        byId("person-name").value = player.name;
      }
    })
    .catch(() => {});

  showMessage("info", MESSAGES.reading);
  Promise.all([fetchText(base + "sessions.csv"), fetchText(base + "answers.csv").catch(() => "")])
    .then(([sessions, answers]) => {
      const summary = summaryOf(sessions);
      if (!summary || summary.sessions === 0) {
        showProblem("info", MESSAGES.none);
        return;
      }
      const files = [{ name: FACTS.sessionFileName, text: sessions.replace(/^\ufeff/, "") }];
      if (answers.trim() !== "") {
        files.push({ name: FACTS.answerFileName, text: answers.replace(/^\ufeff/, "") });
      }
      present(files, MESSAGES.source);
    })
    .catch((error) => {
      if (error.status === 401) {
        showProblem("problem", MESSAGES.signIn);
      } else if (error.status === 404 || error.status === 403) {
        showProblem("problem", MESSAGES.notYours);
      } else {
        showProblem("problem", MESSAGES.unreachable);
      }
    });
}

// Opened for one player of a records server: that player's records from there.
function start() {
  const served = location.protocol === "http:" || location.protocol === "https:";
  const playerId = served ? new URLSearchParams(location.search).get("player") : null;
  if (playerId !== null) {
    showServerReport(playerId);
  }
}

export { start };
