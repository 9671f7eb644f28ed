// The typed frame the real game hands its page beside the state text: the page's setState
// gets (stateText, frame), and the frame names the screen, the toast's kind and the answer
// chosen, with the numbers the top bar shows.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";

import { startGameServer } from "./support/server.mjs";
import { openBrowser } from "./support/browser.mjs";
import { FACTS } from "./support/game_texts.mjs";
import { readTheMedicines } from "./support/play.mjs";

let server;
before(async () => {
  server = await startGameServer();
});
after(() => server && server.close());

// Keeps every (state text, frame) pair the game hands the page from now on.
function listen(page) {
  return page.evaluate(() => {
    const ui = window.__nobraGameUi;
    const setState = ui.setState;
    window.__offers = [];
    ui.setState = (text, frame) => {
      window.__offers.push({ text, frame });
      return setState(text, frame);
    };
  });
}

// Waits for a frame on `screen` and returns it, with the state text handed beside it.
async function offerOn(page, screen) {
  const handle = await page.waitForFunction(
    (name) => window.__offers.find((offer) => offer.frame && offer.frame.screen === name),
    screen,
  );
  return handle.jsonValue();
}

test("the page is told each screen, toast and chosen answer by name", async () => {
  const { page, errors, close } = await openBrowser();
  try {
    await page.goto(server.url);
    await page.locator("#menu").waitFor({ state: "visible" });
    await listen(page);

    await page.locator("#start-button").click();
    const study = await offerOn(page, "study");
    assert.deepEqual(study.frame, {
      screen: "study",
      toastKind: null,
      dialogKind: null,
      question: 0,
      questionCount: FACTS.questionsPerLevel,
      level: 1,
      levelCount: FACTS.levelCount,
      chosenOption: -1,
      ringedOption: -1,
      correctOption: -1,
      ringShown: false,
      toastWaits: false,
    });
    assert.equal(JSON.parse(study.text).hudVisible, true, "the state text goes on as before");

    await readTheMedicines(page);
    await page.keyboard.press("Space");
    const question = await offerOn(page, "question");
    assert.equal(question.frame.question, 1);
    assert.equal(question.frame.ringedOption, 0, "a question starts with the ring on its first answer");

    // A press on the second answer.
    const box = await page.locator(".option").nth(1).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    const feedback = await offerOn(page, "feedback");
    assert.equal(feedback.frame.chosenOption, 1);
    // The right answer comes with every answer; the ring shows once a key was pressed.
    assert.equal(feedback.frame.correctOption === 1, feedback.frame.toastKind === "good");
    assert.equal(question.frame.ringShown, true, "Space went on from the medicines");
    assert.ok(["good", "bad"].includes(feedback.frame.toastKind), feedback.frame.toastKind);
    assert.equal(
      JSON.parse(feedback.text).toastText,
      feedback.frame.toastKind === "good" ? FACTS.texts.correct : FACTS.texts.wrong,
    );
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
