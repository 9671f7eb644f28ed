// Keeps the game's own files in the browser so it starts on a centre's tablet with the
// network gone. Network first: whenever the server answers, its copy is used and kept, so
// updated files replace the kept ones on the next visit; only when it cannot be reached
// are the kept copies served. The game itself (byeorisom.js and byeorisom.wasm) is not
// fetched here: the page keeps the copies it loaded (host.js), so a first visit downloads
// it once.
const CACHE = "byeorisom-v1";
// Asked of the server again, not downloaded again: the copies the page has just loaded
// are used when the server says they are unchanged.
const FILES = [
  "./",
  "./index.html",
  "./facts.js",
  "./records.js",
  "./record_database.js",
  "./korean_font.js",
  "./host.js",
  "./game_files.js",
  "./host.css",
  "./medicines.js",
  "./medicines.css",
  "./pairing.js",
  "./pairing.css",
  "./outbox.js",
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
      .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  // The records server's answers are never kept: they are a caregiver's or this tablet's.
  if (request.method !== "GET" || url.origin !== self.location.origin || url.pathname.includes("/api/")) {
    return;
  }
  event.respondWith(
    fetch(request, { cache: "no-cache" })
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(CACHE).then((cache) => cache.put(request, copy));
        }
        return response;
      })
      .catch(() =>
        caches
          .match(request, { ignoreSearch: true })
          .then((kept) => kept || Response.error()),
      ),
  );
});
