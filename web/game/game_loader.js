// Loading the game on the host page: the game's code and script (asked for early by
// game_files.js) run here, the game is given the page's records and medicine list, and the
// page worker that keeps the files for a visit without network is registered once the game
// has started. Nothing of it runs on import; loadGame() starts it.
import { keptCopies } from "./game_files.js";
import { ensureKoreanFont } from "../shared/korean_font.js";
import { medicines } from "./medicines.js";
import { records } from "../records/records.js";

const LOADER_MESSAGES = {
  noGameFile: "게임 파일을 불러오지 못했어요. 화면을 새로 고쳐 주세요.",
  stopped: "게임이 멈추었어요. 화면을 새로 고쳐 주세요.",
};

// `loading`: the page's 불러오고 있어요 line; `showNotice`, `hideNotice`: the host's notice;
// `noticeKept()`: whether the notice now says something that must stay once the game runs;
// `gameCode`, `gameScript`: game_files.js's promises.
function loadGame({ canvas, loading, showNotice, hideNotice, noticeKept, gameCode, gameScript }) {
  // After one visit the game starts without a network (the kept files are updated on every
  // visit that reaches the server). Registered once the game has started, so its own
  // downloads do not slow the start.
  let workerRegistered = false;
  function registerWorker() {
    if (workerRegistered || !("serviceWorker" in navigator) || location.protocol === "file:") {
      return;
    }
    workerRegistered = true;
    Promise.allSettled(keptCopies).then(() =>
      navigator.serviceWorker.register("sw.js").catch(() => {}),
    );
  }

  // Korean where the browser has no Korean font, looked into once the page and the game have
  // loaded, so that it costs the start nothing.
  window.addEventListener("load", () => setTimeout(ensureKoreanFont, 0));

  function gameFileMissing() {
    loading.hidden = true;
    showNotice(LOADER_MESSAGES.noGameFile);
    registerWorker();
  }

  // The game keeps its records and reads the player's medicine list through these two, which
  // it looks up on the page by name.
  window.ByeorisomRecords = records;
  window.ByeorisomMedicines = medicines;

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onAbort: () => showNotice(LOADER_MESSAGES.stopped),
    onRuntimeInitialized: () => {
      loading.hidden = true;
      registerWorker();
    },
    instantiateWasm(imports, receiveInstance) {
      gameCode
        .then((module) =>
          WebAssembly.instantiate(module, imports).then((instance) =>
            receiveInstance(instance, module),
          ),
        )
        .catch(gameFileMissing);
      return {};
    },
  };

  let gameScriptUrl = "";
  window.addEventListener("error", (event) => {
    if (event.filename && gameScriptUrl && event.filename === gameScriptUrl) {
      showNotice(LOADER_MESSAGES.stopped);
    }
  });

  function runGameScript(url) {
    const script = document.createElement("script");
    script.src = gameScriptUrl = url;
    script.async = true;
    script.onload = () => {
      if (!noticeKept()) {
        hideNotice();
      }
    };
    script.onerror = gameFileMissing;
    document.body.appendChild(script);
  }

  // The script, fetched as text from the start, runs from that same copy; where fetching does
  // not work (a page opened from the disk) it is loaded the plain way.
  gameScript.then(
    (code) => runGameScript(URL.createObjectURL(new Blob([code], { type: "text/javascript" }))),
    (error) =>
      String(error).includes("byeorisom.js:") ? gameFileMissing() : runGameScript("byeorisom.js"),
  );
}

export { loadGame };
