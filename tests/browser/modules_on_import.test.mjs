// Every module of web/ only defines and exports when it is imported: each page's own
// starter script (start_*.js) is the one that calls start(). Importing a module into its
// page, with the page's scripts left out, must ask for nothing, set no timer, add no
// listener, touch no stored data and change nothing on the page. And no module imports
// itself back through others.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";

import { startServer, WEB_ROOT } from "./support/server.mjs";
import { openBrowser } from "./support/browser.mjs";

// Made by the build, or not a module of the page at all.
const NOT_MODULES = new Set(["byeorisom.js", "report.bundle.js", "sw.js"]);
const isStarter = (name) => path.basename(name).startsWith("start_");
const PAGES = ["index.html", "report.html", "dashboard.html"];
const BROWSERS_OWN = /^\/(favicon\.svg|manifest\.webmanifest|icons\/)/;

async function webModules(folder = "") {
  const found = [];
  for (const entry of await readdir(path.join(WEB_ROOT, folder), { withFileTypes: true })) {
    const name = path.posix.join(folder, entry.name);
    if (entry.isDirectory()) {
      found.push(...(await webModules(name)));
    } else if (entry.name.endsWith(".js") && !NOT_MODULES.has(name)) {
      found.push(name);
    }
  }
  return found.sort();
}

// The modules `name` imports, as paths under web/.
async function importsOf(name) {
  const text = await readFile(path.join(WEB_ROOT, name), "utf8");
  const specifiers = [
    ...text.matchAll(/^\s*(?:import|export)\b[^;]*?\bfrom\s+"(\.{1,2}\/[^"]+)"/gms),
    ...text.matchAll(/^\s*import\s+"(\.{1,2}\/[^"]+)"/gm),
    ...text.matchAll(/\bimport\(\s*"(\.{1,2}\/[^"]+)"\s*\)/g),
  ].map(([, specifier]) => specifier);
  return specifiers.map((specifier) => path.posix.normalize(path.posix.join(path.posix.dirname(name), specifier)));
}

// Watches, from before any module runs, everything a module could start on its own.
const WATCH = () => {
  const seen = [];
  window.__seenOnImport = seen;
  window.__watching = false;
  const note = (what) => seen.push(what);
  window.__originalRaf = window.requestAnimationFrame.bind(window);
  window.__originalTimeout = window.setTimeout.bind(window);
  const wrap = (owner, name, label) => {
    const original = owner[name];
    if (typeof original !== "function") {
      return;
    }
    owner[name] = function (...args) {
      if (window.__watching) {
        note(label + (typeof args[0] === "string" ? " " + args[0] : ""));
      }
      return original.apply(this, args);
    };
  };
  wrap(window, "fetch", "fetch");
  wrap(XMLHttpRequest.prototype, "open", "XMLHttpRequest");
  wrap(navigator, "sendBeacon", "sendBeacon");
  for (const name of ["setTimeout", "setInterval", "requestAnimationFrame", "requestIdleCallback"]) {
    wrap(window, name, name);
  }
  wrap(EventTarget.prototype, "addEventListener", "addEventListener");
  wrap(MutationObserver.prototype, "observe", "MutationObserver");
  wrap(Storage.prototype, "getItem", "storage getItem");
  wrap(Storage.prototype, "setItem", "storage setItem");
  wrap(Storage.prototype, "removeItem", "storage removeItem");
  wrap(Storage.prototype, "key", "storage key");
  wrap(IDBFactory.prototype, "open", "indexedDB.open");
  if (navigator.locks) {
    wrap(LockManager.prototype, "request", "navigator.locks");
  }
  if (window.CacheStorage) {
    wrap(CacheStorage.prototype, "open", "caches.open");
  }
  if (navigator.serviceWorker) {
    wrap(ServiceWorkerContainer.prototype, "register", "serviceWorker.register");
  }
  for (const name of ["localStorage", "sessionStorage"]) {
    const getter = Object.getOwnPropertyDescriptor(window, name).get;
    Object.defineProperty(window, name, {
      configurable: true,
      get() {
        if (window.__watching) {
          note(name);
        }
        return getter.call(window);
      },
    });
  }
  // Handlers set as properties count as listeners too.
  for (const [owner, names] of [
    [Window.prototype, ["onerror", "onload", "onresize", "onunhandledrejection", "onpageshow", "onpagehide"]],
    [Document.prototype, ["onvisibilitychange", "onkeydown"]],
  ]) {
    for (const name of names) {
      const descriptor = Object.getOwnPropertyDescriptor(owner, name) ||
        Object.getOwnPropertyDescriptor(window, name);
      if (!descriptor || !descriptor.set) {
        continue;
      }
      Object.defineProperty(owner === Window.prototype ? window : document, name, {
        configurable: true,
        get: descriptor.get,
        set(value) {
          if (window.__watching) {
            note("on" + name.slice(2));
          }
          descriptor.set.call(this, value);
        },
      });
    }
  }
  document.addEventListener("DOMContentLoaded", () => {
    new MutationObserver((changes) => {
      if (window.__watching) {
        note("the page changed: " + changes.length + " change(s)");
      }
    }).observe(document.documentElement, {
      subtree: true,
      childList: true,
      attributes: true,
      characterData: true,
    });
  });
};

