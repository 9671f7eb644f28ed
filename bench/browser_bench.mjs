// The browser build's figures: the gzipped size of byeorisom.wasm + byeorisom.js, the
// time from page load to the game's first setState call in Debian's Chromium over several
// cold loads of web/ served on 127.0.0.1, the main thread's busy share on screens where
// nothing happens (beside a bare animation loop's), and game frames a second on displays
// of 60 to 144 Hz; a first visit's bytes over the network against the files' own size, and
// where a cold start's time goes with the CPU slowed (CDP Emulation.setCPUThrottlingRate).
// Prints one JSON object.
//   node bench/browser_bench.mjs [--loads N] [--web DIR] [--game DIR] [--before DIR]
//                                [--idle-seconds S] [--profile] [--throttle RATE]
//                                [--start-only]
//   node bench/browser_bench.mjs --serve NAME=URL[,NAME=URL...] [--pid NAME=PID] [--loads N]
//                                [--tablets N]
// --game serves byeorisom.js and byeorisom.wasm from another build folder than web/;
// --before DIR measures the busy shares and frame rates of a second build too (a web/
// folder with its own page and game), in the same run; --profile adds where the main
// thread's time goes on an idle question.
// --serve measures servers already running instead (the records server and nginx): for each,
// a first visit's bytes on the wire (headers too, through a counting proxy) against the gzip
// -9 size of the distinct files it fetched; cold starts with the CPU slowed, taken from the
// servers in turn; and N fresh tablets loading the page at once, with the resident memory of
// the process given by --pid sampled while they load.
import { readFileSync } from "node:fs";
import http from "node:http";
import net from "node:net";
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
const BEFORE_ROOT = option("--before", "") ? path.resolve(option("--before", "")) : "";
const IDLE_SECONDS = Number(option("--idle-seconds", "5"));
const PROFILE = process.argv.includes("--profile");
const RATES_HZ = [60, 75, 90, 120, 144];
const THROTTLE_RATE = Number(option("--throttle", "4"));
// Only the first visit's bytes and the slowed start (for trying out link settings).
const START_ONLY = process.argv.includes("--start-only");
// NAME=URL pairs, in the order given.
const SERVE = option("--serve", "")
  ? option("--serve", "")
      .split(",")
      .map((pair) => pair.split(/=(.*)/s).slice(0, 2))
  : [];
const SERVE_PIDS = Object.fromEntries(
  process.argv
    .flatMap((arg, at) => (arg === "--pid" ? [process.argv[at + 1]] : []))
    .map((pair) => pair.split("=")),
);
const TABLETS = Number(option("--tablets", "32"));
const STUDY_LINE = "복약 규칙을 외워 두세요.";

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
async function startServer(root, gameRoot = GAME_ROOT) {
  const server = http.createServer(async (request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    const relative = urlPath === "/" ? "/index.html" : urlPath;
    const base = GAME_FILES.includes(relative.slice(1)) ? gameRoot : root;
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

// Serves the folder as an ordinary static server does (every file asked for again, with an
// ETag, so a copy already in the browser is confirmed with an empty 304), counting the bytes
// of every body sent and the size of each distinct file.
async function startCountingServer(root, gameRoot) {
  const sent = { bytes: 0, requests: 0, files: new Map() };
  const server = http.createServer(async (request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    const relative = urlPath === "/" ? "/index.html" : urlPath;
    const base = GAME_FILES.includes(relative.slice(1)) ? gameRoot : root;
    const file = path.join(base, path.normalize(relative));
    if (!file.startsWith(base + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      const info = await stat(file);
      const tag = `"${info.size}-${Math.floor(info.mtimeMs)}"`;
      const type = MIME_TYPES[path.extname(file).toLowerCase()] || "application/octet-stream";
      const headers = { "Content-Type": type, "Cache-Control": "no-cache", ETag: tag };
      sent.requests++;
      sent.files.set(relative, body.length);
      if (request.headers["if-none-match"] === tag) {
        response.writeHead(304, headers).end();
        return;
      }
      sent.bytes += body.length;
      response.writeHead(200, headers);
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    sent,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(resolve);
      }),
  };
}

// One first visit of a fresh browser profile, left until the service worker has kept the
// game for the next visit without a network: the bytes the server sent against the size of
// the distinct files it served.
async function firstVisitBytes(browser, root, gameRoot) {
  const server = await startCountingServer(root, gameRoot);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await context.newPage();
    await page.goto(server.url);
    await page.locator("#menu").waitFor({ state: "visible", timeout: LOAD_TIMEOUT_MS });
    await waitUntilKept(page);
    // Anything still on its way.
    await sleep(1000);
    const filesBytes = [...server.sent.files.values()].reduce((a, b) => a + b, 0);
    const game = GAME_FILES.reduce((sum, name) => sum + (server.sent.files.get("/" + name) || 0), 0);
    return {
      bytes_sent: server.sent.bytes,
      files_bytes: filesBytes,
      game_files_bytes: game,
      requests: server.sent.requests,
      ratio: +(server.sent.bytes / filesBytes).toFixed(3),
    };
  } finally {
    await context.close();
    await server.close();
  }
}

// Runs in the page before its own scripts: when the game's code was compiled and
// instantiated, and when the first state reached the page (the menu, its start button
// usable).
function recordStartPhases() {
  const phases = (window.__benchPhases = {});
  const mark = (name) => {
    if (phases[name] === undefined) phases[name] = performance.now();
  };
  const wrap = (name, done) => {
    const original = WebAssembly[name];
    if (typeof original !== "function") return;
    WebAssembly[name] = function (...args) {
      mark(name + "_called");
      return original.apply(this, args).then((result) => {
        mark(done);
        return result;
      });
    };
  };
  wrap("compileStreaming", "compiled");
  wrap("compile", "compiled");
  wrap("instantiateStreaming", "instantiated");
  wrap("instantiate", "instantiated");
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
          mark("first_state");
          return setState.apply(this, args);
        };
      }
      bridge = value;
    },
  });
}

