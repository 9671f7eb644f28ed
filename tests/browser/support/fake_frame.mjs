// The typed frame the game would hand the page beside a made-up state, for the tests that
// stand in for the game: which screen, toast and dialog the state's texts show, and the
// level and question its top bar counts.
import { FACTS, TEXTS } from "./game_texts.mjs";

const DIALOGS = { "ROUND CLEAR": "level_complete", COMPLETE: "game_complete", GUIDE: "guide" };
const TOASTS = { [TEXTS.correct]: "good", [TEXTS.wrong]: "bad" };

function screenOf(state) {
  if (state.modalVisible) {
    return DIALOGS[state.modalKicker] ?? "menu";
  }
  if (!state.hudVisible) {
    return "menu";
  }
  if (state.centerLine === TEXTS.study_now) {
    return "study";
  }
  return state.toastText ? "feedback" : "question";
}

// `ringedOption` is where the keyboard's ring is on a question (-1 for none).
export function fakeFrame(state, ringedOption = -1) {
  const screen = screenOf(state);
  const left = Array.isArray(state.leftLines) ? state.leftLines : [];
  const number = (line, pattern) => Number((String(line ?? "").match(pattern) || [])[1] || 0);
  const question = /^(question|feedback|question_study)$/.test(screen);
  return {
    screen,
    toastKind: TOASTS[state.toastText] ?? null,
    dialogKind: Object.values(DIALOGS).includes(screen) ? screen : null,
    question: question ? number(left[1], /(\d+) \//) : 0,
    questionCount: question ? number(left[1], /\/ (\d+)/) : 0,
    level: number(left[0], /(\d+)/),
    levelCount: FACTS.levelCount,
    chosenOption: -1,
    ringedOption: screen === "question" ? ringedOption : -1,
  };
}
