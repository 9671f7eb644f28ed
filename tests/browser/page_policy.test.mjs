// Every page the records server sends carries its Content-Security-Policy header, and the
// pages still do all they do under it: the game page compiles and runs the game, the
// dashboard signs in and shows a player, the report reads the browser's records. Any
// violation the browser reports fails the test.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";

import { openBrowser, DESKTOP } from "./support/browser.mjs";
import { startAndRead, answerQuestions } from "./support/play.mjs";
import { findServerBinary, startRecordsServer, SERVER_MISSING } from "./support/records_server.mjs";

const binary = await findServerBinary();
const skip = binary ? false : SERVER_MISSING;

const ADMIN = { login: "boss", password: "boss-password-4" };

let centre;
before(async () => {
  if (skip) {
    return;
  }
  centre = await startRecordsServer(binary);
  await centre.addCaregiver(ADMIN.login, ADMIN.password, true);
  await centre.addPlayer("김영희", ADMIN.login);
});
after(() => centre && centre.close());

// A browser whose pages note every policy violation, and each page's policy header.
async function watchedBrowser() {
  const tablet = await openBrowser(DESKTOP);
  const violations = [];
  const policies = new Map();
  await tablet.context.addInitScript(() => {
    document.addEventListener("securitypolicyviolation", (event) => {
      console.error(`policy violation: ${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  tablet.page.on("console", (message) => {
    if (message.text().includes("policy violation") || message.text().includes("Content Security Policy")) {
      violations.push(message.text());
    }
  });
  tablet.page.on("response", (response) => {
    if (response.request().resourceType() === "document") {
      policies.set(new URL(response.url()).pathname, response.headers()["content-security-policy"]);
    }
  });
  return { ...tablet, violations, policies };
}

test("the game, the dashboard and the report run under the server's policy with no violation", { skip }, async () => {
  const browser = await watchedBrowser();
  const { page } = browser;
  try {
    await page.goto(centre.url);
    await page.locator("#menu").waitFor({ state: "visible", timeout: 20000 });
    await startAndRead(page);
    await answerQuestions(page, 1);
    await page.locator("#canvas").focus();
    await page.keyboard.press("Escape");
    await page.locator("#menu").waitFor({ state: "visible" });
    await page.locator("#download-button").waitFor();

    await page.goto(centre.url + "dashboard");
    await page.locator("#sign-in").waitFor({ state: "visible" });
    await page.locator("#login").fill(ADMIN.login);
    await page.locator("#password").fill(ADMIN.password);
    await page.locator("#sign-in-button").click();
    await page.locator(".player-link", { hasText: "김영희" }).click();
    await page.locator("#player-view").waitFor({ state: "visible" });

    await page.goto(centre.url + "report.html");
    await page.waitForLoadState("load");
    await page.locator("body").waitFor();

    for (const pathname of ["/", "/dashboard", "/report.html"]) {
      const policy = browser.policies.get(pathname) || "";
      assert.match(policy, /default-src 'none'/, pathname);
    }
    assert.deepEqual(browser.violations, []);
    // The dashboard asks who is signed in before anyone is: that 401 is its answer "nobody".
    assert.deepEqual(
      browser.errors.filter((error) => !error.includes("status of 401")),
      [],
    );
  } finally {
    await browser.close();
  }
});