// One cold start with the CPU slowed `THROTTLE_RATE` times: when each step was done, from
// navigation start (the game's script and code downloaded, its code compiled, instantiated,
// and the first state drawn by the page).
async function slowedStartOnce(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript(recordStartPhases);
  const page = await context.newPage();
  const client = await context.newCDPSession(page);
  await client.send("Emulation.setCPUThrottlingRate", { rate: THROTTLE_RATE });
  await page.goto(url, { waitUntil: "commit" });
  await page.waitForFunction(() => window.__benchPhases.first_state !== undefined, null, {
    timeout: LOAD_TIMEOUT_MS * 2,
  });
  const run = await page.evaluate(() => {
    const ended = (name) => {
      const entry = performance
        .getEntriesByType("resource")
        .find((e) => new URL(e.name).pathname.endsWith("/" + name));
      return entry ? entry.responseEnd : null;
    };
    const navigation = performance.getEntriesByType("navigation")[0];
    return {
      page_parsed: navigation ? navigation.domContentLoadedEventEnd : null,
      script_downloaded: ended("byeorisom.js"),
      code_downloaded: ended("byeorisom.wasm"),
      ...window.__benchPhases,
    };
  });
  await client.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  await context.close();
  return run;
}

// The medians of each step over several slowed starts.
function startMedians(runs) {
  const keys = [...new Set(runs.flatMap((run) => Object.keys(run)))];
  const medians = {};
  for (const key of keys) {
    const values = runs.map((run) => run[key]).filter((v) => typeof v === "number");
    if (values.length > 0) medians[key] = +median(values).toFixed(0);
  }
  return {
    throttle: THROTTLE_RATE,
    loads: runs.length,
    medians,
    first_state_ms: runs.map((r) => +r.first_state.toFixed(0)),
  };
}

async function slowedStart(browser, url, loads) {
  const runs = [];
  for (let i = 0; i < loads; ++i) {
    runs.push(await slowedStartOnce(browser, url));
  }
  return startMedians(runs);
}

