// Made by scripts/bundle_report.sh from the report's modules (report.js and what it
// imports). Do not edit: change the modules and run the script again.
(() => {
  // facts.js
  var FACTS = Object.freeze({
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
    guideLines: [
      "\uBCBC\uB9AC\uC19C \uC548\uB0B4",
      "",
      "\uC5F0\uAD6C \uD78C\uD2B8",
      "- '\uC2DD\uC0AC \uB4A4\uC5D0', '\uC790\uAE30 \uC804\uC5D0'\uCC98\uB7FC \uC5B4\uB5A4 \uC77C\uC774 \uC0DD\uAE30\uBA74 \uADF8\uB54C \uD560 \uC77C\uC744 \uB5A0\uC62C\uB9AC\uB294 \uAC83\uC744",
      "  \uC804\uB9DD\uAE30\uC5B5\uC774\uB77C\uACE0 \uD569\uB2C8\uB2E4.",
      "- \uBCF5\uC57D \uAD00\uB9AC\uB294 \uC548\uC804\uACFC \uC9C1\uC811 \uC774\uC5B4\uC9C0\uB294 \uC0DD\uD65C \uACFC\uC81C\uC785\uB2C8\uB2E4.",
      "- \uC57D \uC774\uB984\uB9CC\uC774 \uC544\uB2C8\uB77C '\uC5B8\uC81C, \uC2DD\uC804\uC778\uC9C0 \uC2DD\uD6C4\uC778\uC9C0'\uAE4C\uC9C0 \uD568\uAED8 \uC678\uC6B0\uB294 \uAC83\uC774 \uC911\uC694\uD569\uB2C8\uB2E4.",
      "",
      "\uC870\uC791 \uBC29\uBC95",
      "- \uBA3C\uC800 \uC624\uB298 \uCC59\uAE38 \uC57D\uACFC \uBCF5\uC6A9 \uADDC\uCE59\uC744 \uBCF4\uC5EC \uB4DC\uB9BD\uB2C8\uB2E4. \uCC9C\uCC9C\uD788 \uC678\uC6CC \uBCF4\uC138\uC694.",
      "- \uB2E4 \uBCF4\uC168\uC73C\uBA74 \uD654\uBA74\uC744 \uB204\uB974\uAC70\uB098 \uC2A4\uD398\uC774\uC2A4\uB97C \uB204\uB974\uC138\uC694.",
      "- \uADF8\uB2E4\uC74C \uC57D\uC744 \uC5B8\uC81C \uC5B4\uB5BB\uAC8C \uB4DC\uC2DC\uB294\uC9C0 \uBB3C\uC5B4\uBD05\uB2C8\uB2E4.",
      "- \uC55E \uB2E8\uACC4\uB294 '\uC5B8\uC81C'\uB9CC, \uB4A4 \uB2E8\uACC4\uB294 '\uC5B8\uC81C + \uC2DD\uC804\xB7\uC2DD\uD6C4'\uAE4C\uC9C0 \uB9DE\uCDB0\uC57C \uD569\uB2C8\uB2E4.",
      "",
      "\uC774 \uAC8C\uC784\uC5D0 \uB098\uC624\uB294 \uC57D\uACFC \uADDC\uCE59\uC740 \uD6C8\uB828\uC744 \uC704\uD574 \uC9C0\uC5B4\uB0B8 \uAC83\uC785\uB2C8\uB2E4.",
      "\uC2E4\uC81C \uBCF5\uC57D\uC740 \uBC18\uB4DC\uC2DC \uC758\uC0AC\xB7\uC57D\uC0AC\uC758 \uC548\uB0B4\uB97C \uB530\uB974\uC2ED\uC2DC\uC624.",
      "",
      "\uC774 \uAC8C\uC784\uC740 \uC778\uC9C0 \uD6C8\uB828\uC744 \uB3D5\uB294 \uB3C4\uAD6C\uC774\uBA70, \uCE58\uB9E4\uB97C \uC9C4\uB2E8\uD558\uAC70\uB098 \uCE58\uB8CC\uD558\uC9C0 \uC54A\uC2B5\uB2C8\uB2E4.",
      "\uD2B9\uC815 \uAE30\uAD00\uC758 \uAC80\uC0AC\uB098 \uD504\uB85C\uADF8\uB7A8\uACFC\uB294 \uAD00\uB828\uC774 \uC5C6\uC2B5\uB2C8\uB2E4.",
      "\uC790\uC138\uD55C \uCC38\uACE0 \uC5F0\uAD6C\uB294 \uD568\uAED8 \uB4E4\uC5B4 \uC788\uB294 RESEARCH_BASIS.md \uC5D0 \uC801\uC5B4 \uB450\uC5C8\uC2B5\uB2C8\uB2E4."
    ],
    guideHeadings: [
      "\uBCBC\uB9AC\uC19C \uC548\uB0B4",
      "\uC5F0\uAD6C \uD78C\uD2B8",
      "\uC870\uC791 \uBC29\uBC95"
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
      "press_space": "\uD654\uBA74\uC744 \uB20C\uB7EC \uC2DC\uC791\uD558\uC138\uC694",
      "controls": "\uC57D\uC744 \uC5B8\uC81C \uC5B4\uB5BB\uAC8C \uB4DC\uC2DC\uB294\uC9C0 \uAE30\uC5B5\uD574 \uBCF4\uC138\uC694.",
      "level": "\uB2E8\uACC4",
      "question": "\uBB38\uD56D",
      "score": "\uC810\uC218",
      "study_hint": "\uC5F0\uAD6C \uD78C\uD2B8",
      "paper_basis": "\uBCF5\uC57D \uAD00\uB9AC\xB7\uD560 \uC77C \uAE30\uC5B5 \uD6C8\uB828 \xB7 \uAD00\uB828 \uC5F0\uAD6C\uB97C \uCC38\uACE0\uD588\uC2B5\uB2C8\uB2E4",
      "study_now": "\uBCF5\uC57D \uADDC\uCE59\uC744 \uC678\uC6CC \uB450\uC138\uC694.",
      "study_continue": "\uB2E4 \uBCF4\uC168\uC73C\uBA74 \uD654\uBA74\uC744 \uB204\uB974\uAC70\uB098 \uC2A4\uD398\uC774\uC2A4\uB97C \uB204\uB974\uC138\uC694.",
      "complete": "\uB2E8\uACC4\uB97C \uB9C8\uCCE4\uC2B5\uB2C8\uB2E4.",
      "all_complete": "\uBAA8\uB4E0 \uB2E8\uACC4\uB97C \uB9C8\uCCE4\uC2B5\uB2C8\uB2E4.",
      "next_level": "\uD654\uBA74\uC744 \uB204\uB974\uBA74 \uB2E4\uC74C \uB2E8\uACC4\uB85C \uAC11\uB2C8\uB2E4.",
      "menu": "\uD654\uBA74\uC744 \uB204\uB974\uBA74 \uCC98\uC74C \uD654\uBA74\uC73C\uB85C \uB3CC\uC544\uAC11\uB2C8\uB2E4.",
      "press_i": "I: \uAC8C\uC784 \uC548\uB0B4",
      "license_title": "\uAC8C\uC784 \uC548\uB0B4",
      "press_esc": "ESC \uB610\uB294 \uD654\uBA74 \uD130\uCE58\uB85C \uCC98\uC74C \uD654\uBA74\uC73C\uB85C \uB3CC\uC544\uAC11\uB2C8\uB2E4.",
      "pick_answer": "\uC54C\uB9DE\uC740 \uAC83\uC744 \uACE8\uB77C \uC8FC\uC138\uC694.",
      "correct": "\uB9DE\uC558\uC2B5\uB2C8\uB2E4.",
      "wrong": "\uADDC\uCE59\uC744 \uB2E4\uC2DC \uB5A0\uC62C\uB824 \uBCF4\uC138\uC694.",
      "level_score": "\uC774\uBC88 \uB2E8\uACC4 \uC810\uC218",
      "total_score": "\uC804\uCCB4 \uC810\uC218"
    },
    recordReplaces: [
      [[false, false, false], [false, false, false]],
      [[true, true, true], [false, false, true]]
    ]
  });

  // korean_font.js
  var FAMILY = "Byeorisom Korean";
  var FILE = "korean.otf";
  var HANGUL = "U+1100-11FF, U+3000-303F, U+3130-318F, U+A960-A97F, U+AC00-D7FF, U+FF00-FFEF";
  function koreanRenders(fontFamily) {
    try {
      const canvas = document.createElement("canvas");
      canvas.width = canvas.height = 48;
      const context = canvas.getContext("2d", { willReadFrequently: true });
      if (!context) {
        return true;
      }
      context.font = "40px " + fontFamily;
      const drawn = (text2) => {
        context.clearRect(0, 0, 48, 48);
        context.fillText(text2, 4, 40);
        return context.getImageData(0, 0, 48, 48).data;
      };
      const first = drawn("\uAC00");
      const last = drawn("\uD7A3");
      return first.some((value, i) => value !== last[i]);
    } catch (error) {
      return true;
    }
  }
  var asked = null;
  function ensureKoreanFont() {
    if (asked) {
      return asked;
    }
    asked = Promise.resolve(false);
    if (typeof FontFace !== "function" || !document.fonts || !document.body) {
      return asked;
    }
    if (koreanRenders(getComputedStyle(document.body).fontFamily)) {
      return asked;
    }
    const face = new FontFace(FAMILY, `url("${FILE}")`, { unicodeRange: HANGUL, weight: "100 900" });
    document.fonts.add(face);
    asked = face.load().then(
      () => true,
      () => {
        document.fonts.delete(face);
        return false;
      }
    );
    return asked;
  }

  // medicines.js
  var STORAGE_KEY = "byeorisom-medicines";
  var TIMES = ["\uC544\uCE68", "\uB0AE", "\uC800\uB141", "\uBC24"];
  var RULES = ["\uC2DD\uC804", "\uC2DD\uD6C4", "\uC790\uAE30 \uC804"];
  var LIST_MIN = 2;
  var LIST_MAX = 8;
  var NAME_MAX = 12;
  var NAME_CHARACTER = /^[\uAC00-\uD7A3A-Za-z0-9 ()\-\u00B7]$/;
  var REASONS = {
    tooMany: "\uC57D\uC740 8\uAC1C\uAE4C\uC9C0 \uC815\uD560 \uC218 \uC788\uC2B5\uB2C8\uB2E4.",
    tooFew: "\uC57D\uC740 2\uAC1C \uC774\uC0C1 \uC788\uC5B4\uC57C \uD569\uB2C8\uB2E4. \uD55C \uAC00\uC9C0\uB97C \uB354 \uC801\uC5B4 \uC8FC\uC138\uC694.",
    unreadable: "\uC57D \uC774\uB984\uC5D0 \uC77D\uC744 \uC218 \uC5C6\uB294 \uAE00\uC790\uAC00 \uC788\uC2B5\uB2C8\uB2E4.",
    noName: "\uC57D \uC774\uB984\uC744 \uC801\uC5B4 \uC8FC\uC138\uC694.",
    tooLong: "\uC57D \uC774\uB984\uC740 12\uC790\uAE4C\uC9C0 \uC4F8 \uC218 \uC788\uC2B5\uB2C8\uB2E4.",
    badCharacter: "\uC57D \uC774\uB984\uC5D0\uB294 \uD55C\uAE00, \uC601\uBB38, \uC22B\uC790, \uB744\uC5B4\uC4F0\uAE30\uC640 ( ) - \xB7 \uB9CC \uC4F8 \uC218 \uC788\uC2B5\uB2C8\uB2E4.",
    badTime: "\uB54C\uB294 \uC544\uCE68, \uB0AE, \uC800\uB141, \uBC24 \uAC00\uC6B4\uB370 \uD558\uB098\uB97C \uACE8\uB77C \uC8FC\uC138\uC694.",
    badRule: "\uADDC\uCE59\uC740 \uC2DD\uC804, \uC2DD\uD6C4, \uC790\uAE30 \uC804 \uAC00\uC6B4\uB370 \uD558\uB098\uB97C \uACE8\uB77C \uC8FC\uC138\uC694.",
    sameName: (earlier) => earlier + "\uBC88\uC9F8 \uC57D\uACFC \uC774\uB984\uC774 \uAC19\uC2B5\uB2C8\uB2E4. \uC774\uB984\uC744 \uB2E4\uB974\uAC8C \uC801\uC5B4 \uC8FC\uC138\uC694."
  };
  var trimmed = (value) => typeof value === "string" ? value.replace(/^[ \t\r\n\v\f]+|[ \t\r\n\v\f]+$/g, "") : "";
  function trimmedList(list) {
    return list.map((medicine) => ({
      name: trimmed(medicine && medicine.name),
      time: trimmed(medicine && medicine.time),
      rule: trimmed(medicine && medicine.rule)
    }));
  }
  function nameReason(name) {
    const characters = Array.from(name);
    if (characters.some((c) => c.length === 1 && c.charCodeAt(0) >= 55296 && c.charCodeAt(0) <= 57343)) {
      return REASONS.unreadable;
    }
    if (characters.length === 0) {
      return REASONS.noName;
    }
    if (characters.length > NAME_MAX) {
      return REASONS.tooLong;
    }
    if (!characters.every((c) => NAME_CHARACTER.test(c))) {
      return REASONS.badCharacter;
    }
    return "";
  }
  function fault(list) {
    if (!Array.isArray(list)) {
      return { row: 1, reason: REASONS.noName };
    }
    if (list.length > LIST_MAX) {
      return { row: LIST_MAX + 1, reason: REASONS.tooMany };
    }
    const rows = trimmedList(list);
    for (let i = 0; i < rows.length; i++) {
      const reason = nameReason(rows[i].name) || (TIMES.includes(rows[i].time) ? "" : REASONS.badTime) || (RULES.includes(rows[i].rule) ? "" : REASONS.badRule);
      if (reason) {
        return { row: i + 1, reason };
      }
      const earlier = rows.findIndex((other) => other.name === rows[i].name);
      if (earlier < i) {
        return { row: i + 1, reason: REASONS.sameName(earlier + 1) };
      }
    }
    if (rows.length > 0 && rows.length < LIST_MIN) {
      return { row: LIST_MIN, reason: REASONS.tooFew };
    }
    return null;
  }
  function problem(list) {
    const found = fault(list);
    return found ? found.row + "\uBC88\uC9F8 \uC57D: " + found.reason : "";
  }
  var playerList;
  var summary = null;
  function storedList() {
    try {
      const text2 = window.localStorage.getItem(STORAGE_KEY);
      const list = text2 === null ? null : JSON.parse(text2);
      return Array.isArray(list) && list.length > 0 && problem(list) === "" ? trimmedList(list) : null;
    } catch (error) {
      return null;
    }
  }
  var keeper = {
    // The list the next game plays, or null for the built-in table.
    current() {
      if (playerList !== void 0) {
        return playerList.length > 0 ? trimmedList(playerList) : null;
      }
      return storedList();
    },
    // Keeps the list in this browser; the reason it was refused, or "" once kept.
    save(list) {
      const reason = problem(list);
      if (reason) {
        return reason;
      }
      if (list.length === 0) {
        keeper.reset();
        return "";
      }
      try {
        window.localStorage.setItem(STORAGE_KEY, JSON.stringify(trimmedList(list)));
      } catch (error) {
        return "\uC774 \uBE0C\uB77C\uC6B0\uC800\uC5D0\uB294 \uC57D \uBAA9\uB85D\uC744 \uC800\uC7A5\uD560 \uC218 \uC5C6\uC2B5\uB2C8\uB2E4.";
      }
      return "";
    },
    // Back to the built-in medicines in this browser.
    reset() {
      try {
        window.localStorage.removeItem(STORAGE_KEY);
      } catch (error) {
      }
    },
    problem,
    // A paired tablet's player list (from the records server), or null to drop it; a list
    // that breaks the rules plays the built-in medicines.
    useForPlayer(list) {
      if (list === null || list === void 0) {
        playerList = void 0;
      } else {
        playerList = Array.isArray(list) && problem(list) === "" ? trimmedList(list) : [];
      }
      renderSummary();
    }
  };
  var medicines = keeper;
  function renderSummary() {
    if (!summary) {
      return;
    }
    const list = keeper.current();
    summary.textContent = list ? "\uC9C0\uAE08\uC740 \uB0B4 \uC57D " + list.length + "\uAC00\uC9C0\uB85C \uC5F0\uC2B5\uD569\uB2C8\uB2E4." : "\uC9C0\uAE08\uC740 \uAE30\uBCF8 \uC57D\uC73C\uB85C \uC5F0\uC2B5\uD569\uB2C8\uB2E4.";
  }
  var menuBox = document.getElementById("menu-box");
  var guideButton = document.getElementById("guide-button");
  function buildScreen() {
    function element2(tag, properties, children) {
      const made = Object.assign(document.createElement(tag), properties || {});
      for (const child of children || []) {
        made.append(child);
      }
      return made;
    }
    const openButton = element2("button", {
      type: "button",
      id: "medicines-button",
      className: "button secondary",
      textContent: "\uB0B4 \uC57D \uBAA9\uB85D"
    });
    summary = element2("p", { id: "medicines-summary" });
    const entry = element2("div", { id: "medicines-entry" }, [openButton, summary]);
    menuBox.insertBefore(entry, guideButton ? guideButton.nextSibling : null);
    const title = element2("h1", { id: "medicines-title", textContent: "\uB0B4 \uC57D \uBAA9\uB85D" });
    const intro = element2("p", {
      id: "medicines-intro",
      textContent: "\uC2E4\uC81C\uB85C \uB4DC\uC2DC\uB294 \uC57D\uC744 2\uAC1C\uC5D0\uC11C 8\uAC1C\uAE4C\uC9C0 \uC801\uC5B4 \uB450\uBA74 \uADF8 \uC57D\uC73C\uB85C \uC5F0\uC2B5\uD569\uB2C8\uB2E4. \uC801\uC9C0 \uC54A\uC73C\uBA74 \uAE30\uBCF8 \uC57D\uC73C\uB85C \uC5F0\uC2B5\uD569\uB2C8\uB2E4."
    });
    const rowsList = element2("ol", { id: "medicine-rows" });
    const message2 = element2("p", { id: "medicines-message", role: "alert" });
    const addButton = element2("button", {
      type: "button",
      id: "medicine-add",
      className: "button secondary",
      textContent: "\uC57D \uCD94\uAC00"
    });
    const saveButton = element2("button", {
      type: "button",
      id: "medicines-save",
      className: "button primary big",
      textContent: "\uC800\uC7A5"
    });
    const resetButton = element2("button", {
      type: "button",
      id: "medicines-reset",
      className: "button secondary",
      textContent: "\uAE30\uBCF8 \uC57D\uC73C\uB85C \uB418\uB3CC\uB9AC\uAE30"
    });
    const backButton = element2("button", {
      type: "button",
      id: "medicines-back",
      className: "button secondary",
      textContent: "\uC800\uC7A5\uD558\uC9C0 \uC54A\uACE0 \uB3CC\uC544\uAC00\uAE30"
    });
    const box = element2("div", { id: "medicines-box" }, [
      title,
      intro,
      rowsList,
      addButton,
      message2,
      element2("div", { id: "medicines-buttons" }, [saveButton, resetButton, backButton])
    ]);
    const page = element2("section", { id: "medicines-page", hidden: true }, [box]);
    page.setAttribute("aria-labelledby", "medicines-title");
    document.body.appendChild(page);
    function choices(label, words, chosen2) {
      const select = element2(
        "select",
        {},
        words.map((word) => element2("option", { value: word, textContent: word, selected: word === chosen2 }))
      );
      return element2("label", { className: "medicine-field" }, [
        element2("span", { className: "medicine-label", textContent: label }),
        select
      ]);
    }
    function addRow(medicine) {
      const number = element2("span", { className: "medicine-number" });
      const name = element2("input", {
        type: "text",
        value: medicine.name,
        autocomplete: "off",
        spellcheck: false
      });
      name.setAttribute("enterkeyhint", "done");
      const remove2 = element2("button", {
        type: "button",
        className: "button secondary small medicine-remove",
        textContent: "\uC0AD\uC81C"
      });
      const row = element2("li", { className: "medicine-row" }, [
        number,
        element2("label", { className: "medicine-field medicine-name" }, [
          element2("span", { className: "medicine-label", textContent: "\uC57D \uC774\uB984" }),
          name
        ]),
        choices("\uB54C", TIMES, medicine.time),
        choices("\uADDC\uCE59", RULES, medicine.rule),
        remove2
      ]);
      remove2.addEventListener("click", () => {
        const next = row.nextElementSibling || row.previousElementSibling;
        row.remove();
        renumber();
        message2.textContent = "";
        (next ? next.querySelector("input") : addButton).focus();
      });
      rowsList.appendChild(row);
      renumber();
      return row;
    }
    function renumber() {
      const rows = [...rowsList.children];
      rows.forEach((row, i) => {
        row.querySelector(".medicine-number").textContent = i + 1 + ".";
        for (const control of row.querySelectorAll("input, select")) {
          const label = control.previousElementSibling.textContent;
          control.setAttribute("aria-label", i + 1 + "\uBC88\uC9F8 \uC57D " + label);
          control.removeAttribute("aria-invalid");
        }
        row.querySelector(".medicine-remove").setAttribute("aria-label", i + 1 + "\uBC88\uC9F8 \uC57D \uC0AD\uC81C");
      });
      addButton.disabled = rows.length >= LIST_MAX || playerList !== void 0;
    }
    function formList() {
      return [...rowsList.children].map((row) => {
        const [name, time, rule] = row.querySelectorAll("input, select");
        return { name: name.value, time: time.value, rule: rule.value };
      });
    }
    function fillForm(list) {
      rowsList.replaceChildren();
      const rows = list && list.length > 0 ? list : [
        { name: "", time: TIMES[0], rule: RULES[1] },
        { name: "", time: TIMES[0], rule: RULES[1] }
      ];
      rows.forEach(addRow);
    }
    let madeInert = [];
    let returnFocus = null;
    function openPage() {
      const fromPlayer = playerList !== void 0;
      fillForm(keeper.current());
      message2.textContent = fromPlayer ? "\uAE30\uAD00\uC5D0\uC11C \uC815\uD55C \uC57D \uBAA9\uB85D\uC785\uB2C8\uB2E4. \uBC14\uAFB8\uC2DC\uB824\uBA74 \uB2F4\uB2F9 \uC120\uC0DD\uB2D8\uAED8 \uB9D0\uC500\uD574 \uC8FC\uC138\uC694." : "";
      for (const control of rowsList.querySelectorAll("input, select, button")) {
        control.disabled = fromPlayer;
      }
      addButton.disabled = fromPlayer || rowsList.children.length >= LIST_MAX;
      saveButton.hidden = fromPlayer;
      resetButton.hidden = fromPlayer;
      backButton.textContent = fromPlayer ? "\uB3CC\uC544\uAC00\uAE30" : "\uC800\uC7A5\uD558\uC9C0 \uC54A\uACE0 \uB3CC\uC544\uAC00\uAE30";
      returnFocus = document.activeElement;
      madeInert = [...document.body.children].filter(
        (child) => child !== page && child.tagName !== "SCRIPT" && !child.inert
      );
      for (const other of madeInert) {
        other.inert = true;
      }
      page.hidden = false;
      page.scrollTop = 0;
      (fromPlayer ? backButton : rowsList.querySelector("input")).focus({ preventScroll: true });
    }
    const DOUBLE_TAP_MS2 = FACTS.doubleTapMs;
    let closedAt = -Infinity;
    const menu2 = document.getElementById("menu");
    window.addEventListener(
      "click",
      (event) => {
        if (menu2 && menu2.contains(event.target) && performance.now() - closedAt < DOUBLE_TAP_MS2) {
          event.stopImmediatePropagation();
          event.preventDefault();
        }
      },
      { capture: true }
    );
    function closePage() {
      closedAt = performance.now();
      page.hidden = true;
      for (const other of madeInert) {
        other.inert = false;
      }
      madeInert = [];
      renderSummary();
      (returnFocus && returnFocus.isConnected ? returnFocus : openButton).focus({ preventScroll: true });
    }
    function showFault(found) {
      message2.textContent = found.row + "\uBC88\uC9F8 \uC57D: " + found.reason;
      const row = rowsList.children[Math.min(found.row, rowsList.children.length) - 1];
      if (!row) {
        addButton.focus();
        return;
      }
      const [name, time, rule] = row.querySelectorAll("input, select");
      const field = found.reason === REASONS.badTime ? time : found.reason === REASONS.badRule ? rule : name;
      if (found.reason === REASONS.tooFew || found.reason === REASONS.tooMany) {
        addButton.focus();
        return;
      }
      field.setAttribute("aria-invalid", "true");
      field.focus();
    }
    openButton.addEventListener("click", (event) => {
      event.stopPropagation();
      openPage();
    });
    addButton.addEventListener("click", () => {
      if (rowsList.children.length >= LIST_MAX) {
        return;
      }
      message2.textContent = "";
      addRow({ name: "", time: TIMES[0], rule: RULES[1] }).querySelector("input").focus();
    });
    saveButton.addEventListener("click", () => {
      for (const control of rowsList.querySelectorAll("[aria-invalid]")) {
        control.removeAttribute("aria-invalid");
      }
      let list = formList();
      if (list.every((medicine) => trimmed(medicine.name) === "")) {
        list = [];
      }
      const found = fault(list);
      if (found) {
        showFault(found);
        return;
      }
      const reason = keeper.save(list);
      if (reason) {
        message2.textContent = reason;
        return;
      }
      closePage();
    });
    resetButton.addEventListener("click", () => {
      keeper.reset();
      closePage();
    });
    backButton.addEventListener("click", closePage);
    page.addEventListener("keydown", (event) => {
      event.stopPropagation();
      if (event.key === "Escape") {
        event.preventDefault();
        closePage();
      } else if (event.key === "Enter" && event.target instanceof HTMLInputElement) {
        event.preventDefault();
        saveButton.click();
      }
    });
    renderSummary();
  }
  if (menuBox) {
    buildScreen();
  }

  // pairing.js
  var TOKEN_KEY = "byeorisom-device";
  var PLAYER_KEY = "byeorisom-player";
  var PLAYERS_KEY = "byeorisom-players";
  var REVOKED_KEY = "byeorisom-device-revoked";
  var CODE_LENGTH = 6;
  var DOUBLE_TAP_MS = FACTS.doubleTapMs;
  var HEALTH_TIMEOUT_MS = 5e3;
  var MESSAGES = {
    pairTitle: "\uAE30\uAD00 \uC5F0\uACB0",
    pairHelp: "\uAE30\uAD00\uC5D0\uC11C \uBC1B\uC740 \uC5F0\uACB0 \uBC88\uD638 6\uC790\uB9AC\uB97C \uB20C\uB7EC \uC8FC\uC138\uC694.",
    pairButton: "\uAE30\uAD00 \uC5F0\uACB0",
    connect: "\uC5F0\uACB0\uD558\uAE30",
    close: "\uB2EB\uAE30",
    erase: "\uC9C0\uC6B0\uAE30",
    eraseAll: "\uBAA8\uB450 \uC9C0\uC6B0\uAE30",
    codeShort: "\uC5F0\uACB0 \uBC88\uD638 6\uC790\uB9AC\uB97C \uBAA8\uB450 \uB20C\uB7EC \uC8FC\uC138\uC694.",
    codeWrong: "\uC5F0\uACB0 \uBC88\uD638\uAC00 \uB9DE\uC9C0 \uC54A\uAC70\uB098 \uC2DC\uAC04\uC774 \uC9C0\uB0AC\uC2B5\uB2C8\uB2E4.",
    tooMany: "\uC798\uBABB \uB204\uB978 \uD69F\uC218\uAC00 \uB9CE\uC2B5\uB2C8\uB2E4. \uC7A0\uC2DC \uB4A4\uC5D0 \uB2E4\uC2DC \uD574 \uC8FC\uC138\uC694.",
    unreachable: "\uAE30\uAD00 \uC11C\uBC84\uC5D0 \uB2FF\uC9C0 \uC54A\uC2B5\uB2C8\uB2E4. \uC778\uD130\uB137 \uC5F0\uACB0\uC744 \uD655\uC778\uD558\uACE0 \uB2E4\uC2DC \uB20C\uB7EC \uC8FC\uC138\uC694.",
    serverTrouble: "\uAE30\uAD00 \uC11C\uBC84\uAC00 \uC9C0\uAE08 \uC5F0\uACB0\uC744 \uBC1B\uC9C0 \uBABB\uD569\uB2C8\uB2E4. \uC7A0\uC2DC \uB4A4\uC5D0 \uB2E4\uC2DC \uD574 \uC8FC\uC138\uC694.",
    connecting: "\uC5F0\uACB0\uD558\uB294 \uC911\uC785\uB2C8\uB2E4\u2026",
    paired: "\uAE30\uAD00\uC5D0 \uC5F0\uACB0\uB418\uC5C8\uC2B5\uB2C8\uB2E4.",
    revoked: "\uC774 \uD0DC\uBE14\uB9BF\uC758 \uAE30\uAD00 \uC5F0\uACB0\uC774 \uB04A\uACBC\uC2B5\uB2C8\uB2E4. \uAE30\uAD00\uC5D0\uC11C \uC0C8 \uC5F0\uACB0 \uBC88\uD638\uB97C \uBC1B\uC544 \uB2E4\uC2DC \uC5F0\uACB0\uD574 \uC8FC\uC138\uC694.",
    who: "\uB204\uAD6C\uC138\uC694?",
    whoHelp: "\uC774\uB984\uC744 \uB20C\uB7EC \uC8FC\uC138\uC694.",
    noPlayers: "\uC544\uC9C1 \uB4F1\uB85D\uB41C \uBD84\uC774 \uC5C6\uC2B5\uB2C8\uB2E4. \uAE30\uAD00 \uB2F4\uB2F9\uC790\uC5D0\uAC8C \uB9D0\uC500\uD574 \uC8FC\uC138\uC694.",
    playersUnreachable: "\uC774\uB984 \uBAA9\uB85D\uC744 \uBD88\uB7EC\uC624\uC9C0 \uBABB\uD588\uC2B5\uB2C8\uB2E4. \uC7A0\uC2DC \uB4A4\uC5D0 \uB2E4\uC2DC \uB20C\uB7EC \uC8FC\uC138\uC694.",
    reload: "\uB2E4\uC2DC \uBD88\uB7EC\uC624\uAE30",
    loadingPlayers: "\uC774\uB984 \uBAA9\uB85D\uC744 \uBD88\uB7EC\uC624\uB294 \uC911\uC785\uB2C8\uB2E4\u2026",
    change: "\uB2E4\uB978 \uBD84\uC73C\uB85C \uBC14\uAFB8\uAE30",
    playerLine: (name) => name + " \uB2D8",
    codeLabel: (count2) => "\uC5F0\uACB0 \uBC88\uD638, " + count2 + "\uC790\uB9AC \uB20C\uB9BC"
  };
  var served = location.protocol === "http:" || location.protocol === "https:";
  function readLocal(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (error) {
      return null;
    }
  }
  function writeLocal(key, value) {
    try {
      if (value === null) {
        window.localStorage.removeItem(key);
      } else {
        window.localStorage.setItem(key, value);
      }
    } catch (error) {
    }
  }
  function token() {
    const value = readLocal(TOKEN_KEY);
    return value && value.length > 0 ? value : null;
  }
  function asPlayer(value) {
    return value && Number.isInteger(value.id) && value.id > 0 && typeof value.name === "string" ? { id: value.id, name: value.name } : null;
  }
  function player() {
    try {
      return asPlayer(JSON.parse(window.sessionStorage.getItem(PLAYER_KEY)));
    } catch (error) {
      return null;
    }
  }
  function setPlayer(value) {
    try {
      if (value) {
        window.sessionStorage.setItem(PLAYER_KEY, JSON.stringify(value));
      } else {
        window.sessionStorage.removeItem(PLAYER_KEY);
      }
    } catch (error) {
    }
    chosenHere = value;
  }
  var chosenHere = null;
  var chosen = () => player() || chosenHere;
  function cachedPlayers() {
    try {
      const list = JSON.parse(readLocal(PLAYERS_KEY));
      return Array.isArray(list) ? list.map(asPlayer).filter(Boolean) : null;
    } catch (error) {
      return null;
    }
  }
  function request(method, path, body, withToken) {
    const headers = { Accept: "application/json" };
    if (body !== void 0) {
      headers["Content-Type"] = "application/json";
    }
    if (withToken) {
      headers.Authorization = "Bearer " + withToken;
    }
    return fetch(path, {
      method,
      headers,
      body: body === void 0 ? void 0 : JSON.stringify(body),
      cache: "no-store",
      credentials: "omit"
    }).then(
      (response) => response.json().catch(() => null).then((json) => ({ status: response.status, json }))
    );
  }
  var reasonOf = (reply, fallback) => reply.json && typeof reply.json.error === "string" && reply.json.error !== "" ? reply.json.error : fallback;
  function askHealth() {
    if (!served || typeof fetch !== "function") {
      return Promise.resolve(false);
    }
    const controller = typeof AbortController === "function" ? new AbortController() : null;
    const timer2 = controller ? setTimeout(() => controller.abort(), HEALTH_TIMEOUT_MS) : null;
    return fetch("api/v1/health", {
      cache: "no-store",
      credentials: "omit",
      signal: controller ? controller.signal : void 0
    }).then((response) => response.ok ? response.json() : null).then((json) => Boolean(json && json.server === "byeorisom" && json.api === 1)).catch(() => false).finally(() => clearTimeout(timer2));
  }
  function revoked() {
    if (token() !== null) {
      writeLocal(TOKEN_KEY, null);
    }
    writeLocal(REVOKED_KEY, "1");
    serverHere = serverHere || served;
    refresh();
  }
  function fetchPlayers() {
    const device = token();
    if (!device) {
      return Promise.resolve(null);
    }
    return request("GET", "api/v1/players", void 0, device).then((reply) => {
      if (reply.status === 401) {
        revoked();
        return null;
      }
      if (reply.status !== 200 || !Array.isArray(reply.json)) {
        throw new Error("players " + reply.status);
      }
      const list = reply.json.map(asPlayer).filter(Boolean);
      writeLocal(PLAYERS_KEY, JSON.stringify(list));
      return list;
    });
  }
  function loadMedicines(chosenPlayer2) {
    const device = token();
    if (!chosenPlayer2 || !device) {
      return;
    }
    request("GET", "api/v1/players/" + chosenPlayer2.id + "/medicines", void 0, device).then((reply) => {
      if (reply.status === 401) {
        revoked();
        return;
      }
      const list = reply.json && reply.json.medicines;
      if (reply.status === 200 && Array.isArray(list) && chosen() && chosen().id === chosenPlayer2.id) {
        medicines.useForPlayer(list);
      }
    }).catch(() => {
    });
  }
  var menuBox2 = document.getElementById("menu-box");
  var menu = document.getElementById("menu");
  var serverHere = false;
  function element(tag, attributes, text2) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) {
      made.setAttribute(name, value);
    }
    if (text2 !== void 0) {
      made.textContent = text2;
    }
    return made;
  }
  function keepFromMenu(node) {
    for (const type of ["click", "mousedown", "pointerdown"]) {
      node.addEventListener(type, (event) => event.stopPropagation());
    }
  }
  var ui = null;
  var pressGuardUntil = 0;
  function guardPresses() {
    pressGuardUntil = performance.now() + DOUBLE_TAP_MS;
  }
  window.addEventListener(
    "click",
    (event) => {
      if (performance.now() < pressGuardUntil) {
        event.stopImmediatePropagation();
        event.preventDefault();
      }
    },
    { capture: true }
  );
  function buildUi() {
    const link = element("div", { id: "center-link", hidden: "" });
    const playerLine = element("p", { id: "player-line", hidden: "" });
    const playerName = element("span", { id: "player-name" });
    const changeButton = element(
      "button",
      { type: "button", id: "change-player", class: "button secondary small" },
      MESSAGES.change
    );
    playerLine.append(playerName, changeButton);
    const pairButton = element(
      "button",
      { type: "button", id: "pair-button", class: "button secondary", hidden: "" },
      MESSAGES.pairButton
    );
    const linkNotice = element("p", { id: "pair-notice", role: "status", hidden: "" });
    link.append(playerLine, linkNotice, pairButton);
    keepFromMenu(link);
    const records2 = document.getElementById("records");
    menuBox2.insertBefore(link, records2);
    const who = element("section", { id: "who", "aria-labelledby": "who-title", hidden: "" });
    const whoBox = element("div", { id: "who-box" });
    const whoTitle = element("h1", { id: "who-title" }, MESSAGES.who);
    const whoHelp = element("p", { id: "who-help" }, MESSAGES.whoHelp);
    const whoButtons = element("div", { id: "who-buttons" });
    const whoMessage2 = element("p", { id: "who-message", role: "status", hidden: "" });
    const whoReload = element(
      "button",
      { type: "button", id: "who-reload", class: "button secondary", hidden: "" },
      MESSAGES.reload
    );
    whoBox.append(whoTitle, whoHelp, whoButtons, whoMessage2, whoReload);
    who.append(whoBox);
    keepFromMenu(who);
    const panel = element("section", {
      id: "pair-panel",
      "aria-labelledby": "pair-title",
      hidden: ""
    });
    const panelBox = element("div", { id: "pair-box" });
    const panelTitle = element("h2", { id: "pair-title" }, MESSAGES.pairTitle);
    const panelHelp = element("p", { id: "pair-help" }, MESSAGES.pairHelp);
    const codeBox = element("div", { id: "pair-code", role: "status", "aria-live": "polite" });
    const cells = [];
    for (let i = 0; i < CODE_LENGTH; i++) {
      const cell2 = element("span", { class: "code-cell" });
      cells.push(cell2);
      codeBox.append(cell2);
    }
    const keypad = element("div", { id: "pair-keypad" });
    for (const key of ["1", "2", "3", "4", "5", "6", "7", "8", "9", "clear", "0", "back"]) {
      const label = key === "clear" ? MESSAGES.eraseAll : key === "back" ? MESSAGES.erase : key;
      const button = element(
        "button",
        { type: "button", class: "button secondary key", "data-key": key },
        label
      );
      if (key === "clear" || key === "back") {
        button.classList.add("key-word");
      }
      keypad.append(button);
    }
    const panelMessage = element("p", { id: "pair-message", role: "alert", hidden: "" });
    const panelButtons = element("div", { id: "pair-buttons" });
    const connectButton = element(
      "button",
      { type: "button", id: "pair-connect", class: "button primary big" },
      MESSAGES.connect
    );
    const closeButton = element(
      "button",
      { type: "button", id: "pair-close", class: "button secondary big" },
      MESSAGES.close
    );
    panelButtons.append(connectButton, closeButton);
    panelBox.append(panelTitle, panelHelp, codeBox, keypad, panelMessage, panelButtons);
    panel.append(panelBox);
    keepFromMenu(panel);
    document.body.append(who, panel);
    return {
      link,
      playerLine,
      playerName,
      changeButton,
      pairButton,
      linkNotice,
      who,
      whoButtons,
      whoMessage: whoMessage2,
      whoReload,
      panel,
      cells,
      keypad,
      codeBox,
      panelMessage,
      connectButton,
      closeButton
    };
  }
  var code = "";
  var connecting = false;
  function showCode() {
    ui.cells.forEach((cell2, i) => {
      cell2.textContent = code[i] || "";
      cell2.classList.toggle("filled", i < code.length);
    });
    ui.codeBox.setAttribute("aria-label", MESSAGES.codeLabel(code.length));
  }
  function setPanelMessage(text2) {
    ui.panelMessage.textContent = text2 || "";
    ui.panelMessage.hidden = !text2;
  }
  function press(key) {
    if (connecting) {
      return;
    }
    if (key === "back") {
      code = code.slice(0, -1);
    } else if (key === "clear") {
      code = "";
    } else if (/^[0-9]$/.test(key) && code.length < CODE_LENGTH) {
      code += key;
    }
    setPanelMessage("");
    showCode();
  }
  function openPanel() {
    code = "";
    showCode();
    setPanelMessage("");
    ui.panel.hidden = false;
    ui.connectButton.focus({ preventScroll: true });
  }
  function closePanel() {
    ui.panel.hidden = true;
    refresh();
  }
  function connect() {
    if (connecting) {
      return;
    }
    if (code.length !== CODE_LENGTH) {
      setPanelMessage(MESSAGES.codeShort);
      return;
    }
    connecting = true;
    ui.connectButton.disabled = true;
    setPanelMessage(MESSAGES.connecting);
    request("POST", "api/v1/devices", { code }).then(
      (reply) => {
        const deviceToken = reply.json && reply.json.device_token;
        if ((reply.status === 201 || reply.status === 200) && typeof deviceToken === "string" && deviceToken !== "") {
          writeLocal(TOKEN_KEY, deviceToken);
          writeLocal(REVOKED_KEY, null);
          code = "";
          guardPresses();
          ui.panel.hidden = true;
          players = null;
          refresh();
          outbox.wake();
          return;
        }
        code = "";
        showCode();
        if (reply.status === 401 || reply.status === 400 || reply.status === 422) {
          setPanelMessage(reasonOf(reply, MESSAGES.codeWrong));
        } else if (reply.status === 429) {
          setPanelMessage(reasonOf(reply, MESSAGES.tooMany));
        } else {
          setPanelMessage(MESSAGES.serverTrouble);
        }
      },
      () => setPanelMessage(MESSAGES.unreachable)
    ).finally(() => {
      connecting = false;
      ui.connectButton.disabled = false;
    });
  }
  var players = null;
  var loadingPlayers = false;
  function whoMessage(text2, offerReload) {
    ui.whoMessage.textContent = text2 || "";
    ui.whoMessage.hidden = !text2;
    ui.whoReload.hidden = !offerReload;
  }
  function showPlayers(list) {
    ui.whoButtons.replaceChildren(
      ...list.map((entry) => {
        const button = element("button", { type: "button", class: "button primary big who-name" });
        button.textContent = entry.name;
        button.dataset.player = String(entry.id);
        button.addEventListener("click", () => choose(entry));
        return button;
      })
    );
    whoMessage(list.length === 0 ? MESSAGES.noPlayers : "", list.length === 0);
  }
  function loadPlayers() {
    if (loadingPlayers) {
      return;
    }
    loadingPlayers = true;
    const cached = cachedPlayers();
    if (cached && players === null) {
      showPlayers(cached);
    } else if (players === null) {
      ui.whoButtons.replaceChildren();
      whoMessage(MESSAGES.loadingPlayers, false);
    }
    fetchPlayers().then(
      (list) => {
        if (list) {
          players = list;
          showPlayers(list);
        }
      },
      () => {
        if (!cached) {
          whoMessage(MESSAGES.playersUnreachable, true);
        }
      }
    ).finally(() => {
      loadingPlayers = false;
    });
  }
  function choose(entry) {
    guardPresses();
    setPlayer(entry);
    refresh();
    loadMedicines(entry);
    const start = document.getElementById("start-button");
    if (start && !menu.hidden) {
      start.focus({ preventScroll: true });
    }
  }
  function refresh() {
    if (!ui) {
      return;
    }
    const paired = token() !== null;
    const current = chosen();
    const wasRevoked = readLocal(REVOKED_KEY) === "1";
    const menuShown = !menu.hidden;
    ui.pairButton.hidden = paired || !serverHere;
    ui.linkNotice.hidden = paired || !wasRevoked;
    ui.linkNotice.textContent = wasRevoked && !paired ? MESSAGES.revoked : "";
    ui.playerLine.hidden = !current;
    ui.playerName.textContent = current ? MESSAGES.playerLine(current.name) : "";
    ui.changeButton.hidden = !paired;
    ui.link.hidden = ui.pairButton.hidden && ui.linkNotice.hidden && ui.playerLine.hidden;
    const asking = paired && !current && menuShown && ui.panel.hidden;
    const wasAsking = !ui.who.hidden;
    ui.who.hidden = !asking;
    if (asking && !wasAsking) {
      loadPlayers();
      const first = ui.whoButtons.querySelector("button");
      (first || ui.who).focus({ preventScroll: true });
    }
  }
  function showInTopBar(container) {
    const current = chosen();
    if (!current || !container) {
      return;
    }
    const line2 = element("div", { id: "hud-player" });
    line2.textContent = MESSAGES.playerLine(current.name);
    container.append(line2);
  }
  if (menuBox2 && menu) {
    ui = buildUi();
    ui.pairButton.addEventListener("click", openPanel);
    ui.changeButton.addEventListener("click", () => {
      guardPresses();
      setPlayer(null);
      medicines.useForPlayer(null);
      players = null;
      refresh();
    });
    ui.whoReload.addEventListener("click", () => {
      players = null;
      loadPlayers();
    });
    ui.keypad.addEventListener("click", (event) => {
      const key = event.target.closest("button[data-key]");
      if (key) {
        press(key.dataset.key);
      }
    });
    ui.connectButton.addEventListener("click", connect);
    ui.closeButton.addEventListener("click", closePanel);
    ui.panel.addEventListener("keydown", (event) => {
      if (/^[0-9]$/.test(event.key)) {
        press(event.key);
      } else if (event.key === "Backspace") {
        press("back");
      } else if (event.key === "Escape") {
        closePanel();
      } else if (event.key === "Enter" && !(event.target instanceof Element && event.target.closest("button"))) {
        connect();
      } else {
        return;
      }
      event.preventDefault();
      event.stopPropagation();
    });
    new MutationObserver(refresh).observe(menu, { attributes: true, attributeFilter: ["hidden"] });
    refresh();
    askHealth().then((here) => {
      serverHere = here;
      refresh();
    });
    const current = chosen();
    if (current && token()) {
      loadMedicines(current);
    }
  }
  var pairing = {
    token,
    player: chosen,
    revoked,
    showInTopBar,
    refresh
  };

  // record_database.js
  var RECORD_STORE = "records";
  function openRecordDatabase(name) {
    return new Promise((resolve, reject) => {
      let request2;
      try {
        request2 = window.indexedDB.open(name, 1);
      } catch (error) {
        reject(error);
        return;
      }
      request2.onupgradeneeded = () => {
        const store = request2.result.createObjectStore(RECORD_STORE, { autoIncrement: true });
        store.createIndex("id", "id", { unique: true });
      };
      request2.onsuccess = () => {
        const database = request2.result;
        database.onversionchange = () => database.close();
        resolve(database);
      };
      request2.onerror = () => reject(request2.error);
      request2.onblocked = () => reject(new Error("blocked"));
    });
  }
  function replaces(incoming, held) {
    const at = Number(incoming.at) - Number(held.at);
    const seq = Number(incoming.seq) - Number(held.seq);
    const order = at > 0 ? 2 : at < 0 ? 0 : at === 0 && seq > 0 ? 2 : at === 0 && seq < 0 ? 0 : 1;
    return FACTS.recordReplaces[held.recovered === true ? 1 : 0][incoming.recovered === true ? 1 : 0][order];
  }

  // outbox.js
  var DATABASE = "byeorisom-outbox";
  var ENDPOINT = "api/v1/records";
  var BATCH_SIZE = 500;
  var FIRST_RETRY_MS = 1e3;
  var LAST_RETRY_MS = 2e4;
  var SEND_LOCK = "byeorisom-outbox-send";
  var openDatabase = () => openRecordDatabase(DATABASE);
  function transact(mode, work) {
    return openDatabase().then(
      (database) => new Promise((resolve, reject) => {
        let result;
        let transaction;
        try {
          transaction = database.transaction(RECORD_STORE, mode);
          work(transaction.objectStore(RECORD_STORE), (value) => {
            result = value;
          });
        } catch (error) {
          database.close();
          reject(error);
          return;
        }
        transaction.oncomplete = () => {
          database.close();
          resolve(result);
        };
        transaction.onabort = () => {
          database.close();
          reject(transaction.error || new Error("aborted"));
        };
      })
    );
  }
  function enqueue(record) {
    const entry = {
      id: String(record.id),
      player: Number(record.player),
      file: String(record.file),
      text: String(record.text)
    };
    if (record.recovered === true) {
      Object.assign(entry, { recovered: true, at: record.at, seq: record.seq });
    }
    return transact("readwrite", (store) => {
      const found = store.index("id").openCursor(entry.id);
      found.onsuccess = () => {
        const waiting = found.result;
        if (!waiting) {
          store.add(entry);
        } else if (replaces(entry, waiting.value)) {
          waiting.delete();
          store.add(entry);
        }
      };
    }).then(() => {
      schedule(0);
    });
  }
  function oldest(limit) {
    return transact("readonly", (store, done) => {
      const batch = [];
      const cursor = store.openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at || batch.length >= limit) {
          done(batch);
          return;
        }
        if (!at.value.refused) {
          batch.push({ key: at.primaryKey, record: at.value });
        }
        at.continue();
      };
    });
  }
  function remove(keys) {
    return transact("readwrite", (store) => {
      for (const key of keys) {
        store.delete(key);
      }
    });
  }
  function setAside(item, reason) {
    return transact("readwrite", (store) => {
      store.put({ ...item.record, refused: String(reason || "") }, item.key);
    });
  }
  function count() {
    return transact("readonly", (store, done) => {
      const request2 = store.count();
      request2.onsuccess = () => done(request2.result);
    });
  }
  var timer = null;
  var sending = false;
  var again = false;
  var retryMs = FIRST_RETRY_MS;
  var batchSize = BATCH_SIZE;
  function schedule(delayMs) {
    if (timer !== null) {
      if (delayMs > 0) {
        return;
      }
      clearTimeout(timer);
    }
    timer = setTimeout(() => {
      timer = null;
      send();
    }, delayMs);
  }
  function retryLater() {
    schedule(retryMs);
    retryMs = Math.min(LAST_RETRY_MS, retryMs * 2) * (0.8 + 0.4 * Math.random());
  }
  function sendBatch() {
    const token2 = pairing.token();
    if (!token2) {
      return Promise.resolve("stop");
    }
    return oldest(batchSize).then((batch) => {
      if (batch.length === 0) {
        return "done";
      }
      const body = JSON.stringify({
        records: batch.map(
          ({ record }) => record.recovered === true ? {
            id: record.id,
            player: record.player,
            file: record.file,
            text: record.text,
            // The server keeps one record per id by the same rule as this store.
            recovered: true,
            at: Math.trunc(Number(record.at)) || 0,
            seq: Math.trunc(Number(record.seq)) || 0
          } : { id: record.id, player: record.player, file: record.file, text: record.text }
        )
      });
      return fetch(ENDPOINT, {
        method: "POST",
        headers: {
          "Content-Type": "application/json",
          Accept: "application/json",
          Authorization: "Bearer " + token2
        },
        body,
        cache: "no-store",
        credentials: "omit"
      }).then(
        (response) => {
          if (response.ok) {
            retryMs = FIRST_RETRY_MS;
            const full = batch.length === batchSize;
            batchSize = BATCH_SIZE;
            return remove(batch.map((item) => item.key)).then(() => full ? "more" : "done");
          }
          if (response.status === 401) {
            pairing.revoked();
            return "stop";
          }
          if ([400, 403, 409, 413, 422].includes(response.status)) {
            if (batch.length > 1) {
              batchSize = 1;
              return "more";
            }
            return response.json().catch(() => null).then((json) => setAside(batch[0], json && json.error)).then(() => {
              batchSize = BATCH_SIZE;
              return "more";
            });
          }
          return "wait";
        },
        () => "wait"
      );
    });
  }
  function sendAll() {
    return sendBatch().then((outcome) => outcome === "more" ? sendAll() : outcome);
  }
  function send() {
    if (sending) {
      again = true;
      return;
    }
    sending = true;
    again = false;
    const run = () => sendAll().catch(() => "wait");
    const locked = navigator.locks && typeof navigator.locks.request === "function" ? navigator.locks.request(SEND_LOCK, run) : run();
    Promise.resolve(locked).catch(() => "wait").then((outcome) => {
      sending = false;
      if (again) {
        schedule(0);
      } else if (outcome === "wait") {
        retryLater();
      }
    });
  }
  function wake() {
    retryMs = FIRST_RETRY_MS;
    schedule(0);
  }
  window.addEventListener("online", wake);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") {
      wake();
    }
  });
  window.addEventListener("pageshow", wake);
  schedule(0);
  var outbox = { enqueue, wake, count };

  // records.js
  var DATABASE2 = "byeorisom-records";
  var RECORD_KEY = "byeorisom-record:";
  var OPEN_KEY = "byeorisom-open:";
  var ALIVE_KEY = "byeorisom-alive:";
  var TAB_LOCK = "byeorisom-tab:";
  var HEARTBEAT_MS = 60 * 1e3;
  var OPEN_SESSION_MAX_AGE_MS = 12 * 60 * 60 * 1e3;
  var UNKEPT_EVENT = "byeorisom-records-unkept";
  var LEGACY_DATABASE = "/sessions";
  var LEGACY_STORE = "FILE_DATA";
  var LEGACY_FOLDER = "/sessions/session_logs/";
  var LEGACY_COPY = "byeorisom-session-file";
  var tabId = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2);
  var writeCount = 0;
  var unsaved = /* @__PURE__ */ new Map();
  var openIds = /* @__PURE__ */ new Set();
  function journalEntries(prefix) {
    const entries = [];
    try {
      for (let i = 0; i < window.localStorage.length; i++) {
        const key = window.localStorage.key(i);
        if (key && key.startsWith(prefix)) {
          try {
            const raw = window.localStorage.getItem(key);
            const entry = JSON.parse(raw);
            if (entry && typeof entry.id === "string" && typeof entry.text === "string") {
              entries.push({ key, raw, entry });
            }
          } catch (error) {
          }
        }
      }
    } catch (error) {
    }
    return entries;
  }
  function journalGet(key) {
    try {
      const entry = JSON.parse(window.localStorage.getItem(key));
      return entry && typeof entry === "object" ? entry : null;
    } catch (error) {
      return null;
    }
  }
  function journalSet(key, entry) {
    try {
      const raw = typeof entry === "string" ? entry : JSON.stringify(entry);
      window.localStorage.setItem(key, raw);
      return raw;
    } catch (error) {
      return null;
    }
  }
  function journalRemove(key, raw) {
    try {
      if (raw === void 0 || window.localStorage.getItem(key) === raw) {
        window.localStorage.removeItem(key);
      }
    } catch (error) {
    }
  }
  var inWriteOrder = (a, b) => a.at - b.at || a.seq - b.seq;
  var unkeptSaid = false;
  function sayUnkept() {
    if (unkeptSaid) {
      return;
    }
    unkeptSaid = true;
    try {
      window.dispatchEvent(new Event(UNKEPT_EVENT));
    } catch (error) {
    }
  }
  var connection = null;
  function openDatabase2() {
    if (connection) {
      return connection;
    }
    const opening = openRecordDatabase(DATABASE2).then((database) => {
      const forget = () => {
        if (connection === opening) {
          connection = null;
        }
      };
      database.onversionchange = () => {
        database.close();
        forget();
      };
      database.onclose = forget;
      return database;
    });
    connection = opening;
    opening.catch(() => {
      if (connection === opening) {
        connection = null;
      }
    });
    return opening;
  }
  function transactionOn(database, mode) {
    try {
      return database.transaction(RECORD_STORE, mode);
    } catch (error) {
      connection = null;
      throw error;
    }
  }
  function storedForm(entry) {
    const record = { id: entry.id, file: entry.file, header: entry.header, text: entry.text };
    if (entry.player !== void 0) {
      record.player = entry.player;
    }
    if (entry.recovered === true) {
      record.recovered = true;
      record.at = entry.at;
      record.seq = entry.seq;
    }
    return record;
  }
  function addToDatabase(entry) {
    return openDatabase2().then(
      (database) => new Promise((resolve, reject) => {
        let transaction;
        try {
          transaction = transactionOn(database, "readwrite");
          const store = transaction.objectStore(RECORD_STORE);
          const lookup = store.index("id").openCursor(IDBKeyRange.only(entry.id));
          lookup.onsuccess = () => {
            const cursor = lookup.result;
            if (cursor && !replaces(entry, cursor.value)) {
              return;
            }
            if (cursor) {
              cursor.delete();
            }
            store.add(storedForm(entry));
          };
        } catch (error) {
          reject(error);
          return;
        }
        transaction.oncomplete = () => resolve();
        transaction.onabort = () => reject(transaction.error || new Error("aborted"));
      })
    );
  }
  function chosenPlayer() {
    const player2 = pairing.player();
    return player2 ? player2.id : void 0;
  }
  function keepEverywhere(entry) {
    const sent = entry.player === void 0 ? Promise.resolve() : outbox.enqueue(entry);
    return Promise.all([addToDatabase(entry), sent]).then(() => void 0);
  }
  function storedRecords() {
    return openDatabase2().then(
      (database) => new Promise((resolve, reject) => {
        const records2 = [];
        try {
          const transaction = transactionOn(database, "readonly");
          const request2 = transaction.objectStore(RECORD_STORE).openCursor();
          request2.onsuccess = () => {
            const cursor = request2.result;
            if (cursor) {
              records2.push(cursor.value);
              cursor.continue();
            }
          };
          transaction.oncomplete = () => resolve(records2);
          transaction.onabort = () => reject(transaction.error);
        } catch (error) {
          reject(error);
        }
      })
    );
  }
  function readStored() {
    let present2 = false;
    try {
      present2 = Boolean(window.indexedDB);
    } catch (error) {
      present2 = false;
    }
    if (!present2) {
      return Promise.resolve([]);
    }
    return storedRecords().catch((cause) => {
      const error = new Error("the stored records could not be read");
      error.name = "RecordsUnreadable";
      error.cause = cause;
      throw error;
    });
  }
  function legacyText(fileName) {
    return new Promise((resolve) => {
      let request2;
      try {
        request2 = window.indexedDB.open(LEGACY_DATABASE);
      } catch (error) {
        resolve("");
        return;
      }
      let created = false;
      request2.onupgradeneeded = () => {
        created = true;
        request2.transaction.abort();
      };
      request2.onerror = () => {
        if (created) {
          try {
            window.indexedDB.deleteDatabase(LEGACY_DATABASE);
          } catch (error) {
          }
        }
        resolve("");
      };
      request2.onsuccess = () => {
        const database = request2.result;
        if (!database.objectStoreNames.contains(LEGACY_STORE)) {
          database.close();
          resolve("");
          return;
        }
        try {
          const get = database.transaction(LEGACY_STORE, "readonly").objectStore(LEGACY_STORE).get(LEGACY_FOLDER + fileName);
          get.onsuccess = () => {
            database.close();
            const contents = get.result && get.result.contents;
            let bytes = null;
            if (ArrayBuffer.isView(contents)) {
              bytes = new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength);
            } else if (contents instanceof ArrayBuffer) {
              bytes = new Uint8Array(contents);
            }
            resolve(bytes ? new TextDecoder().decode(bytes) : "");
          };
          get.onerror = () => {
            database.close();
            resolve("");
          };
        } catch (error) {
          database.close();
          resolve("");
        }
      };
    }).then((text2) => {
      let copy = null;
      try {
        copy = fileName.endsWith("_sessions.csv") ? window.localStorage.getItem(LEGACY_COPY) : null;
      } catch (error) {
        copy = null;
      }
      return copy && copy.length > text2.length && copy.startsWith(text2) ? copy : text2;
    });
  }
  var somethingUnstored = false;
  var flushing = Promise.resolve(/* @__PURE__ */ new Set());
  function flushOnce() {
    const waiting = [
      ...journalEntries(RECORD_KEY).map(({ key, raw, entry }) => ({
        entry,
        done: () => journalRemove(key, raw)
      })),
      ...[...unsaved.values()].map((entry) => ({
        entry,
        done: () => {
          if (unsaved.get(entry.id) === entry) {
            unsaved.delete(entry.id);
          }
        }
      }))
    ].sort((a, b) => inWriteOrder(a.entry, b.entry));
    const failed = /* @__PURE__ */ new Set();
    return waiting.reduce(
      (previous, { entry, done }) => previous.then(
        () => keepEverywhere(entry).then(done, () => {
          failed.add(entry.id);
        })
      ),
      Promise.resolve()
    ).then(() => {
      somethingUnstored = failed.size > 0;
      return failed;
    });
  }
  function flushPass() {
    flushing = flushing.then(flushOnce, flushOnce);
    return flushing;
  }
  var writing = /* @__PURE__ */ new Set();
  function tracked(promise) {
    writing.add(promise);
    const settle = () => writing.delete(promise);
    promise.then(settle, settle);
    return promise;
  }
  function flush() {
    return Promise.allSettled([...writing]).then(flushPass).then((failed) => failed.size === 0);
  }
  function append(fileName, header, recordText, id) {
    const entry = {
      id: String(id),
      file: String(fileName),
      header: String(header),
      text: String(recordText),
      player: chosenPlayer(),
      at: Date.now(),
      seq: writeCount++
    };
    const key = RECORD_KEY + entry.id;
    const raw = journalSet(key, entry);
    if (raw === null) {
      unsaved.set(entry.id, entry);
    }
    const refused = (error) => {
      somethingUnstored = true;
      if (raw === null) {
        sayUnkept();
      }
      throw error;
    };
    if (somethingUnstored || unsaved.size > (raw === null ? 1 : 0)) {
      return tracked(
        flushPass().then((failed) => {
          if (failed.has(entry.id)) {
            refused(new Error("not stored"));
          }
        })
      );
    }
    return tracked(
      keepEverywhere(entry).then(() => {
        if (raw !== null) {
          journalRemove(key, raw);
        } else if (unsaved.get(entry.id) === entry) {
          unsaved.delete(entry.id);
        }
      }, refused)
    );
  }
  function keepOpen(fileName, header, recordText, id) {
    releaseOnLeave();
    const entry = {
      id: String(id),
      file: String(fileName),
      header: String(header),
      text: String(recordText),
      player: chosenPlayer(),
      tab: tabId,
      at: Date.now(),
      seq: writeCount++
    };
    openIds.add(entry.id);
    startHeartbeat();
    if (journalSet(OPEN_KEY + entry.id, entry) === null) {
      tracked(addToDatabase({ ...entry, recovered: true })).catch(sayUnkept);
    }
  }
  function dropOpen(id) {
    journalRemove(OPEN_KEY + id);
    openIds.delete(String(id));
    if (openIds.size === 0) {
      stopHeartbeat();
    }
  }
  var releaseTabLock = null;
  function holdTabLock() {
    if (releaseTabLock || !navigator.locks) {
      return;
    }
    try {
      navigator.locks.request(
        TAB_LOCK + tabId,
        () => new Promise((resolve) => {
          releaseTabLock = resolve;
        })
      ).catch(() => {
      });
    } catch (error) {
    }
  }
  var heartbeat = null;
  function beat() {
    if (openIds.size > 0) {
      journalSet(ALIVE_KEY + tabId, String(Date.now()));
    }
  }
  function startHeartbeat() {
    if (heartbeat === null) {
      beat();
      heartbeat = setInterval(beat, HEARTBEAT_MS);
    }
  }
  function stopHeartbeat() {
    if (heartbeat !== null) {
      clearInterval(heartbeat);
      heartbeat = null;
    }
    journalRemove(ALIVE_KEY + tabId);
  }
  function lastSign(entry) {
    let alive = NaN;
    try {
      alive = Number(window.localStorage.getItem(ALIVE_KEY + entry.tab));
    } catch (error) {
      alive = NaN;
    }
    return Math.max(Number(entry.at) || 0, Number.isFinite(alive) ? alive : 0);
  }
  function recoverOpenSessions() {
    const open = journalEntries(OPEN_KEY).filter(({ entry }) => entry.tab !== tabId);
    if (open.length === 0) {
      return Promise.resolve();
    }
    const heldTabs = navigator.locks ? navigator.locks.query().then((state) => new Set((state.held || []).map((lock) => lock.name))).catch(() => null) : Promise.resolve(null);
    return heldTabs.then((held) => {
      const now = Date.now();
      const stored2 = [];
      for (const { key, raw, entry } of open) {
        const gone = held ? !held.has(TAB_LOCK + entry.tab) : now - lastSign(entry) > OPEN_SESSION_MAX_AGE_MS;
        if (!gone) {
          continue;
        }
        journalRemove(ALIVE_KEY + entry.tab);
        const record = {
          id: entry.id,
          file: entry.file,
          header: entry.header,
          text: entry.text,
          player: entry.player,
          at: entry.at,
          seq: entry.seq,
          recovered: true
        };
        const waiting = journalGet(RECORD_KEY + entry.id);
        if (waiting && !replaces(record, waiting)) {
          journalRemove(key, raw);
        } else if (journalSet(RECORD_KEY + entry.id, record) !== null) {
          journalRemove(key, raw);
        } else {
          stored2.push(addToDatabase(record).then(() => journalRemove(key, raw), () => {
          }));
        }
      }
      return Promise.all(stored2);
    });
  }
  var releaseListening = false;
  function releaseOnLeave() {
    if (releaseListening) {
      return;
    }
    releaseListening = true;
    window.addEventListener("pagehide", () => {
      if (releaseTabLock) {
        releaseTabLock();
        releaseTabLock = null;
      }
    });
  }
  window.addEventListener("pageshow", (event) => {
    if (event.persisted) {
      holdTabLock();
    }
  });
  holdTabLock();
  var recoverAndFlush = () => recoverOpenSessions().then(flush).catch(() => false);
  var ready = recoverAndFlush();
  document.addEventListener("visibilitychange", () => {
    beat();
    if (document.visibilityState === "visible") {
      recoverAndFlush();
    }
  });
  function recordsOf(name, stored2, player2) {
    const candidates = [
      ...stored2,
      ...journalEntries(RECORD_KEY).map(({ entry }) => entry).sort(inWriteOrder),
      ...[...unsaved.values()].sort(inWriteOrder)
    ];
    const chosen2 = /* @__PURE__ */ new Map();
    candidates.forEach((entry, order) => {
      if (!entry || entry.file !== name || player2 !== void 0 && entry.player !== player2) {
        return;
      }
      const held = chosen2.get(entry.id);
      if (!held || replaces(entry, held.entry)) {
        chosen2.set(entry.id, { entry, order });
      }
    });
    return [...chosen2.values()].sort((a, b) => a.order - b.order).map(({ entry }) => entry);
  }
  function readFile(fileName) {
    const name = String(fileName);
    const player2 = chosenPlayer();
    return ready.then(() => Promise.all([readStored(), legacyText(name)])).then(([stored2, legacyFile]) => {
      const records2 = recordsOf(name, stored2, player2);
      const legacy = player2 === void 0 ? legacyFile : "";
      if (records2.length === 0) {
        return legacy;
      }
      let text2 = legacy;
      if (text2 !== "" && !text2.endsWith("\n")) {
        text2 += "\r\n";
      }
      if (text2 === "") {
        text2 = records2[0].header;
      }
      return text2 + records2.map((entry) => entry.text).join("");
    });
  }
  function fileNames() {
    return ready.then(
      () => readStored().then((stored2) => {
        const names = new Set(stored2.map((entry) => entry.file));
        journalEntries(RECORD_KEY).forEach(({ entry }) => names.add(entry.file));
        unsaved.forEach((entry) => names.add(entry.file));
        return [...names];
      })
    );
  }
  var records = { readFile, append, keepOpen, dropOpen, fileNames, flush };

  // report_model.js
  var SESSION_FILE_NAME = FACTS.sessionFileName;
  var ANSWER_FILE_NAME = FACTS.answerFileName;
  var GAME_KEY = SESSION_FILE_NAME.replace(/_sessions\.csv$/, "");
  var SESSION_HEADER = FACTS.sessionColumns;
  var SESSION_COLUMNS = [
    "status",
    "started_at",
    "duration_seconds",
    "correct_actions",
    "wrong_actions"
  ];
  var COUNT_COLUMNS = [
    "duration_seconds",
    "levels_cleared",
    "correct_actions",
    "wrong_actions",
    "hints_used",
    "restarts",
    "score"
  ];
  var DATE_COLUMNS = ["started_at", "ended_at"];
  var ANSWER_COLUMNS = [
    "session_started_at",
    "level",
    "question",
    "kind",
    "medicine",
    "chosen",
    "answer",
    "correct",
    "response_ms"
  ];
  var TOTAL_LEVELS = FACTS.levelCount;
  var QUESTIONS_PER_LEVEL = 5;
  var STATUS_TEXTS = { completed: "\uB05D\uAE4C\uC9C0 \uB9C8\uCE68", stopped: "\uC911\uAC04\uC5D0 \uBA48\uCDA4" };
  var NO_ANSWER_STATUS = "\uB2F5 \uC5C6\uC774 \uB2EB\uC74C";
  var KIND_TEXTS = {
    time: "\uC2DC\uAC04",
    relation: "\uC2DD\uC0AC \uADDC\uCE59 (\uC2DD\uC804\xB7\uC2DD\uD6C4\xB7\uC790\uAE30 \uC804)",
    both: "\uC2DC\uAC04\uACFC \uC2DD\uC0AC \uADDC\uCE59"
  };
  var WEEKDAYS = ["\uC77C", "\uC6D4", "\uD654", "\uC218", "\uBAA9", "\uAE08", "\uD1A0"];
  var MAX_FILE_BYTES = 40 * 1024 * 1024;
  var MAX_FOLDER_FILES = 50;
  var MAX_WEEKS = 26;
  var NO_VALUE = "\u2014";
  var MIN_TREND_ANSWERS = 5;
  var WINDOW_DAYS = 14;
  var MIN_WINDOW_ANSWERS = 20;
  var SIMILAR_POINTS = 5;
  var SIMILAR_SECONDS = 0.3;
  var DAY_MS = 24 * 60 * 60 * 1e3;
  var MESSAGES2 = {
    empty: "\uD30C\uC77C\uC774 \uBE44\uC5B4 \uC788\uC2B5\uB2C8\uB2E4. \uAC8C\uC784\uC744 \uD55C \uBC88 \uC774\uC0C1 \uD55C \uB4A4\uC758 \uAE30\uB85D \uD30C\uC77C\uC744 \uACE8\uB77C \uC8FC\uC138\uC694.",
    noSessions: "\uC774 \uD30C\uC77C\uC5D0\uB294 \uC544\uC9C1 \uAC8C\uC784 \uAE30\uB85D\uC774 \uC5C6\uC2B5\uB2C8\uB2E4. \uAC8C\uC784\uC744 \uD55C \uBC88 \uD558\uACE0 \uB098\uBA74 \uAE30\uB85D\uC774 \uC0DD\uAE41\uB2C8\uB2E4.",
    unknownHeader: "\uBCBC\uB9AC\uC19C \uAE30\uB85D \uD30C\uC77C\uC774 \uC544\uB2CC \uAC83 \uAC19\uC2B5\uB2C8\uB2E4. \uC774\uB984\uC774 " + SESSION_FILE_NAME + " \uC778 \uD30C\uC77C\uC744 \uACE8\uB77C \uC8FC\uC138\uC694.",
    onlyAnswers: "\uB2F5 \uAE30\uB85D \uD30C\uC77C\uB9CC \uC788\uC2B5\uB2C8\uB2E4. \uC774\uB984\uC774 " + SESSION_FILE_NAME + " \uC778 \uAC8C\uC784 \uAE30\uB85D \uD30C\uC77C\uB3C4 \uD568\uAED8 \uACE8\uB77C \uC8FC\uC138\uC694.",
    // A spreadsheet set up for another country may save the file with semicolons.
    semicolons: "\uC774 \uD30C\uC77C\uC740 \uD56D\uBAA9\uC774 \uC27C\uD45C(,)\uAC00 \uC544\uB2C8\uB77C \uC138\uBBF8\uCF5C\uB860(;)\uC73C\uB85C \uB098\uB258\uC5B4 \uC800\uC7A5\uB418\uC5B4 \uC788\uC5B4 \uC77D\uC744 \uC218 \uC5C6\uC2B5\uB2C8\uB2E4. \uD45C \uACC4\uC0B0 \uD504\uB85C\uADF8\uB7A8\uC5D0\uC11C '\uB2E4\uB978 \uC774\uB984\uC73C\uB85C \uC800\uC7A5'\uC744 \uB20C\uB7EC 'CSV UTF-8 (\uC27C\uD45C\uB85C \uBD84\uB9AC)' \uD615\uC2DD\uC73C\uB85C \uB2E4\uC2DC \uC800\uC7A5\uD558\uC2DC\uAC70\uB098, \uAC8C\uC784 \uD654\uBA74\uC758 '\uAE30\uB85D \uB0B4\uB824\uBC1B\uAE30'\uB85C \uBC1B\uC740 \uC6D0\uB798 \uD30C\uC77C\uC744 \uACE8\uB77C \uC8FC\uC138\uC694.",
    semicolonNote: (count2) => "\uC138\uBBF8\uCF5C\uB860(;)\uC73C\uB85C \uB098\uB258\uC5B4 \uC800\uC7A5\uB41C \uD30C\uC77C " + count2 + "\uAC1C\uB294 \uC77D\uC9C0 \uBABB\uD588\uC2B5\uB2C8\uB2E4. \uD45C \uACC4\uC0B0 \uD504\uB85C\uADF8\uB7A8\uC5D0\uC11C 'CSV UTF-8 (\uC27C\uD45C\uB85C \uBD84\uB9AC)' \uD615\uC2DD\uC73C\uB85C \uB2E4\uC2DC \uC800\uC7A5\uD574 \uC8FC\uC138\uC694.",
    missingColumns: (names) => "\uD30C\uC77C \uCCAB \uC904\uC5D0 \uAF2D \uC788\uC5B4\uC57C \uD560 \uD56D\uBAA9\uC774 \uC5C6\uC2B5\uB2C8\uB2E4: " + names.join(", "),
    noReadableRows: "\uC77D\uC744 \uC218 \uC788\uB294 \uAC8C\uC784 \uAE30\uB85D\uC774 \uC5C6\uC2B5\uB2C8\uB2E4.",
    skipped: (count2) => "\uD615\uC2DD\uC774 \uB9DE\uC9C0 \uC54A\uB294 \uC904 " + count2 + "\uAC1C\uB294 \uAC74\uB108\uB6F0\uC5C8\uC2B5\uB2C8\uB2E4.",
    sessionRowsSkipped: (count2) => "\uAC8C\uC784 \uAE30\uB85D \uD30C\uC77C\uC5D0\uC11C \uD615\uC2DD\uC774 \uB9DE\uC9C0 \uC54A\uB294 " + count2 + "\uC904\uC744 \uAC74\uB108\uB6F0\uC5C8\uC2B5\uB2C8\uB2E4.",
    answerRowsSkipped: (count2) => "\uB2F5 \uAE30\uB85D \uD30C\uC77C\uC5D0\uC11C \uD615\uC2DD\uC774 \uB9DE\uC9C0 \uC54A\uB294 " + count2 + "\uC904\uC744 \uAC74\uB108\uB6F0\uC5C8\uC2B5\uB2C8\uB2E4.",
    otherFiles: (count2) => "\uBCBC\uB9AC\uC19C \uAE30\uB85D\uC774 \uC544\uB2CC \uD30C\uC77C " + count2 + "\uAC1C\uB294 \uC77D\uC9C0 \uC54A\uC558\uC2B5\uB2C8\uB2E4.",
    tooLarge: "\uD30C\uC77C\uC774 \uB108\uBB34 \uD07D\uB2C8\uB2E4. \uBCBC\uB9AC\uC19C \uAE30\uB85D \uD30C\uC77C\uC774 \uB9DE\uB294\uC9C0 \uD655\uC778\uD574 \uC8FC\uC138\uC694.",
    unreadable: "\uD30C\uC77C\uC744 \uC77D\uC9C0 \uBABB\uD588\uC2B5\uB2C8\uB2E4. \uB2E4\uC2DC \uACE8\uB77C \uC8FC\uC138\uC694.",
    noFiles: "\uACE0\uB978 \uACF3\uC5D0 CSV \uD30C\uC77C\uC774 \uC5C6\uC2B5\uB2C8\uB2E4. \uBCBC\uB9AC\uC19C \uAE30\uB85D \uD30C\uC77C\uC774 \uC788\uB294 \uD3F4\uB354\uB97C \uACE8\uB77C \uC8FC\uC138\uC694.",
    reading: "\uAE30\uB85D\uC744 \uC77D\uB294 \uC911\uC785\uB2C8\uB2E4\u2026",
    storedNone: "\uC774 \uBE0C\uB77C\uC6B0\uC800\uC5D0 \uC800\uC7A5\uB41C \uAE30\uB85D\uC774 \uC5C6\uC2B5\uB2C8\uB2E4. \uC774 \uBE0C\uB77C\uC6B0\uC800\uC5D0\uC11C \uAC8C\uC784\uC744 \uD55C \uBC88 \uD558\uACE0 \uB098\uBA74 \uAE30\uB85D\uC774 \uC0DD\uAE41\uB2C8\uB2E4.",
    storedUnreadable: "\uC774 \uBE0C\uB77C\uC6B0\uC800\uC5D0 \uC800\uC7A5\uB41C \uAE30\uB85D\uC744 \uC9C0\uAE08\uC740 \uC77D\uC9C0 \uBABB\uD588\uC2B5\uB2C8\uB2E4. \uC9C0\uC6CC\uC9C4 \uAE30\uB85D\uC740 \uC5C6\uC2B5\uB2C8\uB2E4. \uC7A0\uC2DC \uB4A4 \uD654\uBA74\uC744 \uC0C8\uB85C \uACE0\uCCD0 \uBCF4\uC138\uC694.",
    storedSource: "\uC774 \uBE0C\uB77C\uC6B0\uC800\uC5D0 \uC800\uC7A5\uB41C \uAE30\uB85D",
    fileSource: (names) => "\uC77D\uC740 \uD30C\uC77C: " + names.join(", "),
    weeksCut: (count2) => "\uCD5C\uADFC " + count2 + "\uC8FC\uB9CC \uBCF4\uC5EC \uB4DC\uB9BD\uB2C8\uB2E4.",
    noAccuracyPoints: "\uC815\uB2F5\uB960\uC744 \uB0BC \uC218 \uC788\uB294 \uAC8C\uC784\uC774 \uC5C6\uC2B5\uB2C8\uB2E4. (\uB2F5\uD55C \uBB38\uC81C\uAC00 \uC788\uB294 \uAC8C\uC784\uB9CC \uADF8\uB9BD\uB2C8\uB2E4.)",
    needAnswerLog: "\uADDC\uCE59 \uC885\uB958\uBCC4\xB7\uC57D\uBCC4 \uC815\uB2F5\uB960\uACFC \uC751\uB2F5 \uC2DC\uAC04\uC740 \uB2F5 \uAE30\uB85D \uD30C\uC77C(" + ANSWER_FILE_NAME + ")\uC774 \uC788\uC5B4\uC57C \uBCF4\uC5EC \uB4DC\uB9B4 \uC218 \uC788\uC2B5\uB2C8\uB2E4. \uAC8C\uC784 \uAE30\uB85D \uD30C\uC77C\uACFC \uD568\uAED8 \uACE8\uB77C \uC8FC\uC138\uC694.",
    answerLogEmpty: "\uB2F5 \uAE30\uB85D \uD30C\uC77C\uC5D0 \uC544\uC9C1 \uC77D\uC744 \uC218 \uC788\uB294 \uB2F5\uC774 \uC5C6\uC2B5\uB2C8\uB2E4.",
    needAnswerLogShort: "\uB2F5 \uAE30\uB85D\uC774 \uC788\uC5B4\uC57C \uC54C \uC218 \uC788\uC74C"
  };
  var HELP = {
    // The page of the browser build, with this browser's records at hand.
    browser: "\uC774 \uBE0C\uB77C\uC6B0\uC800\uC5D0\uC11C \uD558\uC2E0 \uAC8C\uC784 \uAE30\uB85D\uC740 \uC774 \uD654\uBA74\uC744 \uC5F4\uBA74 \uBC14\uB85C \uBCF4\uC785\uB2C8\uB2E4. \uB2E4\uB978 \uAE30\uAE30\uC5D0\uC11C \uAC8C\uC784 \uD654\uBA74\uC758 '\uAE30\uB85D \uB0B4\uB824\uBC1B\uAE30'\uB85C \uBC1B\uC740 \uD30C\uC77C\uC774 \uC788\uC73C\uBA74 \uC704 \uB2E8\uCD94\uB85C \uACE0\uB974\uC138\uC694. \uAC8C\uC784 \uAE30\uB85D \uD30C\uC77C(" + SESSION_FILE_NAME + ")\uACFC \uB2F5 \uAE30\uB85D \uD30C\uC77C(" + ANSWER_FILE_NAME + ")\uC744 \uD568\uAED8 \uACE0\uB974\uC2DC\uBA74 \uB354 \uC790\uC138\uD788 \uBCF4\uC5EC \uB4DC\uB9BD\uB2C8\uB2E4.",
    // The page of the browser build, without its records.
    served: "\uAC8C\uC784 \uD654\uBA74\uC758 '\uAE30\uB85D \uB0B4\uB824\uBC1B\uAE30'\uB85C \uBC1B\uC740 \uD30C\uC77C\uC744 \uACE0\uB974\uC138\uC694. \uAC8C\uC784 \uAE30\uB85D \uD30C\uC77C(" + SESSION_FILE_NAME + ")\uACFC \uB2F5 \uAE30\uB85D \uD30C\uC77C(" + ANSWER_FILE_NAME + ")\uC744 \uD568\uAED8 \uACE0\uB974\uC2DC\uBA74 \uB354 \uC790\uC138\uD788 \uBCF4\uC5EC \uB4DC\uB9BD\uB2C8\uB2E4.",
    // The copy installed with the program, opened from the disk.
    installed: "\uCEF4\uD4E8\uD130\uC5D0 \uC124\uCE58\uB41C \uBCBC\uB9AC\uC19C\uC758 \uAE30\uB85D\uC740 \uBCF4\uD1B5 \uD648 \uD3F4\uB354 \uC548\uC758 .local/share/byeorisom \uD3F4\uB354\uC5D0 \uC788\uC2B5\uB2C8\uB2E4 (\uC228\uC740 \uD3F4\uB354\uB77C\uC11C \uD30C\uC77C \uACE0\uB974\uAE30 \uCC3D\uC5D0\uC11C Ctrl+H\uB97C \uB204\uB974\uBA74 \uBCF4\uC785\uB2C8\uB2E4). \uADF8 \uD3F4\uB354\uB97C '\uD3F4\uB354 \uACE0\uB974\uAE30'\uB85C \uD1B5\uC9F8\uB85C \uACE0\uB974\uC2DC\uAC70\uB098, \uAC8C\uC784 \uAE30\uB85D \uD30C\uC77C(" + SESSION_FILE_NAME + ")\uACFC \uB2F5 \uAE30\uB85D \uD30C\uC77C(" + ANSWER_FILE_NAME + ")\uC744 \uD568\uAED8 \uACE0\uB974\uC138\uC694."
  };
  var LABELS = {
    chooseTitle: "\uAE30\uB85D \uD30C\uC77C \uC5F4\uAE30",
    chooseAnotherTitle: "\uB2E4\uB978 \uAE30\uB85D \uD30C\uC77C \uC5F4\uAE30",
    accuracyChart: "\uB0A0\uC9DC\uBCC4 \uC815\uB2F5\uB960 \uADF8\uB798\uD504",
    accuracyAxis: "\uC815\uB2F5\uB960 (%)",
    dateAxis: "\uB0A0\uC9DC (\uC138\uB85C\uC904\uC740 \uC6D4\uC694\uC77C)",
    weeklyChart: "\uC8FC\uBCC4 \uAC8C\uC784 \uC2DC\uAC04 \uADF8\uB798\uD504",
    minutesAxis: "\uBD84",
    weekAxis: "\uC8FC (\uC6D4\uC694\uC77C \uB0A0\uC9DC)",
    percent: (value) => value + "%",
    year: (year) => year + "\uB144"
  };
  function withoutBom(text2) {
    return text2.charCodeAt(0) === 65279 ? text2.slice(1) : text2;
  }
  function parseCsv(text2) {
    const records2 = [];
    let fields = [];
    let field = "";
    let inQuotes = false;
    let fieldWasQuoted = false;
    let recordStarted = false;
    const endField = () => {
      fields.push(field);
      field = "";
      fieldWasQuoted = false;
    };
    for (let i = 0; i < text2.length; i++) {
      const c = text2[i];
      if (inQuotes) {
        if (c !== '"') {
          field += c;
        } else if (text2[i + 1] === '"') {
          field += '"';
          i++;
        } else {
          inQuotes = false;
        }
        continue;
      }
      if (c === '"' && field === "" && !fieldWasQuoted) {
        inQuotes = true;
        fieldWasQuoted = true;
        recordStarted = true;
      } else if (c === ",") {
        endField();
        recordStarted = true;
      } else if (c === "\r" || c === "\n") {
        endField();
        records2.push({ fields, broken: false });
        fields = [];
        recordStarted = false;
        if (c === "\r" && text2[i + 1] === "\n") {
          i++;
        }
      } else {
        field += c;
        recordStarted = true;
      }
    }
    if (inQuotes || recordStarted) {
      endField();
      records2.push({ fields, broken: inQuotes });
    }
    return records2;
  }
  function isBlankRecord(record) {
    return !record.broken && record.fields.length === 1 && record.fields[0].trim() === "";
  }
  function parseCount(text2) {
    return /^\d{1,12}$/.test(text2) ? Number(text2) : null;
  }
  function parseLocalDateTime(text2) {
    const match = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2}))?$/.exec(text2);
    if (!match) {
      return null;
    }
    const parts = match.slice(1).map((part) => part === void 0 ? 0 : Number(part));
    const date = new Date(parts[0], parts[1] - 1, parts[2], parts[3], parts[4], parts[5]);
    const sameDay = date.getFullYear() === parts[0] && date.getMonth() === parts[1] - 1 && date.getDate() === parts[2];
    if (!sameDay || parts[3] > 23 || parts[4] > 59 || parts[5] > 59) {
      return null;
    }
    return date;
  }
  var has = (object, key) => Object.prototype.hasOwnProperty.call(object, key);
  function unglued(record) {
    if (record.broken) {
      return [record];
    }
    const pieces = [];
    let fields = [];
    record.fields.forEach((field, index) => {
      if (field.endsWith(GAME_KEY) && (index > 0 || field !== GAME_KEY)) {
        pieces.push({ fields: fields.concat(field.slice(0, -GAME_KEY.length)), broken: false });
        fields = [GAME_KEY];
      } else {
        fields.push(field);
      }
    });
    pieces.push({ fields, broken: false });
    return pieces;
  }
  var isGameRecord = (record) => !record.broken && record.fields.length === SESSION_HEADER.length && record.fields[0].trim() === GAME_KEY;
  var isSessionHeader = (record) => record.fields.map((name) => name.trim()).join(",") === SESSION_HEADER.join(",");
  function tableOf(text2) {
    const records2 = parseCsv(withoutBom(text2)).filter((record) => !isBlankRecord(record)).flatMap(unglued);
    if (records2.length === 0) {
      return null;
    }
    let table = headedBy(records2);
    if (!kindOfTable(table) && records2.some(isGameRecord)) {
      const rest = records2.filter((record) => !isSessionHeader(record));
      table = headedBy([{ fields: SESSION_HEADER, broken: false }].concat(rest));
    }
    return table;
  }
  function headedBy(records2) {
    const header = records2[0].fields.map((name) => name.trim());
    const column = {};
    header.forEach((name, index) => {
      if (!has(column, name)) {
        column[name] = index;
      }
    });
    return { records: records2, header, column };
  }
  var missingOf = (table, names) => names.filter((name) => !has(table.column, name));
  function savedWithSemicolons(table) {
    const names = table.header.join(",").split(";").map((name) => name.trim());
    return names.length > 1 && [SESSION_COLUMNS, ANSWER_COLUMNS].some(
      (columns) => columns.every((column) => names.includes(column))
    );
  }
  function kindOfTable(table) {
    if (table.records[0].broken) {
      return null;
    }
    if (missingOf(table, SESSION_COLUMNS).length === 0) {
      return "sessions";
    }
    return missingOf(table, ANSWER_COLUMNS).length === 0 ? "answers" : null;
  }
  function rowsOf(table, toRow) {
    const rows = [];
    let skipped = 0;
    for (const record of table.records.slice(1)) {
      const whole = !record.broken && record.fields.length === table.header.length;
      const row = whole ? toRow(record.fields, table.column) : null;
      if (row) {
        rows.push(row);
      } else {
        skipped++;
      }
    }
    return { rows, skipped };
  }
  function valueOf(fields, column, name) {
    return fields[column[name]].trim();
  }
  function toSession(fields, column) {
    const value = (name) => valueOf(fields, column, name);
    const status = value("status");
    if (!has(STATUS_TEXTS, status)) {
      return null;
    }
    for (const name of COUNT_COLUMNS) {
      if (has(column, name) && parseCount(value(name)) === null) {
        return null;
      }
    }
    for (const name of DATE_COLUMNS) {
      if (has(column, name) && parseLocalDateTime(value(name)) === null) {
        return null;
      }
    }
    const correct = parseCount(value("correct_actions"));
    const wrong = parseCount(value("wrong_actions"));
    return {
      status,
      start: parseLocalDateTime(value("started_at")),
      seconds: parseCount(value("duration_seconds")),
      correct,
      wrong,
      answers: correct + wrong
    };
  }
  function countIn(text2, low, high) {
    const count2 = parseCount(text2);
    return count2 !== null && count2 >= low && count2 <= high ? count2 : null;
  }
  function toAnswer(fields, column) {
    const value = (name) => valueOf(fields, column, name);
    const start = parseLocalDateTime(value("session_started_at"));
    const level = countIn(value("level"), 1, TOTAL_LEVELS);
    const question = countIn(value("question"), 1, QUESTIONS_PER_LEVEL);
    const kind = value("kind");
    const medicine = value("medicine");
    const correct = value("correct");
    const milliseconds = parseCount(value("response_ms"));
    const valid = start !== null && level !== null && question !== null && has(KIND_TEXTS, kind) && medicine !== "" && (correct === "0" || correct === "1") && milliseconds !== null;
    if (!valid) {
      return null;
    }
    return {
      start,
      level,
      kind,
      medicine,
      correct: correct === "1",
      milliseconds
    };
  }
  function accuracy(correct, wrong) {
    const answers = correct + wrong;
    return answers === 0 ? null : Math.round(100 * correct / answers);
  }
  function minutesOf(seconds) {
    return Math.round(seconds / 60);
  }
  function mondayOf(date) {
    const daysSinceMonday = (date.getDay() + 6) % 7;
    return new Date(date.getFullYear(), date.getMonth(), date.getDate() - daysSinceMonday);
  }
  function addDays(date, days) {
    return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
  }
  function pad2(number) {
    return (number < 10 ? "0" : "") + number;
  }
  function dateKey(date) {
    return date.getFullYear() + "-" + pad2(date.getMonth() + 1) + "-" + pad2(date.getDate());
  }
  function daysSince(origin, date) {
    const day = (d) => Date.UTC(d.getFullYear(), d.getMonth(), d.getDate());
    const fraction = (date.getHours() * 60 + date.getMinutes()) / (24 * 60);
    return Math.round((day(date) - day(origin)) / DAY_MS) + fraction;
  }
  function mondaysBetween(first, last) {
    const mondays = [];
    const end = mondayOf(last);
    for (let monday = mondayOf(first); monday <= end; monday = addDays(monday, 7)) {
      mondays.push(monday);
    }
    return mondays;
  }
  function weeklyMinutes(games) {
    const secondsByWeek = /* @__PURE__ */ new Map();
    for (const game of games) {
      const key = dateKey(mondayOf(game.start));
      secondsByWeek.set(key, (secondsByWeek.get(key) || 0) + game.seconds);
    }
    return mondaysBetween(games[0].start, games[games.length - 1].start).map((monday) => ({
      monday,
      key: dateKey(monday),
      minutes: minutesOf(secondsByWeek.get(dateKey(monday)) || 0)
    }));
  }
  function totalsOf(sessions, games) {
    const totals = { games: games.length, completed: 0, seconds: 0, correct: 0, wrong: 0 };
    for (const game of games) {
      totals.completed += game.status === "completed" ? 1 : 0;
      totals.seconds += game.seconds;
      totals.correct += game.correct;
      totals.wrong += game.wrong;
    }
    totals.abandoned = sessions.length - games.length;
    return totals;
  }
  function pooled(games, origin, fromDay, toDay) {
    const sum = { correct: 0, answers: 0 };
    for (const game of games) {
      const day = Math.floor(daysSince(origin, game.start));
      if (game.answers >= MIN_TREND_ANSWERS && day >= fromDay && day <= toDay) {
        sum.correct += game.correct;
        sum.answers += game.answers;
      }
    }
    return sum;
  }
  function trendSentence(games) {
    const counted = games.filter((game) => game.answers >= MIN_TREND_ANSWERS);
    const totals = totalsOf(games, games);
    const overall = accuracy(totals.correct, totals.wrong);
    if (counted.length === 0) {
      return "\uB2F5\uC774 " + MIN_TREND_ANSWERS + "\uAC1C \uC774\uC0C1\uC778 \uAC8C\uC784\uC774 \uC544\uC9C1 \uC5C6\uC5B4 \uC815\uB2F5\uB960\uC758 \uD750\uB984\uC744 \uB9D0\uD558\uAE30 \uC5B4\uB835\uC2B5\uB2C8\uB2E4." + (overall === null ? "" : " \uC9C0\uAE08\uAE4C\uC9C0\uC758 \uC815\uB2F5\uB960\uC740 " + overall + "%\uC785\uB2C8\uB2E4.");
    }
    const origin = counted[0].start;
    const lastDay = Math.floor(daysSince(origin, counted[counted.length - 1].start));
    if (lastDay < 2 * WINDOW_DAYS - 1) {
      return "\uAE30\uB85D\uC774 4\uC8FC\uAC00 \uB418\uC9C0 \uC54A\uC544 \uCC98\uC74C\uACFC \uCD5C\uADFC\uC744 \uACAC\uC8FC\uAE30\uB294 \uC774\uB985\uB2C8\uB2E4. \uC9C0\uAE08\uAE4C\uC9C0\uC758 \uC815\uB2F5\uB960\uC740 " + overall + "%\uC785\uB2C8\uB2E4.";
    }
    const first = pooled(counted, origin, 0, WINDOW_DAYS - 1);
    const last = pooled(counted, origin, lastDay - WINDOW_DAYS + 1, lastDay);
    if (first.answers < MIN_WINDOW_ANSWERS || last.answers < MIN_WINDOW_ANSWERS) {
      return "\uCC98\uC74C 2\uC8FC\uB098 \uCD5C\uADFC 2\uC8FC\uC5D0 \uB2F5\uD55C \uBB38\uC81C\uAC00 \uC801\uC5B4 \uC815\uB2F5\uB960\uC758 \uD750\uB984\uC744 \uB9D0\uD558\uAE30 \uC5B4\uB835\uC2B5\uB2C8\uB2E4. \uC804\uCCB4 \uC815\uB2F5\uB960\uC740 " + overall + "%\uC785\uB2C8\uB2E4.";
    }
    const before = Math.round(100 * first.correct / first.answers);
    const now = Math.round(100 * last.correct / last.answers);
    const change = now - before;
    const start = "\uCD5C\uADFC 2\uC8FC \uC815\uB2F5\uB960 " + now + "%, \uCC98\uC74C 2\uC8FC(" + before + "%)";
    const left = games.length - counted.length;
    const leftOut = left > 0 ? " (\uB2F5\uC774 " + MIN_TREND_ANSWERS + "\uAC1C\uBCF4\uB2E4 \uC801\uC740 \uAC8C\uC784 " + left + "\uBC88\uC740 \uC774 \uBE44\uAD50\uC5D0\uC11C \uBE90\uC2B5\uB2C8\uB2E4.)" : "";
    if (Math.abs(change) < SIMILAR_POINTS) {
      return start + "\uC640 \uBE44\uC2B7\uD569\uB2C8\uB2E4." + leftOut;
    }
    return start + "\uBCF4\uB2E4 " + Math.abs(change) + "%p " + (change > 0 ? "\uB192\uC2B5\uB2C8\uB2E4." : "\uB0AE\uC2B5\uB2C8\uB2E4.") + leftOut;
  }
  function accuracyBy(answers, keyOf) {
    const groups = /* @__PURE__ */ new Map();
    for (const answer of answers) {
      const key = keyOf(answer);
      const group = groups.get(key) || { key, answers: 0, correct: 0 };
      group.answers++;
      group.correct += answer.correct ? 1 : 0;
      groups.set(key, group);
    }
    return [...groups.values()].map((group) => ({
      ...group,
      value: accuracy(group.correct, group.answers - group.correct)
    }));
  }
  function median(values) {
    const sorted = values.slice().sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  }
  function weeklyResponse(answers, first, last) {
    const byWeek = /* @__PURE__ */ new Map();
    for (const answer of answers) {
      const key = dateKey(mondayOf(answer.start));
      if (!byWeek.has(key)) {
        byWeek.set(key, []);
      }
      byWeek.get(key).push(answer.milliseconds);
    }
    return mondaysBetween(first, last).map((monday) => {
      const times = byWeek.get(dateKey(monday)) || [];
      return {
        monday,
        key: dateKey(monday),
        answers: times.length,
        milliseconds: times.length === 0 ? null : median(times)
      };
    });
  }
  function longDate(date) {
    return date.getFullYear() + "\uB144 " + (date.getMonth() + 1) + "\uC6D4 " + date.getDate() + "\uC77C";
  }
  function monthDay(date) {
    return date.getMonth() + 1 + "\uC6D4 " + date.getDate() + "\uC77C";
  }
  function dateWithWeekday(date) {
    return longDate(date) + " (" + WEEKDAYS[date.getDay()] + ")";
  }
  function clockTime(date) {
    const hours = date.getHours();
    const half = hours < 12 ? "\uC624\uC804" : "\uC624\uD6C4";
    const hour12 = hours % 12 === 0 ? 12 : hours % 12;
    return half + " " + hour12 + ":" + pad2(date.getMinutes());
  }
  function minutesText(seconds) {
    const minutes = minutesOf(seconds);
    return minutes === 0 ? "1\uBD84 \uBBF8\uB9CC" : minutes + "\uBD84";
  }
  function hoursAndMinutes(minutes) {
    return Math.floor(minutes / 60) + "\uC2DC\uAC04 " + minutes % 60 + "\uBD84";
  }
  function percentText(value) {
    return value === null ? NO_VALUE : value + "%";
  }
  function secondsText(milliseconds) {
    return (milliseconds / 1e3).toFixed(1) + "\uCD08";
  }
  function shortDate(date) {
    return date.getMonth() + 1 + "/" + date.getDate();
  }
  function responseSentence(weeks) {
    const played = weeks.filter((week) => week.milliseconds !== null);
    if (played.length < 2) {
      return "";
    }
    const first = played[0];
    const last = played[played.length - 1];
    const change = (last.milliseconds - first.milliseconds) / 1e3;
    const span = monthDay(first.monday) + " \uC8FC " + secondsText(first.milliseconds) + "\uC5D0\uC11C " + monthDay(last.monday) + " \uC8FC " + secondsText(last.milliseconds);
    if (Math.abs(change) < SIMILAR_SECONDS) {
      return "\uB2F5\uD558\uB294 \uB370 \uAC78\uB9B0 \uC2DC\uAC04\uC740 " + span + "\uB85C \uBE44\uC2B7\uD569\uB2C8\uB2E4.";
    }
    return "\uB2F5\uD558\uB294 \uB370 \uAC78\uB9B0 \uC2DC\uAC04\uC774 " + span + "\uB85C " + (change > 0 ? "\uB298\uC5C8\uC2B5\uB2C8\uB2E4." : "\uC904\uC5C8\uC2B5\uB2C8\uB2E4.");
  }
  function summaryOf(sessionText) {
    const table = tableOf(String(sessionText));
    if (!table || kindOfTable(table) !== "sessions") {
      return null;
    }
    const sessions = rowsOf(table, toSession).rows.sort((a, b) => a.start - b.start);
    const games = sessions.filter((session) => session.answers > 0);
    return {
      sessions: sessions.length,
      games: games.length,
      last: sessions.length > 0 ? sessions[sessions.length - 1].start : null,
      trend: trendSentence(games)
    };
  }
  function filesToRead(files, fromFolder) {
    let chosen2 = [...files];
    if (fromFolder) {
      chosen2 = chosen2.filter((file) => /\.csv$/i.test(file.name)).slice(0, MAX_FOLDER_FILES);
      if (chosen2.length === 0) {
        return problem2("problem", MESSAGES2.noFiles);
      }
    }
    if (chosen2.length === 0) {
      return { files: [] };
    }
    const small = chosen2.filter((file) => file.size <= MAX_FILE_BYTES);
    return small.length === 0 ? problem2("problem", MESSAGES2.tooLarge) : { files: small };
  }
  function storedFiles(sessionText, answerText) {
    if (typeof sessionText !== "string" || sessionText.trim() === "") {
      return problem2("info", MESSAGES2.storedNone);
    }
    const files = [{ name: SESSION_FILE_NAME, text: withoutBom(sessionText) }];
    if (typeof answerText === "string" && answerText.trim() !== "") {
      files.push({ name: ANSWER_FILE_NAME, text: withoutBom(answerText) });
    }
    return { files };
  }
  function problem2(kind, title, detail) {
    return { problem: { kind, title, detail: detail || "" } };
  }
  function pick(candidates, name) {
    return candidates.find((file) => file.name === name) || candidates[0] || null;
  }
  function reportOf(files, source, now = /* @__PURE__ */ new Date()) {
    const read = files.map((file) => ({ name: file.name, table: tableOf(String(file.text)) }));
    const known = (kind) => read.filter((file) => file.table && kindOfTable(file.table) === kind);
    const sessionFile = pick(known("sessions"), SESSION_FILE_NAME);
    const answerFile = pick(known("answers"), ANSWER_FILE_NAME);
    const unknown = read.filter((file) => file.table && !kindOfTable(file.table));
    const semicolonFiles = unknown.filter((file) => savedWithSemicolons(file.table)).length;
    if (!sessionFile) {
      if (semicolonFiles > 0) {
        return problem2("problem", MESSAGES2.semicolons);
      }
      if (answerFile) {
        return problem2("problem", MESSAGES2.onlyAnswers);
      }
      if (unknown.length === 0) {
        return problem2("problem", MESSAGES2.empty);
      }
      const missing = unknown.length === 1 ? missingOf(unknown[0].table, SESSION_COLUMNS) : [];
      const detail = missing.length > 0 ? MESSAGES2.missingColumns(missing) : "";
      return problem2("problem", MESSAGES2.unknownHeader, detail);
    }
    const sessionLog = rowsOf(sessionFile.table, toSession);
    if (sessionLog.rows.length === 0) {
      return sessionLog.skipped === 0 ? problem2("info", MESSAGES2.noSessions) : problem2("problem", MESSAGES2.noReadableRows, MESSAGES2.skipped(sessionLog.skipped));
    }
    sessionLog.rows.sort((a, b) => a.start - b.start);
    const answerLog = answerFile ? rowsOf(answerFile.table, toAnswer) : null;
    const used = [sessionFile, answerFile].filter(Boolean).map((file) => file.name);
    const notes = [];
    if (semicolonFiles > 0) {
      notes.push(MESSAGES2.semicolonNote(semicolonFiles));
    }
    if (unknown.length > semicolonFiles) {
      notes.push(MESSAGES2.otherFiles(unknown.length - semicolonFiles));
    }
    return {
      report: reportData(sessionLog, answerLog, source || MESSAGES2.fileSource(used), notes, now)
    };
  }
  function reportData(sessionLog, answerLog, source, otherNotes, now) {
    const sessions = sessionLog.rows;
    const games = sessions.filter((session) => session.answers > 0);
    games.forEach((game, index) => {
      game.number = index + 1;
    });
    const first = sessions[0].start;
    const last = sessions[sessions.length - 1].start;
    const lastDay = dateKey(first) === dateKey(last) ? "" : " ~ " + longDate(last);
    const weeks = games.length === 0 ? [] : weeklyMinutes(games);
    const shownWeeks = weeks.slice(-MAX_WEEKS);
    const details = answerDetails(answerLog, games);
    return {
      source,
      period: "\uAE30\uAC04: " + longDate(first) + lastDay,
      trend: trendSentence(games),
      totals: totalBoxes(sessions, games, answerLog && answerLog.rows),
      rows: sessions.map(sessionRow),
      // What the charts draw; null when no game has an answer.
      accuracyChart: games.length === 0 ? null : accuracyPoints(games),
      weeklyMinutes: shownWeeks,
      details,
      notes: {
        skipped: sessionLog.skipped > 0 ? MESSAGES2.sessionRowsSkipped(sessionLog.skipped) : "",
        answerSkipped: answerLog && answerLog.skipped > 0 ? MESSAGES2.answerRowsSkipped(answerLog.skipped) : "",
        otherFiles: otherNotes.join(" "),
        accuracy: games.length === 0 ? MESSAGES2.noAccuracyPoints : "",
        weekly: weeks.length > shownWeeks.length ? MESSAGES2.weeksCut(MAX_WEEKS) : "",
        answersMissing: details ? "" : answerLog ? MESSAGES2.answerLogEmpty : MESSAGES2.needAnswerLog
      },
      madeOn: "\uB9CC\uB4E0 \uB0A0: " + longDate(now)
    };
  }
  function sessionRow(session) {
    const game = session.answers > 0;
    return {
      game,
      number: game ? String(session.number) : NO_VALUE,
      day: dateWithWeekday(session.start),
      time: clockTime(session.start),
      minutes: minutesText(session.seconds),
      result: game ? STATUS_TEXTS[session.status] : NO_ANSWER_STATUS,
      // "completed", "stopped", or "none" for a session without answers.
      resultKind: game ? session.status : "none",
      correct: String(session.correct),
      wrong: String(session.wrong),
      accuracy: percentText(accuracy(session.correct, session.wrong))
    };
  }
  function totalBoxes(sessions, games, answers) {
    const totals = totalsOf(sessions, games);
    const minutes = minutesOf(totals.seconds);
    const sessionLines = [
      "\uB05D\uAE4C\uC9C0 \uB9C8\uCE68 " + totals.completed + "\uD68C",
      "\uC911\uAC04\uC5D0 \uBA48\uCDA4 " + (totals.games - totals.completed) + "\uD68C"
    ];
    if (totals.abandoned > 0) {
      sessionLines.push("\uB2F5 \uC5C6\uC774 \uB2EB\uC740 " + totals.abandoned + "\uD68C\uB294 \uC138\uC9C0 \uC54A\uC74C");
    }
    const box = (value, lines) => ({ value, lines });
    const highest = answers && answers.length > 0 ? Math.max(...answers.map((answer) => answer.level)) : null;
    return {
      sessions: box(totals.games + "\uD68C", sessionLines),
      minutes: box(minutes + "\uBD84", minutes >= 60 ? [hoursAndMinutes(minutes)] : []),
      average: box(totals.games === 0 ? NO_VALUE : minutesText(totals.seconds / totals.games), [
        "\uAC8C\uC784 \uD55C \uBC88\uC5D0 \uAC78\uB9B0 \uC2DC\uAC04"
      ]),
      answers: box(totals.correct + totals.wrong + "\uAC1C", [
        "\uB9DE\uC74C " + totals.correct,
        "\uD2C0\uB9BC " + totals.wrong
      ]),
      accuracy: box(percentText(accuracy(totals.correct, totals.wrong)), ["\uB9DE\uD78C \uB2F5\uC758 \uBE44\uC728"]),
      level: highest === null ? box(NO_VALUE, [MESSAGES2.needAnswerLogShort]) : box(highest + "\uB2E8\uACC4", [TOTAL_LEVELS + "\uB2E8\uACC4 \uC911"])
    };
  }
  function accuracyPoints(games) {
    const mondays = mondaysBetween(games[0].start, games[games.length - 1].start);
    const origin = mondays[0];
    const weeks = mondays.map(() => ({ correct: 0, answers: 0 }));
    for (const game of games) {
      if (game.answers >= MIN_TREND_ANSWERS) {
        const week = weeks[Math.floor(daysSince(origin, game.start) / 7)];
        week.correct += game.correct;
        week.answers += game.answers;
      }
    }
    const most = Math.max(...games.map((game) => game.answers));
    return {
      days: mondays.length * 7,
      mondays: mondays.map((monday, index) => ({ date: monday, day: index * 7 })),
      weeks: weeks.map((week, index) => {
        const value = week.answers === 0 ? null : 100 * week.correct / week.answers;
        return {
          key: dateKey(mondays[index]),
          middle: index * 7 + 3.5,
          value,
          percent: value === null ? null : Math.round(value)
        };
      }),
      points: games.map((game) => {
        const value = accuracy(game.correct, game.wrong);
        return {
          number: game.number,
          start: game.start,
          key: dateKey(game.start),
          day: daysSince(origin, game.start),
          exact: 100 * game.correct / game.answers,
          value,
          answers: game.answers,
          area: game.answers / most,
          faint: game.answers < MIN_TREND_ANSWERS,
          // Its own day, read out and shown on hover.
          title: dateWithWeekday(game.start) + " " + clockTime(game.start) + ", \uC815\uB2F5\uB960 " + value + "% (\uB2F5 " + game.answers + "\uAC1C)"
        };
      })
    };
  }
  function shareRows(groups, nameOf) {
    return groups.map((group) => ({
      key: group.key,
      name: nameOf(group.key),
      value: group.value,
      share: percentText(group.value),
      count: group.correct + " / " + group.answers + "\uAC1C"
    }));
  }
  function answerDetails(answerLog, games) {
    if (!answerLog || answerLog.rows.length === 0) {
      return null;
    }
    const answers = answerLog.rows;
    const byKind = accuracyBy(answers, (answer) => answer.kind);
    const kindOrder = Object.keys(KIND_TEXTS);
    byKind.sort((a, b) => kindOrder.indexOf(a.key) - kindOrder.indexOf(b.key));
    const byMedicine = accuracyBy(answers, (answer) => answer.medicine);
    byMedicine.sort((a, b) => a.value - b.value || a.key.localeCompare(b.key, "ko"));
    const starts = answers.map((answer) => answer.start).concat(games.map((game) => game.start));
    const first = new Date(Math.min(...starts));
    const last = new Date(Math.max(...starts));
    const weeks = weeklyResponse(answers, first, last);
    return {
      byKind: shareRows(byKind, (key) => KIND_TEXTS[key]),
      byMedicine: shareRows(byMedicine, (key) => key),
      responseWeeks: weeks.map((week) => ({
        key: week.key,
        played: week.milliseconds !== null,
        week: monthDay(week.monday) + " \uC8FC",
        answers: week.answers === 0 ? "\uAC8C\uC784 \uC548 \uD568" : week.answers + "\uAC1C",
        seconds: week.milliseconds === null ? NO_VALUE : secondsText(week.milliseconds)
      })),
      responseSentence: responseSentence(weeks)
    };
  }

  // report.js
  var SVG_NS = "http://www.w3.org/2000/svg";
  var CHART_TEXT_UNITS = 22;
  var CHART_MAX_WIDTH = 800;
  var CHART_MIN_TEXT_PX = 18.5;
  var POINT_MAX_RADIUS = 14;
  var POINT_MIN_RADIUS = 4;
  function chartFrame(boxWidth) {
    const fitted = Math.round(boxWidth * CHART_TEXT_UNITS / CHART_MIN_TEXT_PX);
    const width = Math.max(360, Math.min(CHART_MAX_WIDTH, fitted || CHART_MAX_WIDTH));
    const frame = { width, height: 420, left: 92, right: width - 28, top: 64 };
    frame.bottom = frame.height - 110;
    frame.maxValueLabels = Math.floor(width / 57);
    frame.maxAxisLabels = Math.floor(width / 100);
    return frame;
  }
  function svg(name, attributes, text2) {
    const element2 = document.createElementNS(SVG_NS, name);
    for (const key of Object.keys(attributes || {})) {
      element2.setAttribute(key, String(attributes[key]));
    }
    if (text2 !== void 0) {
      element2.textContent = text2;
    }
    return element2;
  }
  function chartRoot(frame, label) {
    const root = svg("svg", {
      viewBox: "0 0 " + frame.width + " " + frame.height,
      role: "img",
      "aria-label": label,
      class: "chart-svg"
    });
    root.appendChild(svg("title", {}, label));
    return root;
  }
  function text(root, className, x, y, anchor, content) {
    root.appendChild(svg("text", { class: className, x, y, "text-anchor": anchor }, content));
  }
  function line(root, className, x1, y1, x2, y2) {
    root.appendChild(svg("line", { class: className, x1, y1, x2, y2 }));
  }
  function drawYAxis(root, frame, ticks, maxValue, tickText, name) {
    for (const tick of ticks) {
      const y = frame.bottom - (frame.bottom - frame.top) * tick / maxValue;
      line(root, "grid", frame.left, y, frame.right, y);
      text(root, "tick", frame.left - 12, y + 8, "end", tickText(tick));
    }
    text(root, "axis-name", frame.left - 12, frame.top - 32, "start", name);
    line(root, "axis", frame.left, frame.top, frame.left, frame.bottom);
    line(root, "axis", frame.left, frame.bottom, frame.right, frame.bottom);
  }
  function drawXLabels(root, frame, items, name) {
    const step = Math.ceil(items.length / frame.maxAxisLabels);
    let lastYear = null;
    items.forEach((item, index) => {
      if (index % step !== 0) {
        return;
      }
      text(root, "tick", item.x, frame.bottom + 32, "middle", shortDate(item.date));
      if (item.date.getFullYear() !== lastYear) {
        lastYear = item.date.getFullYear();
        text(root, "tick year", item.x, frame.bottom + 58, "middle", LABELS.year(lastYear));
      }
    });
    text(root, "axis-name", (frame.left + frame.right) / 2, frame.height - 12, "middle", name);
  }
  function playDayTicks(points, frame, xOf) {
    const ticks = [];
    for (const point of points) {
      const last = ticks[ticks.length - 1];
      if (last && last.key === point.key) {
        continue;
      }
      const x = xOf(Math.floor(point.day) + 0.5);
      if (last && x - last.x < 70) {
        return null;
      }
      ticks.push({ key: point.key, x, date: point.start });
    }
    return ticks.length <= frame.maxAxisLabels ? ticks : null;
  }
  function accuracyChart(chart, frame) {
    const root = chartRoot(frame, LABELS.accuracyChart);
    drawYAxis(root, frame, [0, 20, 40, 60, 80, 100], 100, LABELS.percent, LABELS.accuracyAxis);
    const inset = 16;
    const xOf = (dayNumber) => frame.left + inset + (frame.right - frame.left - 2 * inset) * dayNumber / chart.days;
    const yOf = (value) => frame.bottom - (frame.bottom - frame.top) * value / 100;
    const weekTicks = chart.mondays.map((monday) => ({ x: xOf(monday.day), date: monday.date }));
    for (const tick of weekTicks) {
      line(root, "week", tick.x, frame.top, tick.x, frame.bottom);
    }
    const trend = svg("g", { class: "trend-layer" });
    let run = [];
    const endRun = () => {
      if (run.length > 1) {
        const polyline = svg("polyline", { class: "trend", points: run.join(" ") });
        trend.insertBefore(polyline, trend.firstChild);
      }
      run = [];
    };
    for (const week of chart.weeks) {
      if (week.value === null) {
        endRun();
        continue;
      }
      const x = xOf(week.middle);
      const y = yOf(week.value);
      run.push(x + "," + y);
      trend.appendChild(
        svg("rect", {
          class: "trend-mark",
          x: x - 7,
          y: y - 7,
          width: 14,
          height: 14,
          "data-week": week.key,
          "data-value": week.percent
        })
      );
    }
    endRun();
    for (const point of chart.points) {
      const x = xOf(point.day);
      const y = yOf(point.exact);
      const r = Math.max(POINT_MIN_RADIUS, POINT_MAX_RADIUS * Math.sqrt(point.area));
      const circle = root.appendChild(
        svg("circle", {
          class: point.faint ? "point faint" : "point",
          cx: x,
          cy: y,
          r,
          "data-game": point.number,
          "data-date": point.key,
          "data-value": point.value,
          "data-answers": point.answers
        })
      );
      circle.appendChild(svg("title", {}, point.title));
      if (chart.points.length <= frame.maxValueLabels) {
        text(root, "value", x, y - r - 10, "middle", LABELS.percent(point.value));
      }
    }
    root.appendChild(trend);
    const dayTicks = playDayTicks(chart.points, frame, xOf);
    drawXLabels(root, frame, dayTicks || weekTicks, LABELS.dateAxis);
    return root;
  }
  var MINUTE_STEPS = [5, 10, 15, 20, 30, 60, 90, 120, 180, 240, 300, 600, 1200, 3e3];
  function weeklyChart(weeks, frame) {
    const largest = Math.max(...weeks.map((week) => week.minutes));
    const step = MINUTE_STEPS.find((candidate) => candidate * 5 >= largest) || 6e3;
    const top = Math.max(step, Math.ceil(largest / step) * step);
    const ticks = [];
    for (let tick = 0; tick <= top; tick += step) {
      ticks.push(tick);
    }
    const root = chartRoot(frame, LABELS.weeklyChart);
    drawYAxis(root, frame, ticks, top, (tick) => String(tick), LABELS.minutesAxis);
    const band = (frame.right - frame.left) / weeks.length;
    const barWidth = Math.min(80, band * 0.62);
    const bars = weeks.map((week, index) => {
      const x = frame.left + band * (index + 0.5);
      const height = (frame.bottom - frame.top) * week.minutes / top;
      root.appendChild(
        svg("rect", {
          class: "bar",
          x: x - barWidth / 2,
          y: frame.bottom - height,
          width: barWidth,
          height,
          "data-week": week.key,
          "data-value": week.minutes
        })
      );
      if (weeks.length <= frame.maxValueLabels) {
        text(root, "value", x, frame.bottom - height - 12, "middle", String(week.minutes));
      }
      return { x, date: week.monday };
    });
    drawXLabels(root, frame, bars, LABELS.weekAxis);
    return root;
  }
  var byId = (id) => document.getElementById(id);
  var fileInput = byId("file-input");
  var folderInput = byId("folder-input");
  var storedButton = byId("stored-button");
  var dropZone = byId("drop-zone");
  var message = byId("message");
  var messageTitle = byId("message-title");
  var messageDetail = byId("message-detail");
  var report = byId("report");
  function showMessage(kind, title, detail) {
    message.className = kind;
    messageTitle.textContent = title;
    messageDetail.textContent = detail || "";
    messageDetail.hidden = !detail;
    message.hidden = false;
  }
  function clearMessage() {
    message.hidden = true;
    messageTitle.textContent = "";
    messageDetail.textContent = "";
  }
  function showProblem(kind, title, detail) {
    report.hidden = true;
    byId("made-on").hidden = true;
    byId("choose-title").textContent = LABELS.chooseTitle;
    showMessage(kind, title, detail);
  }
  function setNote(id, textOrEmpty) {
    const note = byId(id);
    note.textContent = textOrEmpty;
    note.hidden = textOrEmpty === "";
  }
  function setTotal(name, value, detailLines) {
    const box = report.querySelector('[data-total="' + name + '"]');
    box.querySelector(".total-value").textContent = value;
    const detail = box.querySelector(".total-detail");
    detail.textContent = "";
    for (const line2 of detailLines) {
      const element2 = document.createElement("span");
      element2.textContent = line2;
      detail.appendChild(element2);
    }
  }
  function cell(row, text2, className, label) {
    const element2 = document.createElement("td");
    element2.textContent = text2;
    if (className) {
      element2.className = className;
    }
    if (label) {
      element2.dataset.label = label;
    }
    row.appendChild(element2);
    return element2;
  }
  function headingsOf(table) {
    return [...table.querySelectorAll("thead th")].map((th) => th.textContent);
  }
  function fillTable(rows) {
    const body = report.querySelector("#sessions tbody");
    const labels = headingsOf(byId("sessions"));
    body.textContent = "";
    for (const session of rows) {
      const row = document.createElement("tr");
      if (!session.game) {
        row.className = "no-answers";
      }
      cell(row, session.number, "number", labels[0]);
      const when = cell(row, "", "when", labels[1]);
      const day = document.createElement("span");
      day.className = "day";
      day.textContent = session.day;
      const time = document.createElement("span");
      time.className = "time";
      time.textContent = session.time;
      when.append(day, " ", time);
      cell(row, session.minutes, "number", labels[2]);
      cell(row, session.result, "status " + session.resultKind, labels[3]);
      cell(row, session.correct, "number", labels[4]);
      cell(row, session.wrong, "number", labels[5]);
      cell(row, session.accuracy, "number", labels[6]);
      body.appendChild(row);
    }
  }
  function fillAccuracyTable(id, groups) {
    const body = byId(id).querySelector("tbody");
    const labels = headingsOf(byId(id));
    body.textContent = "";
    for (const group of groups) {
      const row = document.createElement("tr");
      row.dataset.key = group.key;
      const name = document.createElement("th");
      name.scope = "row";
      name.textContent = group.name;
      row.appendChild(name);
      const share = cell(row, "", "share", labels[1]);
      const value = document.createElement("span");
      value.className = "share-value";
      value.textContent = group.share;
      const track = document.createElement("span");
      track.className = "share-track";
      track.setAttribute("aria-hidden", "true");
      const fill = document.createElement("span");
      fill.className = "share-fill";
      fill.style.width = (group.value || 0) + "%";
      track.appendChild(fill);
      share.append(value, track);
      cell(row, group.count, "number", labels[2]);
      body.appendChild(row);
    }
  }
  function fillResponseTable(weeks) {
    const body = byId("response-weeks").querySelector("tbody");
    const labels = headingsOf(byId("response-weeks"));
    body.textContent = "";
    for (const week of weeks) {
      const row = document.createElement("tr");
      row.dataset.week = week.key;
      if (!week.played) {
        row.className = "no-answers";
      }
      cell(row, week.week, "", labels[0]);
      cell(row, week.answers, "number", labels[1]);
      cell(row, week.seconds, "number seconds", labels[2]);
      body.appendChild(row);
    }
  }
  function fillAnswerDetails(shown) {
    const details = byId("answer-details");
    setNote("answers-missing", shown.notes.answersMissing);
    if (!shown.details) {
      details.hidden = true;
      return;
    }
    details.hidden = false;
    fillAccuracyTable("by-kind", shown.details.byKind);
    fillAccuracyTable("by-medicine", shown.details.byMedicine);
    fillResponseTable(shown.details.responseWeeks);
    setNote("response-sentence", shown.details.responseSentence);
  }
  var charted = null;
  var chartedWidth = 0;
  function fillCharts(shown) {
    const accuracyBox = byId("accuracy-chart");
    const weeklyBox = byId("weekly-chart");
    charted = shown;
    chartedWidth = weeklyBox.clientWidth;
    const frame = chartFrame(chartedWidth);
    accuracyBox.dataset.drawnWidth = weeklyBox.dataset.drawnWidth = String(chartedWidth);
    accuracyBox.textContent = "";
    weeklyBox.textContent = "";
    const none = shown.accuracyChart === null;
    accuracyBox.hidden = weeklyBox.hidden = none;
    byId("accuracy-legend").hidden = none;
    setNote("accuracy-note", shown.notes.accuracy);
    setNote("weekly-note", shown.notes.weekly);
    if (none) {
      return;
    }
    accuracyBox.appendChild(accuracyChart(shown.accuracyChart, frame));
    weeklyBox.appendChild(weeklyChart(shown.weeklyMinutes, frame));
  }
  function showReport(shown) {
    clearMessage();
    byId("source").textContent = shown.source;
    byId("period").textContent = shown.period;
    byId("trend").textContent = shown.trend;
    for (const name of Object.keys(shown.totals)) {
      setTotal(name, shown.totals[name].value, shown.totals[name].lines);
    }
    setNote("skipped-note", shown.notes.skipped);
    setNote("answer-skipped-note", shown.notes.answerSkipped);
    setNote("other-files-note", shown.notes.otherFiles);
    fillTable(shown.rows);
    report.hidden = false;
    fillCharts(shown);
    fillAnswerDetails(shown);
    byId("choose-title").textContent = LABELS.chooseAnotherTitle;
    const madeOn = byId("made-on");
    madeOn.textContent = shown.madeOn;
    madeOn.hidden = false;
  }
  function present(files, source) {
    const result = reportOf(files, source);
    if (result.problem) {
      showProblem(result.problem.kind, result.problem.title, result.problem.detail);
    } else {
      showReport(result.report);
    }
  }
  function decode(bytes) {
    return new TextDecoder("utf-8").decode(bytes);
  }
  function readFileText(file) {
    return new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(decode(new Uint8Array(reader.result)));
      reader.onerror = () => reject(reader.error);
      reader.readAsArrayBuffer(file);
    });
  }
  var latestOpening = 0;
  var newOpening = () => {
    latestOpening += 1;
    const opening = latestOpening;
    return (show) => (...args) => {
      if (opening === latestOpening) {
        show(...args);
      }
    };
  };
  function openFiles(fileList, fromFolder) {
    const ifLatest = newOpening();
    const chosen2 = filesToRead(fileList, fromFolder);
    if (chosen2.problem) {
      showProblem(chosen2.problem.kind, chosen2.problem.title, chosen2.problem.detail);
      return;
    }
    if (chosen2.files.length === 0) {
      return;
    }
    showMessage("info", MESSAGES2.reading);
    Promise.all(
      chosen2.files.map((file) => readFileText(file).then((text2) => ({ name: file.name, text: text2 })))
    ).then(ifLatest((read) => present(read, null))).catch(ifLatest(() => showProblem("problem", MESSAGES2.unreadable)));
  }
  function filesOfEntry(entry, depth) {
    if (entry.isFile) {
      return new Promise((resolve) => entry.file((file) => resolve([file]), () => resolve([])));
    }
    if (!entry.isDirectory || depth > 3) {
      return Promise.resolve([]);
    }
    const reader = entry.createReader();
    const entries = [];
    return new Promise((resolve) => {
      const readMore = () => reader.readEntries(
        (batch) => {
          if (batch.length === 0) {
            resolve(entries);
          } else {
            entries.push(...batch);
            readMore();
          }
        },
        () => resolve(entries)
      );
      readMore();
    }).then(
      (children) => Promise.all(children.map((child) => filesOfEntry(child, depth + 1))).then(
        (lists) => lists.flat()
      )
    );
  }
  function openStored() {
    const ifLatest = newOpening();
    storedButton.disabled = true;
    showMessage("info", MESSAGES2.reading);
    const read = (name) => Promise.resolve().then(() => records.readFile(name));
    Promise.all([read(FACTS.sessionFileName), read(FACTS.answerFileName).catch(() => "")]).then(
      ifLatest(([sessionText, answerText]) => {
        const found = storedFiles(sessionText, answerText);
        if (found.problem) {
          showProblem(found.problem.kind, found.problem.title, found.problem.detail);
        } else {
          present(found.files, MESSAGES2.storedSource);
        }
      })
    ).catch(ifLatest(() => showProblem("problem", MESSAGES2.storedUnreadable))).then(() => {
      storedButton.disabled = false;
    });
  }
  byId("file-button").addEventListener("click", () => fileInput.click());
  byId("folder-button").addEventListener("click", () => folderInput.click());
  for (const input of [fileInput, folderInput]) {
    input.addEventListener("change", () => {
      if (input.files && input.files.length > 0) {
        openFiles(input.files, input === folderInput);
      }
      input.value = "";
    });
  }
  var dragDepth = 0;
  document.addEventListener("dragenter", (event) => {
    event.preventDefault();
    dragDepth++;
    dropZone.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => {
    dragDepth = Math.max(0, dragDepth - 1);
    if (dragDepth === 0) {
      dropZone.classList.remove("dragging");
    }
  });
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    if (event.dataTransfer) {
      event.dataTransfer.dropEffect = "copy";
    }
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    dragDepth = 0;
    dropZone.classList.remove("dragging");
    const transfer = event.dataTransfer;
    if (!transfer) {
      return;
    }
    const entries = [...transfer.items || []].map((item) => item.webkitGetAsEntry ? item.webkitGetAsEntry() : null).filter(Boolean);
    if (entries.some((entry) => entry.isDirectory)) {
      Promise.all(entries.map((entry) => filesOfEntry(entry, 0))).then(
        (lists) => openFiles(lists.flat(), true)
      );
    } else if (transfer.files && transfer.files.length > 0) {
      openFiles(transfer.files, false);
    }
  });
  byId("print-button").addEventListener("click", () => window.print());
  window.addEventListener("resize", () => {
    const width = byId("weekly-chart").clientWidth;
    if (charted && !report.hidden && width > 0 && width !== chartedWidth) {
      fillCharts(charted);
    }
  });
  var served2 = location.protocol === "http:" || location.protocol === "https:";
  if (served2) {
    ensureKoreanFont();
  }
  byId("game-link-line").hidden = !served2;
  var fromServer = served2 && new URLSearchParams(location.search).has("player");
  var stored = served2 && !fromServer;
  byId("file-help").textContent = stored ? HELP.browser : served2 ? HELP.served : HELP.installed;
  if (!stored) {
    byId("file-button").classList.replace("secondary", "primary");
  }
  if (stored) {
    storedButton.hidden = false;
    storedButton.addEventListener("click", openStored);
    openStored();
  }

  // server_files.js
  function download(playerId2, kind, fileName) {
    return fetch("api/v1/players/" + playerId2 + "/" + kind, {
      credentials: "same-origin",
      cache: "no-store"
    }).then((response) => {
      if (!response.ok) {
        const error = new Error("status " + response.status);
        error.status = response.status;
        throw error;
      }
      return response.arrayBuffer();
    }).then((bytes) => {
      const url = URL.createObjectURL(new Blob([bytes], { type: "text/csv;charset=utf-8" }));
      const link = document.createElement("a");
      link.href = url;
      link.download = fileName;
      link.hidden = true;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 6e4);
    });
  }

  // report_server.js
  var MESSAGES3 = {
    reading: "\uAE30\uAD00 \uC11C\uBC84\uC5D0\uC11C \uAE30\uB85D\uC744 \uC77D\uB294 \uC911\uC785\uB2C8\uB2E4\u2026",
    badPlayer: "\uC774 \uC8FC\uC18C\uB85C\uB294 \uAE30\uB85D\uC744 \uBCFC \uC218 \uC5C6\uC2B5\uB2C8\uB2E4. \uAD00\uB9AC \uD654\uBA74\uC5D0\uC11C \uC774\uB984\uC744 \uB20C\uB7EC \uC5F4\uC5B4 \uC8FC\uC138\uC694.",
    signIn: "\uB85C\uADF8\uC778\uC774 \uD544\uC694\uD569\uB2C8\uB2E4. \uAD00\uB9AC \uD654\uBA74\uC5D0\uC11C \uB85C\uADF8\uC778\uD55C \uB4A4 \uB2E4\uC2DC \uC5F4\uC5B4 \uC8FC\uC138\uC694.",
    notYours: "\uC774 \uBD84\uC758 \uAE30\uB85D\uC740 \uBCFC \uC218 \uC5C6\uC2B5\uB2C8\uB2E4.",
    unreachable: "\uAE30\uAD00 \uC11C\uBC84\uC5D0 \uB2FF\uC9C0 \uC54A\uC2B5\uB2C8\uB2E4. \uC7A0\uC2DC \uB4A4\uC5D0 \uD654\uBA74\uC744 \uC0C8\uB85C \uACE0\uCCD0 \uC8FC\uC138\uC694.",
    none: "\uC774 \uBD84\uC740 \uC544\uC9C1 \uAC8C\uC784 \uAE30\uB85D\uC774 \uC5C6\uC2B5\uB2C8\uB2E4. \uAC8C\uC784\uC744 \uD55C \uBC88 \uD558\uACE0 \uB098\uBA74 \uAE30\uB85D\uC774 \uC0DD\uAE41\uB2C8\uB2E4.",
    source: "\uAE30\uAD00 \uC11C\uBC84\uC5D0 \uBAA8\uC778 \uAE30\uB85D",
    footer: "\uAE30\uB85D\uC740 \uAE30\uAD00 \uC11C\uBC84\uC5D0\uC11C \uB85C\uADF8\uC778\uD55C \uB3CC\uBCF4\uB294 \uBD84\uAED8\uB9CC \uBCF4\uC5EC \uB4DC\uB9BD\uB2C8\uB2E4.",
    back: "\uAD00\uB9AC \uD654\uBA74\uC73C\uB85C \uB3CC\uC544\uAC00\uAE30",
    downloadFailed: "\uAE30\uB85D \uD30C\uC77C\uC744 \uBC1B\uC9C0 \uBABB\uD588\uC2B5\uB2C8\uB2E4. \uB85C\uADF8\uC778\uC774 \uB05D\uB0AC\uC73C\uBA74 \uAD00\uB9AC \uD654\uBA74\uC5D0\uC11C \uB2E4\uC2DC \uB85C\uADF8\uC778\uD574 \uC8FC\uC138\uC694."
  };
  function showServerReport(playerId2) {
    const byId2 = (id) => document.getElementById(id);
    byId2("choose").hidden = true;
    const footerLines = byId2("page-footer").querySelectorAll("p");
    footerLines[0].textContent = MESSAGES3.footer;
    const link = byId2("game-link");
    link.textContent = MESSAGES3.back;
    link.setAttribute("href", "dashboard");
    byId2("game-link-line").hidden = false;
    if (!/^[1-9][0-9]{0,9}$/.test(playerId2)) {
      showProblem("problem", MESSAGES3.badPlayer);
      return;
    }
    link.setAttribute("href", "dashboard#player-" + playerId2);
    for (const [id, kind, name] of [
      ["download-sessions", "sessions.csv", FACTS.sessionFileName],
      ["download-answers", "answers.csv", FACTS.answerFileName]
    ]) {
      const button = byId2(id);
      if (button) {
        button.hidden = false;
        button.addEventListener(
          "click",
          () => download(playerId2, kind, name).catch(
            () => showMessage("problem", MESSAGES3.downloadFailed)
          )
        );
      }
    }
    const base = "api/v1/players/" + playerId2 + "/";
    function fetchText(path) {
      return fetch(path, { credentials: "same-origin", cache: "no-store" }).then((response) => {
        if (!response.ok) {
          const error = new Error("status " + response.status);
          error.status = response.status;
          throw error;
        }
        return response.text();
      });
    }
    fetch("api/v1/players", { credentials: "same-origin", cache: "no-store" }).then((response) => response.ok ? response.json() : []).then((players2) => {
      const player2 = Array.isArray(players2) ? players2.find((entry) => entry && String(entry.id) === playerId2) : null;
      if (player2 && typeof player2.name === "string") {
        byId2("person-name").value = player2.name;
      }
    }).catch(() => {
    });
    showMessage("info", MESSAGES3.reading);
    Promise.all([
      fetchText(base + "sessions.csv"),
      fetchText(base + "answers.csv").catch(() => "")
    ]).then(([sessions, answers]) => {
      const summary2 = summaryOf(sessions);
      if (!summary2 || summary2.sessions === 0) {
        showProblem("info", MESSAGES3.none);
        return;
      }
      const files = [{ name: FACTS.sessionFileName, text: sessions.replace(/^\ufeff/, "") }];
      if (answers.trim() !== "") {
        files.push({ name: FACTS.answerFileName, text: answers.replace(/^\ufeff/, "") });
      }
      present(files, MESSAGES3.source);
    }).catch((error) => {
      if (error.status === 401) {
        showProblem("problem", MESSAGES3.signIn);
      } else if (error.status === 404 || error.status === 403) {
        showProblem("problem", MESSAGES3.notYours);
      } else {
        showProblem("problem", MESSAGES3.unreachable);
      }
    });
  }
  var served3 = location.protocol === "http:" || location.protocol === "https:";
  var playerId = served3 ? new URLSearchParams(location.search).get("player") : null;
  if (playerId !== null) {
    showServerReport(playerId);
  }
})();
