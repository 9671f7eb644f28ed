// The browser build's figures: the gzipped size of byeorisom.wasm + byeorisom.js, and the
// time from page load to the game's first setState call in Debian's Chromium, over several
// cold loads of web/ served on 127.0.0.1. Prints one JSON object.
//   node bench/browser_bench.mjs [--loads N] [--web DIR] [--game DIR]
// --game serves byeorisom.js and byeorisom.wasm from another build folder than web/.
import http from "node:http";
import { readFile, stat } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
// playwright-core is installed for the browser tests; the benchmark borrows it.
const { chromium } = createRequire(path.join(ROOT, "tests/browser/package.json"))(
  "playwright-core",
);

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const LOADS = Number(option("--loads", "9"));
const WEB_ROOT = path.resolve(option("--web", path.join(ROOT, "web")));
const GAME_ROOT = path.resolve(option("--game", WEB_ROOT));
const GAME_FILES = ["byeorisom.wasm", "byeorisom.js"];
const LOAD_TIMEOUT_MS = 30000;

const MIME_TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".json": "application/json; charset=utf-8",
  ".wasm": "application/wasm",
};

// Serves the folder as it is (the game's two files from GAME_ROOT), nothing cached, so that
// every load fetches everything.
async function startServer(root) {
  const server = http.createServer(async (request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    const relative = urlPath === "/" ? "/index.html" : urlPath;
    const base = GAME_FILES.includes(relative.slice(1)) ? GAME_ROOT : root;
    const file = path.join(base, path.normalize(relative));
    if (!file.startsWith(base + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      const type = MIME_TYPES[path.extname(file).toLowerCase()] || "application/octet-stream";
      response.writeHead(200, { "Content-Type": type, "Cache-Control": "no-store" });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(resolve);
      }),
  };
}

// Runs in the page before its own scripts: the bridge object the host page publishes is
// caught as it is set, and the time of the first setState call is kept.
function recordFirstSetState() {
  let bridge;
  Object.defineProperty(window, "__nobraGameUi", {
    configurable: true,
    get() {
      return bridge;
    },
    set(value) {
      if (value && typeof value.setState === "function") {
        const setState = value.setState;
        value.setState = function (...args) {
          if (window.__benchFirstSetStateMs === undefined) {
            window.__benchFirstSetStateMs = performance.now();
          }
          return setState.apply(this, args);
        };
      }
      bridge = value;
    },
  });
}

async function fileSizes(names) {
  const out = {};
  for (const name of names) {
    const file = path.join(GAME_ROOT, name);
    const bytes = await readFile(file);
    out[name] = {
      bytes: (await stat(file)).size,
      gzip_bytes: gzipSync(bytes).length,
      gzip9_bytes: gzipSync(bytes, { level: 9 }).length,
    };
  }
  return out;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const sizes = await fileSizes(GAME_FILES);
const server = await startServer(WEB_ROOT);
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
});
const chromiumVersion = browser.version();
const samples = [];
try {
  for (let i = 0; i < LOADS; ++i) {
    // A fresh context each time: no cache, no stored records, no compiled code kept.
    const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
    await context.addInitScript(recordFirstSetState);
    const page = await context.newPage();
    await page.goto(server.url, { waitUntil: "commit" });
    await page.waitForFunction(() => window.__benchFirstSetStateMs !== undefined, null, {
      timeout: LOAD_TIMEOUT_MS,
    });
    samples.push(await page.evaluate(() => window.__benchFirstSetStateMs));
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}

const total = (key) => sizes["byeorisom.wasm"][key] + sizes["byeorisom.js"][key];
console.log(
  JSON.stringify({
    web_root: WEB_ROOT,
    game_root: GAME_ROOT,
    chromium_version: chromiumVersion,
    sizes,
    total_bytes: total("bytes"),
    total_gzip_bytes: total("gzip_bytes"),
    total_gzip9_bytes: total("gzip9_bytes"),
    first_set_state_ms: samples,
    first_set_state_median_ms: median(samples),
  }),
);
