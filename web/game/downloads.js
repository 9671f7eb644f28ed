// The record files offered for download from the game page (기록 내려받기), their bytes
// exactly as the game writes them, with a line saying how many records went.
import { FACTS } from "../shared/facts.js";
import { records } from "../records/records.js";

const MESSAGES = {
  noRecords: "아직 저장된 기록이 없어요. 게임을 한 번 하고 나면 기록이 생겨요.",
  recordsSaved: (count) => "게임 기록 " + count + "건을 내려받았어요.",
  answersSaved: (count) => "문항별 기록 " + count + "건을 내려받았어요.",
  recordsUnreadable:
    "저장된 기록을 지금은 읽지 못했어요. 지워진 기록은 없어요. 화면을 새로 고친 뒤 다시 눌러 주세요.",
};
const SESSION_FILE_NAME = FACTS.sessionFileName;
const ANSWER_FILE_NAME = FACTS.answerFileName;
const byId = (id) => document.getElementById(id);

function countRecords(text) {
  const rows = text.split(/\r?\n/).filter((row) => row.trim() !== "");
  return Math.max(0, rows.length - 1);
}

// Offers one record file for download, its bytes exactly as the game writes them.
function downloadFile(recordsMessage, fileName, savedMessage) {
  records.readFile(fileName).then(
    (text) => {
      const count = countRecords(text);
      if (count === 0) {
        recordsMessage.textContent = MESSAGES.noRecords;
        return;
      }
      const blob = new Blob([text], { type: "text/csv;charset=utf-8" });
      const url = URL.createObjectURL(blob);
      const link = document.createElement("a");
      link.href = url;
      link.download = fileName;
      link.hidden = true;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
      recordsMessage.textContent = savedMessage(count);
    },
    () => {
      recordsMessage.textContent = MESSAGES.recordsUnreadable;
    },
  );
}

// The page's two download buttons; `recordsMessage` says how each went.
export function offerDownloads(recordsMessage) {
  byId("download-button").addEventListener("click", () =>
    downloadFile(recordsMessage, SESSION_FILE_NAME, MESSAGES.recordsSaved),
  );
  byId("download-answers-button").addEventListener("click", () =>
    downloadFile(recordsMessage, ANSWER_FILE_NAME, MESSAGES.answersSaved),
  );
}
