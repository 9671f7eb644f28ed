// What a player does in the real game, shared by the tests that play it: starting a game,
// reading the medicines, answering, and the record files they leave, read as rows. Names
// and texts come from the game's facts (web/shared/facts.js), never typed again here.
import { FACTS, TEXTS } from "./game_texts.mjs";

export const SESSION_FILE = FACTS.sessionFileName;
export const ANSWER_FILE = FACTS.answerFileName;
export const STUDY_CENTER_LINE = TEXTS.study_now;
export const FEEDBACK = [TEXTS.correct, TEXTS.wrong];
// The top bar's question line, e.g. 문항 2 / 5.
export const questionLine = (question) =>
  `${TEXTS.question} ${question} / ${FACTS.questionsPerLevel}`;

// A press sooner than the page's double-tap guard after a page button or a new screen is
// taken for the second half of a double tap and kept from the game; a player takes longer
// than that to read a screen. This waits the guard out.
export const pastTheDoubleTapGuard = (page) => page.waitForTimeout(FACTS.doubleTapMs + 50);
// A player reads the medicines first.
export const readTheMedicines = pastTheDoubleTapGuard;

// Resolves once the page has drawn `count` more frames: the game, which takes the page's
// presses and words once a frame, has had that many chances to act on what came before.
// A check that something did not happen waits on this rather than on a fixed time.
export const framesPass = (page, count = 10) =>
  page.evaluate(
    (left) =>
      new Promise((resolve) => {
        const step = () => (--left <= 0 ? resolve() : requestAnimationFrame(step));
        requestAnimationFrame(step);
      }),
    count,
  );

export async function startAndRead(page) {
  await page.locator("#start-button").click();
  await page.waitForFunction(
    (center) => document.getElementById("hud-center").textContent === center,
    STUDY_CENTER_LINE,
  );
  await readTheMedicines(page);
}

// Leaves the study screen and answers `count` questions with the first option, pressed on
// the canvas under the page's text.
export async function answerQuestions(page, count) {
  await page.keyboard.press("Space");
  for (let question = 1; question <= count; question++) {
    await page.waitForFunction(
      (left) =>
        [...document.querySelectorAll("#hud-left > div")][1]?.textContent === left &&
        document.getElementById("toast").textContent === "" &&
        document.querySelectorAll(".option").length >= 4,
      questionLine(question),
    );
    const box = await page.locator(".option").first().boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(
      (texts) => texts.includes(document.getElementById("toast").textContent),
      FEEDBACK,
    );
  }
}

// The rows of a record file's text (a byte-order mark dropped), as objects by column name.
export function csvRows(text) {
  const [header, ...rows] = text
    .replace(/^\ufeff/, "")
    .split("\r\n")
    .filter((line) => line !== "");
  const names = header.split(",");
  return rows.map((row) => Object.fromEntries(row.split(",").map((v, i) => [names[i], v])));
}