// A proxy in front of `upstream` that counts every byte the server sends back (headers
// too) and notes the path of every request made through it.
async function countingProxy(upstream) {
  const target = new URL(upstream);
  const sent = { bytes: 0, requests: 0, paths: new Set() };
  const sockets = new Set();
  const proxy = net.createServer((client) => {
    const server = net.connect(Number(target.port), target.hostname);
    sockets.add(client).add(server);
    let pending = "";
    client.on("data", (chunk) => {
      pending += chunk.toString("latin1");
      const lines = pending.split("\r\n");
      pending = lines.pop().slice(-8192);
      for (const line of lines) {
        const request = /^(?:GET|HEAD|POST|PUT|PATCH|DELETE|OPTIONS) (\S+) HTTP\/1\.[01]$/.exec(line);
        if (request) {
          sent.requests++;
          sent.paths.add(new URL(request[1], upstream).pathname);
        }
      }
      server.write(chunk);
    });
    server.on("data", (chunk) => {
      sent.bytes += chunk.length;
      client.write(chunk);
    });
    client.on("end", () => server.end());
    server.on("end", () => client.end());
    const drop = () => {
      client.destroy();
      server.destroy();
      sockets.delete(client);
      sockets.delete(server);
    };
    for (const socket of [client, server]) {
      socket.on("error", drop);
      socket.on("close", drop);
    }
  });
  await new Promise((resolve) => proxy.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${proxy.address().port}/`,
    sent,
    close: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        proxy.close(resolve);
      }),
  };
}

// Waits until the page's worker keeps the game for the next visit without a network.
async function waitUntilKept(page) {
  await page.waitForFunction(
    async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      if (!registration || !registration.active) return false;
      const cache = await caches.open("byeorisom-v1");
      const kept = (await cache.keys()).map((request) => new URL(request.url).pathname);
      return kept.includes("/byeorisom.wasm") && kept.includes("/byeorisom.js");
    },
    null,
    { timeout: LOAD_TIMEOUT_MS, polling: 250 },
  );
}

// One first visit of a fresh browser profile through a server already running, left until
// its worker has kept the game: every byte the server sent, against the gzip -9 size of the
// distinct files of the web folder it was asked for.
async function firstVisitThrough(browser, url) {
  const proxy = await countingProxy(url);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await context.newPage();
    await page.goto(proxy.url);
    await page.locator("#menu").waitFor({ state: "visible", timeout: LOAD_TIMEOUT_MS });
    await waitUntilKept(page);
    // Anything still on its way.
    await sleep(1000);
    let filesBytes = 0;
    let gzipBytes = 0;
    let files = 0;
    for (const urlPath of proxy.sent.paths) {
      const file = path.join(WEB_ROOT, urlPath === "/" ? "index.html" : urlPath);
      const info = await stat(file).catch(() => null);
      if (!info || !info.isFile() || !file.startsWith(WEB_ROOT + path.sep)) continue;
      const bytes = await readFile(file);
      files++;
      filesBytes += bytes.length;
      gzipBytes += gzipSync(bytes, { level: 9 }).length;
    }
    return {
      bytes_sent: proxy.sent.bytes,
      requests: proxy.sent.requests,
      files,
      files_bytes: filesBytes,
      files_gzip9_bytes: gzipBytes,
      ratio_to_gzip9: +(proxy.sent.bytes / gzipBytes).toFixed(3),
    };
  } finally {
    await context.close();
    await proxy.close();
  }
}

function residentBytes(pid, field) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const found = new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(status);
  return found ? Number(found[1]) * 1024 : null;
}

// `TABLETS` fresh tablets (each a fresh browser context: nothing cached, no worker) load the
// page at once, until each shows its start button and a moment more for their workers'
// downloads; the resident memory of `pid` before, at its highest while they load (sampled
// every 10 ms) and after.
async function tabletsAtOnce(browser, url, pid) {
  const memory = pid ? { before_bytes: residentBytes(pid, "VmRSS") } : null;
  let peak = memory ? memory.before_bytes : 0;
  const sampler = pid
    ? setInterval(() => {
        peak = Math.max(peak, residentBytes(pid, "VmRSS") || 0);
      }, 10)
    : null;
  const contexts = await Promise.all(
    Array.from({ length: TABLETS }, () =>
      browser.newContext({ viewport: { width: 1280, height: 800 } }),
    ),
  );
  try {
    const started = performance.now();
    const shown = await Promise.all(
      contexts.map(async (context) => {
        await context.addInitScript(recordStartPhases);
        const page = await context.newPage();
        await page.goto(url, { waitUntil: "commit" });
        await page.waitForFunction(() => window.__benchPhases.first_state !== undefined, null, {
          timeout: LOAD_TIMEOUT_MS * 4,
        });
        return page.evaluate(() => window.__benchPhases.first_state);
      }),
    );
    const allShown = performance.now() - started;
    await sleep(2000);
    const result = {
      tablets: TABLETS,
      first_state_median_ms: +median(shown).toFixed(0),
      all_shown_ms: +allShown.toFixed(0),
    };
    if (memory) {
      clearInterval(sampler);
      memory.peak_sampled_bytes = Math.max(peak, residentBytes(pid, "VmRSS"));
      memory.after_bytes = residentBytes(pid, "VmRSS");
      memory.high_water_bytes = residentBytes(pid, "VmHWM");
      result.memory = memory;
    }
    return result;
  } finally {
    if (sampler) clearInterval(sampler);
    await Promise.all(contexts.map((context) => context.close()));
  }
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
  return fileSizesIn(GAME_ROOT, names);
}

async function fileSizesIn(root, names) {
  const out = {};
  for (const name of names) {
    const file = path.join(root, name);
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

// Runs in the page before its own scripts: the game's frames are counted by its one call
// of consumeAction per frame.
function countGameFrames() {
  let bridge;
  window.__benchGameFrames = 0;
  Object.defineProperty(window, "__nobraGameUi", {
    configurable: true,
    get() {
      return bridge;
    },
    set(value) {
      if (value && typeof value.consumeAction === "function") {
        const consumeAction = value.consumeAction;
        value.consumeAction = function (...args) {
          window.__benchGameFrames++;
          return consumeAction.apply(this, args);
        };
      }
      bridge = value;
    },
  });
}

// A display of `hertz`: animation frames driven by a timer clock instead of the screen's.
function emulateRefreshRate(hertz) {
  const period = 1000 / hertz;
  let next = performance.now();
  window.requestAnimationFrame = (callback) => {
    next = Math.max(next + period, performance.now() - period);
    return setTimeout(() => callback(performance.now()), Math.max(0, next - performance.now()));
  };
  window.cancelAnimationFrame = (id) => clearTimeout(id);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The share of wall time the page's main thread was busy (CDP's TaskDuration) while
// `during` runs, or for `IDLE_SECONDS` when there is none.
async function busyShare(client, during) {
  const metrics = async () =>
    Object.fromEntries(
      (await client.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]),
    );
  const before = await metrics();
  await (during ? during() : sleep(IDLE_SECONDS * 1000));
  const after = await metrics();
  return (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp);
}

// Self time by function over a few seconds, the top entries, in ms per second.
async function profile(client, seconds) {
  await client.send("Profiler.enable");
  await client.send("Profiler.setSamplingInterval", { interval: 100 });
  await client.send("Profiler.start");
  await sleep(seconds * 1000);
  const { profile: result } = await client.send("Profiler.stop");
  const interval = (result.endTime - result.startTime) / 1000 / result.samples.length;
  const hits = new Map(result.nodes.map((node) => [node.id, 0]));
  for (const id of result.samples) hits.set(id, hits.get(id) + 1);
  const byName = new Map();
  for (const node of result.nodes) {
    const { functionName, url } = node.callFrame;
    if (["(idle)", "(program)", "(root)"].includes(functionName)) continue;
    const name = `${functionName || "(anonymous)"} ${path.basename(url || "")}`.trim();
    byName.set(name, (byName.get(name) || 0) + hits.get(node.id) * interval);
  }
  return [...byName]
    .sort((a, b) => b[1] - a[1])
    .slice(0, 12)
    .map(([name, ms]) => ({ name, ms_per_s: +(ms / seconds).toFixed(3) }));
}

// Busy shares of one build's screens where nothing happens, and of the toast.
async function idleFigures(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const client = await context.newCDPSession(page);
  await client.send("Performance.enable");
  const figures = {};
  try {
    await page.goto(url);
    await page.locator("#menu").waitFor({ state: "visible", timeout: LOAD_TIMEOUT_MS });
    await sleep(1000);
    figures.start_screen = await busyShare(client);
    await page.locator("#start-button").click();
    await page.waitForFunction(
      (line) => document.getElementById("hud-center").textContent === line,
      STUDY_LINE,
    );
    await sleep(1000);
    figures.study_screen = await busyShare(client);
    await page.focus("#canvas");
    await page.keyboard.press("Space");
    await page.waitForFunction(() => document.querySelectorAll(".block").length >= 5);
    await sleep(1000);
    figures.question = await busyShare(client);
    if (PROFILE) {
      figures.question_profile = await profile(client, 3);
    }
    figures.toast = await busyShare(client, async () => {
      await page.keyboard.press("Space");
      await page.waitForFunction(() => document.getElementById("toast").textContent !== "");
      await page.waitForFunction(() => document.getElementById("toast").textContent === "");
    });
  } finally {
    await context.close();
  }
  return figures;
}

// Game frames a second of one build on displays of each refresh rate.
async function frameRates(browser, url) {
  const rates = {};
  for (const hertz of RATES_HZ) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.addInitScript(emulateRefreshRate, hertz);
    await context.addInitScript(countGameFrames);
    const page = await context.newPage();
    await page.goto(url);
    await page.locator("#menu").waitFor({ state: "visible", timeout: LOAD_TIMEOUT_MS });
    await sleep(500);
    const start = await page.evaluate(() => [window.__benchGameFrames, performance.now()]);
    await sleep(3000);
    const end = await page.evaluate(() => [window.__benchGameFrames, performance.now()]);
    rates[hertz] = +((end[0] - start[0]) / ((end[1] - start[1]) / 1000)).toFixed(1);
    await context.close();
  }
  return rates;
}

// A page that does nothing but ask for every animation frame: the floor.
async function bareLoopShare(browser) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const client = await context.newCDPSession(page);
  await client.send("Performance.enable");
  await page.setContent("<script>(function f() { requestAnimationFrame(f); })();</script>");
  await sleep(1000);
  const share = await busyShare(client);
  await context.close();
  return share;
}

if (SERVE.length > 0) {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
  });
  const out = { chromium_version: browser.version(), web_root: WEB_ROOT, servers: {} };
  try {
    // One load of each first, not counted: whichever came first would pay the browser's own
    // warm-up (32 tablets at once took a quarter longer from the first server measured).
    for (const [, url] of SERVE) {
      const context = await browser.newContext();
      await (await context.newPage()).goto(url);
      await context.close();
    }
    for (const [name, url] of SERVE) {
      out.servers[name] = { url, tablets_at_once: await tabletsAtOnce(browser, url, SERVE_PIDS[name]) };
    }
    for (const [name, url] of SERVE) {
      out.servers[name].first_visit = await firstVisitThrough(browser, url);
    }
    // The servers in turn, so each sees the machine as the other does.
    const runs = Object.fromEntries(SERVE.map(([name]) => [name, []]));
    for (let i = 0; i < LOADS; ++i) {
      for (const [name, url] of SERVE) {
        runs[name].push(await slowedStartOnce(browser, url));
      }
    }
    for (const [name] of SERVE) {
      out.servers[name].slowed_start = startMedians(runs[name]);
    }
  } finally {
    await browser.close();
  }
  console.log(JSON.stringify(out));
  process.exit(0);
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
const builds = [];
const idle = {};
let beforeServer = null;
const firstVisit = {};
const slowed = {};
const beforeSizes = BEFORE_ROOT ? await fileSizesIn(BEFORE_ROOT, GAME_FILES) : null;
try {
  // The build measured before, first, so the two share the machine's state as far as can be.
  for (const [name, root] of [["before", BEFORE_ROOT], ["after", WEB_ROOT]]) {
    if (!root) continue;
    const server = await startServer(root, name === "before" ? root : GAME_ROOT);
    try {
      slowed[name] = await slowedStart(browser, server.url, LOADS);
    } finally {
      await server.close();
    }
    firstVisit[name] = await firstVisitBytes(browser, root, name === "before" ? root : GAME_ROOT);
  }
  for (let i = 0; START_ONLY ? false : i < LOADS; ++i) {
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
  builds.push(["after", server.url]);
  if (BEFORE_ROOT && !START_ONLY) {
    beforeServer = await startServer(BEFORE_ROOT, BEFORE_ROOT);
    builds.push(["before", beforeServer.url]);
  }
  idle.bare_animation_loop = START_ONLY ? null : await bareLoopShare(browser);
  for (const [name, url] of START_ONLY ? [] : builds) {
    idle[name] = await idleFigures(browser, url);
    idle[name].frames_per_second = await frameRates(browser, url);
  }
} finally {
  if (beforeServer) {
    await beforeServer.close();
  }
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
    first_set_state_median_ms: samples.length ? median(samples) : null,
    before_sizes: beforeSizes,
    first_visit: firstVisit,
    slowed_start: slowed,
    before_root: BEFORE_ROOT,
    idle_seconds: IDLE_SECONDS,
    idle,
  }),
);
