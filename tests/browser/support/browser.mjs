// Opens Debian's Chromium for one test through playwright-core, each time with a fresh
// profile folder (so the game's stored records start empty), and cleans up after it.
import { chromium } from "playwright-core";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";

const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// Desktop and tablet set-ups used by the tests.
export const DESKTOP = { viewport: { width: 1280, height: 800 } };
export const TABLET_PORTRAIT = {
  viewport: { width: 768, height: 1024 },
  hasTouch: true,
  isMobile: true,
  deviceScaleFactor: 2,
};
export const TABLET_LANDSCAPE = { ...TABLET_PORTRAIT, viewport: { width: 1024, height: 768 } };
export const PHONE_PORTRAIT = { ...TABLET_PORTRAIT, viewport: { width: 390, height: 844 } };

// Resolves to { context, page, errors, close() }; `errors` collects the page's uncaught
// errors and console errors.
export async function openBrowser(options = DESKTOP) {
  const profile = await mkdtemp(path.join(os.tmpdir(), "byeorisom-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    args: CHROMIUM_ARGS,
    headless: true,
    acceptDownloads: true,
    locale: "ko-KR",
    ...options,
  });
  const page = context.pages()[0] || (await context.newPage());
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => {
    // The game page asks whether a records server serves it; a plain web server's 404 is
    // the answer "no", not a fault.
    const asked = message.location().url || "";
    if (message.type() === "error" && !asked.endsWith("/api/v1/health")) {
      errors.push(message.text());
    }
  });
  return {
    context,
    page,
    errors,
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// Ends the page as a discarded or crashed tab ends: no pagehide, nothing more of it runs.
export async function throwPageAway(context, page) {
  const session = await context.newCDPSession(page);
  const crashed = page.waitForEvent("crash");
  session.send("Page.crash").catch(() => {});
  await crashed;
  await page.close().catch(() => {});
}
