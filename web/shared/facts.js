// The facts the page shares with the game, made from the game's own tables by
// make_web_facts (cmake --build build --target web_facts). Do not edit: a test
// fails when this copy differs from the tables. Texts are \u escapes, so the
// file reads the same whatever character set a page loads it with.
export const FACTS = Object.freeze({
  sessionFileName: "vantel_55_medication_prospective_sessions.csv",
  answerFileName: "vantel_55_medication_prospective_answers.csv",
  screenWidth: 1440,
  screenHeight: 900,
  levelCount: 20,
  questionsPerLevel: 5,
  doubleTapMs: 700,
  sessionColumns: [
    "game",
    "status",
    "started_at",
    "ended_at",
    "duration_seconds",
    "language",
    "levels_cleared",
    "correct_actions",
    "wrong_actions",
    "hints_used",
    "restarts",
    "score"
  ],
  answerColumns: [
    "session_started_at",
    "level",
    "question",
    "kind",
    "medicine",
    "chosen",
    "answer",
    "correct",
    "response_ms"
  ],
  topBar: {"left": 20, "top": 16, "width": 1400, "height": 96},
  textSizes: {"large": 67, "medium": 49, "small": 34},
  medicineListMin: 2,
  medicineListMax: 8,
  medicineNameMax: 12,
  medicineNameCharacters: [
    [44032, 55203],
    [97, 122],
    [65, 90],
    [48, 57],
    [32, 32],
    [40, 41],
    [45, 45],
    [183, 183]
  ],
  medicineTimes: [
    "\uc544\uce68",
    "\ub0ae",
    "\uc800\ub141",
    "\ubc24"
  ],
  medicineRules: [
    "\uc2dd\uc804",
    "\uc2dd\ud6c4",
    "\uc790\uae30 \uc804"
  ],
  medicineRowWord: "\ubc88\uc9f8 \uc57d: ",
  medicineReasons: {
    "tooMany": "\uc57d\uc740 8\uac00\uc9c0\uae4c\uc9c0 \uc815\ud560 \uc218 \uc788\uc5b4\uc694.",
    "tooFew": "\uc57d\uc740 2\uac00\uc9c0 \uc774\uc0c1 \uc788\uc5b4\uc57c \ud574\uc694. \ud55c \uac00\uc9c0\ub97c \ub354 \uc801\uc5b4 \uc8fc\uc138\uc694.",
    "unreadable": "\uc57d \uc774\ub984\uc5d0 \uc77d\uc744 \uc218 \uc5c6\ub294 \uae00\uc790\uac00 \uc788\uc5b4\uc694.",
    "noName": "\uc57d \uc774\ub984\uc744 \uc801\uc5b4 \uc8fc\uc138\uc694.",
    "tooLong": "\uc57d \uc774\ub984\uc740 12\uc790\uae4c\uc9c0 \uc4f8 \uc218 \uc788\uc5b4\uc694.",
    "badCharacter": "\uc57d \uc774\ub984\uc5d0\ub294 \ud55c\uae00, \uc601\ubb38, \uc22b\uc790, \ub744\uc5b4\uc4f0\uae30\uc640 ( ) - \u00b7 \ub9cc \uc4f8 \uc218 \uc788\uc5b4\uc694.",
    "badTime": "\uba39\ub294 \ub54c\ub294 \uc544\uce68, \ub0ae, \uc800\ub141, \ubc24 \uac00\uc6b4\ub370 \ud558\ub098\ub97c \uace8\ub77c \uc8fc\uc138\uc694.",
    "badRule": "\uaddc\uce59\uc740 \uc2dd\uc804, \uc2dd\ud6c4, \uc790\uae30 \uc804 \uac00\uc6b4\ub370 \ud558\ub098\ub97c \uace8\ub77c \uc8fc\uc138\uc694.",
    "sameName": "\ubc88\uc9f8 \uc57d\uacfc \uc774\ub984\uc774 \uac19\uc544\uc694. \uc774\ub984\uc744 \ub2e4\ub974\uac8c \uc801\uc5b4 \uc8fc\uc138\uc694."
  },
  recordStore: {
    "database": "byeorisom-records",
    "objectStore": "records",
    "idIndex": "id",
    "journalKey": "byeorisom-record:",
    "openKey": "byeorisom-open:",
    "aliveKey": "byeorisom-alive:",
    "tabLock": "byeorisom-tab:"
  },
  guideLines: [
    "\ubcbc\ub9ac\uc19c \uc548\ub0b4",
    "",
    "\uc5f0\uad6c \ud78c\ud2b8",
    "- '\uc2dd\uc0ac \ub4a4\uc5d0', '\uc790\uae30 \uc804\uc5d0'\ucc98\ub7fc \uc5b4\ub5a4 \uc77c\uc774 \uc0dd\uae30\uba74 \uadf8\ub54c \ud560 \uc77c\uc744 \ub5a0\uc62c\ub9ac\ub294 \uac83\uc744",
    "  \uc804\ub9dd\uae30\uc5b5\uc774\ub77c\uace0 \ud569\ub2c8\ub2e4.",
    "- \ubcf5\uc57d \uad00\ub9ac\ub294 \uc548\uc804\uacfc \uc9c1\uc811 \uc774\uc5b4\uc9c0\ub294 \uc0dd\ud65c \uacfc\uc81c\uc785\ub2c8\ub2e4.",
    "- \uc57d \uc774\ub984\ub9cc\uc774 \uc544\ub2c8\ub77c '\uc5b8\uc81c, \uc2dd\uc804\uc778\uc9c0 \uc2dd\ud6c4\uc778\uc9c0'\uae4c\uc9c0 \ud568\uaed8 \uc678\uc6b0\ub294 \uac83\uc774 \uc911\uc694\ud569\ub2c8\ub2e4.",
    "",
    "\uc870\uc791 \ubc29\ubc95",
    "- \uba3c\uc800 \uc624\ub298 \ucc59\uae38 \uc57d\uacfc \ubcf5\uc6a9 \uaddc\uce59\uc744 \ubcf4\uc5ec \ub4dc\ub9bd\ub2c8\ub2e4. \ucc9c\ucc9c\ud788 \uc678\uc6cc \ubcf4\uc138\uc694.",
    "- \ub2e4 \ubcf4\uc168\uc73c\uba74 \ud654\uba74\uc744 \ub204\ub974\uac70\ub098 \uc2a4\ud398\uc774\uc2a4\ub97c \ub204\ub974\uc138\uc694.",
    "- \uadf8\ub2e4\uc74c \uc57d\uc744 \uc5b8\uc81c \uc5b4\ub5bb\uac8c \ub4dc\uc2dc\ub294\uc9c0 \ubb3c\uc5b4\ubd05\ub2c8\ub2e4.",
    "- \uc55e \ub2e8\uacc4\ub294 '\uc5b8\uc81c'\ub9cc, \ub4a4 \ub2e8\uacc4\ub294 '\uc5b8\uc81c + \uc2dd\uc804\u00b7\uc2dd\ud6c4'\uae4c\uc9c0 \ub9de\ucdb0\uc57c \ud569\ub2c8\ub2e4.",
    "",
    "\uc774 \uac8c\uc784\uc5d0 \ub098\uc624\ub294 \uc57d\uacfc \uaddc\uce59\uc740 \ud6c8\ub828\uc744 \uc704\ud574 \uc9c0\uc5b4\ub0b8 \uac83\uc785\ub2c8\ub2e4.",
    "\uc2e4\uc81c \ubcf5\uc57d\uc740 \ubc18\ub4dc\uc2dc \uc758\uc0ac\u00b7\uc57d\uc0ac\uc758 \uc548\ub0b4\ub97c \ub530\ub974\uc2ed\uc2dc\uc624.",
    "",
    "\uc774 \uac8c\uc784\uc740 \uc778\uc9c0 \ud6c8\ub828\uc744 \ub3d5\ub294 \ub3c4\uad6c\uc774\uba70, \uce58\ub9e4\ub97c \uc9c4\ub2e8\ud558\uac70\ub098 \uce58\ub8cc\ud558\uc9c0 \uc54a\uc2b5\ub2c8\ub2e4.",
    "\ud2b9\uc815 \uae30\uad00\uc758 \uac80\uc0ac\ub098 \ud504\ub85c\uadf8\ub7a8\uacfc\ub294 \uad00\ub828\uc774 \uc5c6\uc2b5\ub2c8\ub2e4.",
    "\uc790\uc138\ud55c \ucc38\uace0 \uc5f0\uad6c\ub294 \ud568\uaed8 \ub4e4\uc5b4 \uc788\ub294 RESEARCH_BASIS.md \uc5d0 \uc801\uc5b4 \ub450\uc5c8\uc2b5\ub2c8\ub2e4."
  ],
  guideHeadings: [
    "\ubcbc\ub9ac\uc19c \uc548\ub0b4",
    "\uc5f0\uad6c \ud78c\ud2b8",
    "\uc870\uc791 \ubc29\ubc95"
  ],
  screens: [
    "menu",
    "study",
    "question_study",
    "question",
    "feedback",
    "level_complete",
    "game_complete",
    "guide"
  ],
  texts: {
    "press_space": "\ud654\uba74\uc744 \ub20c\ub7ec \uc2dc\uc791\ud558\uc138\uc694",
    "controls": "\uc57d\uc744 \uc5b8\uc81c \uc5b4\ub5bb\uac8c \ub4dc\uc2dc\ub294\uc9c0 \uae30\uc5b5\ud574 \ubcf4\uc138\uc694.",
    "level": "\ub2e8\uacc4",
    "question": "\ubb38\ud56d",
    "score": "\uc810\uc218",
    "study_hint": "\uc5f0\uad6c \ud78c\ud2b8",
    "paper_basis": "\ubcf5\uc57d \uad00\ub9ac\u00b7\ud560 \uc77c \uae30\uc5b5 \ud6c8\ub828 \u00b7 \uad00\ub828 \uc5f0\uad6c\ub97c \ucc38\uace0\ud588\uc2b5\ub2c8\ub2e4",
    "study_now": "\ubcf5\uc57d \uaddc\uce59\uc744 \uc678\uc6cc \ub450\uc138\uc694.",
    "study_continue": "\ub2e4 \ubcf4\uc168\uc73c\uba74 \ud654\uba74\uc744 \ub204\ub974\uac70\ub098 \uc2a4\ud398\uc774\uc2a4\ub97c \ub204\ub974\uc138\uc694.",
    "complete": "\ub2e8\uacc4\ub97c \ub9c8\ucce4\uc2b5\ub2c8\ub2e4.",
    "all_complete": "\ubaa8\ub4e0 \ub2e8\uacc4\ub97c \ub9c8\ucce4\uc2b5\ub2c8\ub2e4.",
    "next_level": "\ud654\uba74\uc744 \ub204\ub974\uba74 \ub2e4\uc74c \ub2e8\uacc4\ub85c \uac11\ub2c8\ub2e4.",
    "menu": "\ud654\uba74\uc744 \ub204\ub974\uba74 \ucc98\uc74c \ud654\uba74\uc73c\ub85c \ub3cc\uc544\uac11\ub2c8\ub2e4.",
    "press_i": "I: \uac8c\uc784 \uc548\ub0b4",
    "license_title": "\uac8c\uc784 \uc548\ub0b4",
    "press_esc": "ESC \ub610\ub294 \ud654\uba74 \ud130\uce58\ub85c \ucc98\uc74c \ud654\uba74\uc73c\ub85c \ub3cc\uc544\uac11\ub2c8\ub2e4.",
    "pick_answer": "\uc54c\ub9de\uc740 \uac83\uc744 \uace8\ub77c \uc8fc\uc138\uc694.",
    "correct": "\ub9de\uc558\uc2b5\ub2c8\ub2e4.",
    "wrong": "\uaddc\uce59\uc744 \ub2e4\uc2dc \ub5a0\uc62c\ub824 \ubcf4\uc138\uc694.",
    "level_score": "\uc774\ubc88 \ub2e8\uacc4 \uc810\uc218",
    "total_score": "\uc804\uccb4 \uc810\uc218"
  },
  recordReplaces: [
    [[false, false, false], [false, false, false]],
    [[true, true, true], [false, false, true]]
  ]
});