let server;
let browser;

before(async () => {
  // Each page without its scripts: its elements are there, nothing of it runs.
  const replacements = {};
  for (const page of PAGES) {
    const html = await readFile(path.join(WEB_ROOT, page), "utf8");
    replacements["/" + page] = html
      .replace(/<script\b[^>]*>\s*<\/script>/g, "")
      .replace(/<link rel="modulepreload"[^>]*>/g, "");
  }
  server = await startServer({ replacements });
  browser = await openBrowser();
  await browser.context.addInitScript(WATCH);
});

after(async () => {
  await browser?.close();
  await server?.close();
});

test("importing any module of web/ into any page starts nothing", async () => {
  const modules = (await webModules()).filter((name) => !isStarter(name));
  assert.ok(modules.length > 10, modules.join(" "));
  const problems = [];
  for (const page of PAGES) {
    for (const name of modules) {
      const tab = await browser.context.newPage();
      try {
        await tab.goto(server.url + page);
        const before = server.requests.length;
        const outcome = await tab.evaluate(async (url) => {
          const globals = new Set(Object.keys(window));
          window.__watching = true;
          let failed = null;
          try {
            await import(url);
          } catch (error) {
            failed = String(error);
          }
          // Whatever the import set going shows itself by the next frame.
          await new Promise((resolve) => window.__originalRaf(resolve));
          await new Promise((resolve) => window.__originalTimeout(resolve, 0));
          window.__watching = false;
          const added = Object.keys(window).filter((key) => !globals.has(key));
          return { failed, seen: window.__seenOnImport.slice(), added };
        }, server.url + name);
        // The browser's own asks for the page's head (its icon, its manifest) are not the module's.
        const asked = server.requests
          .slice(before)
          .filter((url) => !url.endsWith(".js") && !BROWSERS_OWN.test(url));
        const found = [
          ...(outcome.failed ? ["failed: " + outcome.failed] : []),
          ...outcome.seen,
          ...outcome.added.map((key) => "window." + key),
          ...asked.map((url) => "asked for " + url),
        ];
        if (found.length > 0) {
          problems.push(`${name} on ${page}: ${[...new Set(found)].join(", ")}`);
        }
      } finally {
        await tab.close();
      }
    }
  }
  assert.deepEqual(problems, []);
});

test("no module of web/ imports itself back through others", async () => {
  const modules = await webModules();
  const graph = new Map();
  for (const name of modules) {
    graph.set(name, await importsOf(name));
  }
  // Every import names a module that is there.
  for (const [name, imports] of graph) {
    for (const target of imports) {
      assert.ok(graph.has(target), `${name} imports ${target}, which is not a module of web/`);
    }
  }
  const done = new Set();
  const circles = [];
  const visit = (name, trail) => {
    if (trail.includes(name)) {
      circles.push([...trail.slice(trail.indexOf(name)), name].join(" -> "));
      return;
    }
    if (done.has(name)) {
      return;
    }
    for (const target of graph.get(name) || []) {
      visit(target, [...trail, name]);
    }
    done.add(name);
  };
  for (const name of modules) {
    visit(name, []);
  }
  assert.deepEqual(circles, []);
});
