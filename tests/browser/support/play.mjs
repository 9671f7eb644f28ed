// What a player does in the real game, shared by the tests that play it: starting a game,
// reading the medicines, answering, and the record files they leave, read as rows.
export const SESSION_FILE = "vantel_55_medication_prospective_sessions.csv";
export const ANSWER_FILE = "vantel_55_medication_prospective_answers.csv";
export const STUDY_CENTER_LINE = "복약 규칙을 외워 두세요.";
export const FEEDBACK = ["맞았습니다.", "규칙을 다시 떠올려 보세요."];

// A player reads the medicines first: a press sooner than 0.7 s after the list appeared
// is taken for the second half of a double tap and kept from the game.
export const readTheMedicines = (page) => page.waitForTimeout(750);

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
      `문항 ${question} / 5`,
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
