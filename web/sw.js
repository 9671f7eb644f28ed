// Keeps the game's own files in the browser so it starts on a centre's tablet with the
// network gone. Network first: whenever the server answers, its copy is used and kept, so
// updated files replace the kept ones on the next visit; when it cannot be reached, answers
// with a server error (a proxy whose server is stopped) or answers nothing for a few
// seconds (a frozen server), the kept copies are served. The game itself (byeorisom.js and byeorisom.wasm) is not
// fetched here: the page keeps the copies it loaded (game_files.js), so a first visit downloads
// it once.
const CACHE = "byeorisom-v1";
// Asked of the server again, not downloaded again: the copies the page has just loaded
// are used when the server says they are unchanged.
const FILES = [
  "./",
  "./index.html",
  "./shared/facts.js",
  "./records/records.js",
  "./records/record_database.js",
  "./records/record_reader.js",
  "./shared/korean_font.js",
  "./game/host.js",
  "./game/game_files.js",
  "./game/layout.js",
  "./game/downloads.js",
  "./game/keyboard.js",
  "./game/bridge.js",
  "./game/dialogs.js",
  "./game/state_values.js",
  "./game/screens.js",
  "./game/reading_settings.js",
  "./game/game_loader.js",
  "./game/hand.js",
  "./game/level_progress.js",
  "./game/start_game_files.js",
  "./game/start_game.js",
  "./host.css",
  "./game/medicines.js",
  "./medicines.css",
  "./centre/pairing.js",
  "./game/slow_feedback.js",
  "./pairing.css",
  "./centre/outbox.js",
  "./favicon.svg",
  "./manifest.webmanifest",
  "./icons/icon-64.png",
  "./icons/icon-192.png",
  "./icons/icon-512.png",
  "./report.html",
  "./report.bundle.js",
  "./report.css",
];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: "no-cache" }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))),
      )
      .then(() => self.clients.claim()),
  );
});

// How long the server may take to answer before the kept copy is used instead: a server
// that is stopped behind the centre's proxy answers 502, a frozen one answers nothing.
const ANSWER_WITHIN_MS = 2500;
// After the server answered badly once, the kept copies are used at once for this long,
// so a page with many files does not wait for each of them in turn.
const UNREACHABLE_FOR_MS = 30000;
let unreachableUntil = 0;

// Shown for the page itself when the server cannot be reached and nothing is kept yet.
const OFFLINE_PAGE = `<!doctype html>
<html lang="ko"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>벼리솜</title>
<style>body{font:1.6rem/1.6 sans-serif;margin:2rem;color:#1d2b24;background:#f8fcf9}
h1{font-size:2.2rem}</style></head>
<body><h1>센터의 서버에 연결할 수 없습니다</h1>
<p>잠시 뒤에 다시 해 주세요. 화면을 새로 고치면 다시 연결합니다.</p></body></html>`;

function offlinePage() {
  return new Response(OFFLINE_PAGE, {
    status: 503,
    headers: {
      "Content-Type": "text/html; charset=utf-8",
      "Content-Security-Policy": "default-src 'none'; style-src 'unsafe-inline'",
    },
  });
}

// The network's answer, or a rejection when it fails, answers 5xx, or takes too long.
function fromNetwork(request) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), ANSWER_WITHIN_MS);
  return fetch(request, { cache: "no-cache", signal: controller.signal })
    .finally(() => clearTimeout(timer))
    .then((response) => {
      if (response.status >= 500) {
        const error = new Error("server answered " + response.status);
        error.response = response;
        throw error;
      }
      return response;
    });
}

function kept(request) {
  return caches.match(request, { ignoreSearch: true });
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  // The records server's answers are never kept: they are a caregiver's or this tablet's.
  if (
    request.method !== "GET" ||
    url.origin !== self.location.origin ||
    url.pathname.includes("/api/")
  ) {
    return;
  }
  const page = request.mode === "navigate";
  const network = () =>
    fromNetwork(request).then((response) => {
      unreachableUntil = 0;
      if (response.ok) {
        const copy = response.clone();
        caches.open(CACHE).then((cache) => cache.put(request, copy));
      }
      return response;
    });
  const fallBack = (error) => {
    unreachableUntil = Date.now() + UNREACHABLE_FOR_MS;
    return kept(request).then((copy) => {
      if (copy) {
        return copy;
      }
      if (page) {
        return offlinePage();
      }
      return error && error.response ? error.response : Response.error();
    });
  };
  event.respondWith(
    Date.now() < unreachableUntil
      ? kept(request).then((copy) => copy || network().catch(fallBack))
      : network().catch(fallBack),
  );
});
