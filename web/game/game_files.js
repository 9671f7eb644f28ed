// The game's two files, asked for the moment the page begins to load (index.html loads
// start_game_files.js on its own, ahead of the page's other scripts, and it calls
// gameFiles()): the game's code is compiled while
// the page is still being read, and its script is kept as text for host.js to run once the
// page is ready. On a first visit both also go into the service worker's store (sw.js), so
// that the worker, registered once the game runs, need not download them a second time.
const WORKER_CACHE = "byeorisom-v1";

// The copies being put into the worker's store; the worker is registered once they are in.
export const keptCopies = [];

function keepCopy(url, response) {
  const workerKeepsIt = "serviceWorker" in navigator && navigator.serviceWorker.controller;
  if (!window.caches || workerKeepsIt) {
    return;
  }
  keptCopies.push(
    caches
      .open(WORKER_CACHE)
      .then((cache) => cache.put(url, response))
      .catch(() => {}),
  );
}

let files = null;

// Asks for both files the first time; every call after that gives the same two promises:
// { gameCode, gameScript }.
export function gameFiles() {
  if (files === null) {
    // The compiled game code; rejects when the file cannot be had.
    const gameCode = fetch("byeorisom.wasm", { credentials: "same-origin" }).then((response) => {
      if (!response.ok) {
        throw new Error("byeorisom.wasm: " + response.status);
      }
      keepCopy("byeorisom.wasm", response.clone());
      const type = response.headers.get("Content-Type") || "";
      return WebAssembly.compileStreaming && type.startsWith("application/wasm")
        ? WebAssembly.compileStreaming(response)
        : response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
    });

    // The game's script as a Blob; rejects with "byeorisom.js: <status>" when the server has no
    // such file, or with the fetch's own error where fetching does not work.
    const gameScript = fetch("byeorisom.js", { credentials: "same-origin" }).then((response) => {
      if (!response.ok) {
        throw new Error("byeorisom.js: " + response.status);
      }
      keepCopy("byeorisom.js", response.clone());
      return response.blob();
    });

    // Whoever needs them reads the outcomes; none is left unhandled meanwhile.
    gameCode.catch(() => {});
    gameScript.catch(() => {});
    files = { gameCode, gameScript };
  }
  return files;
}
