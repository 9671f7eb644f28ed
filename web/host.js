// The host page's side of the browser build: the bridge the game talks to
// (window.__nobraGameUi), the canvas metrics it reads for touches
// (window.__nobraCanvasMetrics), the scaling of the game screen to the viewport, the drawing
// of the game's texts, menu and dialogs from its state, and the download of the record files
// kept by records.js.
(function () {
  "use strict";

  const GAME_WIDTH = 1440;
  const GAME_HEIGHT = 900;
  const SESSION_FILE_NAME = "vantel_55_medication_prospective_sessions.csv";
  const ANSWER_FILE_NAME = "vantel_55_medication_prospective_answers.csv";

  // The game's guide text, line by line; the state the game sends carries only its title.
  const GUIDE_LINES = [
    "벼리솜 안내",
    "",
    "연구 힌트",
    "- '식사 뒤에', '자기 전에'처럼 어떤 일이 생기면 그때 할 일을 떠올리는 것을",
    "  전망기억이라고 합니다.",
    "- 복약 관리는 안전과 직접 이어지는 생활 과제입니다.",
    "- 약 이름만이 아니라 '언제, 식전인지 식후인지'까지 함께 외우는 것이 중요합니다.",
    "",
    "조작 방법",
    "- 먼저 오늘 챙길 약과 복용 규칙을 보여 드립니다. 천천히 외워 보세요.",
    "- 다 보셨으면 화면을 누르거나 스페이스를 누르세요.",
    "- 그다음 약을 언제 어떻게 드시는지 물어봅니다.",
    "- 앞 단계는 '언제'만, 뒤 단계는 '언제 + 식전·식후'까지 맞춰야 합니다.",
    "",
    "이 게임에 나오는 약과 규칙은 훈련을 위해 지어낸 것입니다.",
    "실제 복약은 반드시 의사·약사의 안내를 따르십시오.",
    "",
    "이 게임은 인지 훈련을 돕는 도구이며, 치매를 진단하거나 치료하지 않습니다.",
    "특정 기관의 검사나 프로그램과는 관련이 없습니다.",
    "자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다.",
  ];
  // Headings of the guide, shown larger.
  const GUIDE_HEADINGS = new Set(["벼리솜 안내", "연구 힌트", "조작 방법"]);
  const GUIDE_KICKER = "GUIDE";

  // The toast takes the colour of the answer it reports.
  const TOAST_STYLES = { "맞았습니다.": "good", "규칙을 다시 떠올려 보세요.": "bad" };

  const MESSAGES = {
    loading: "게임을 불러오는 중입니다…",
    noGameFile: "게임 파일을 불러오지 못했습니다. 화면을 새로 고쳐 주세요.",
    stopped: "게임이 멈추었습니다. 화면을 새로 고쳐 주세요.",
    recordsNotReady: "게임을 불러오는 중입니다. 잠시 뒤에 다시 눌러 주세요.",
    noRecords: "아직 저장된 기록이 없습니다. 게임을 한 번 하고 나면 기록이 생깁니다.",
    recordsSaved: (count) => "기록 " + count + "건을 내려받았습니다.",
    answersSaved: (count) => "문항별 기록 " + count + "건을 내려받았습니다.",
    recordsUnreadable: "저장된 기록을 읽지 못했습니다. 화면을 새로 고친 뒤 다시 눌러 주세요.",
  };

  const byId = (id) => document.getElementById(id);
  const canvas = byId("canvas");
  const frame = byId("frame");
  const layer = byId("layer");
  const hud = byId("hud");
  const hudLeft = byId("hud-left");
  const hudCenter = byId("hud-center");
  const hudRight = byId("hud-right");
  const blocks = byId("blocks");
  const toast = byId("toast");
  const shield = byId("shield");
  const menu = byId("menu");
  const records = byId("records");
  const recordsMessage = byId("records-message");
  const backdrop = byId("backdrop");
  const dialog = byId("dialog");
  const dialogKicker = byId("dialog-kicker");
  const dialogTitle = byId("dialog-title");
  const dialogBody = byId("dialog-body");
  const dialogLines = byId("dialog-lines");
  const guideText = byId("guide-text");
  const primaryButton = byId("dialog-primary");
  const secondaryButton = byId("dialog-secondary");
  const notice = byId("notice");

  const loading = document.createElement("p");
  loading.id = "loading";
  loading.textContent = MESSAGES.loading;
  frame.appendChild(loading);

  // ---- Values taken from the game's state: anything malformed counts as empty ----

  const asText = (value) => (typeof value === "string" ? value : "");
  const asList = (value) => (Array.isArray(value) ? value.map(asText) : []);
  const asNumber = (value, fallback) =>
    typeof value === "number" && Number.isFinite(value) ? value : fallback;
  const asColor = (value) =>
    typeof value === "string" && /^#[0-9a-fA-F]{6}$/.test(value) ? value : "";

  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  function hideNotice() {
    notice.hidden = true;
    notice.textContent = "";
  }

  // A global the game reads; a page that cannot set it still shows the game.
  function publish(name, value) {
    try {
      window[name] = value;
    } catch (error) {
      // The game then does without it.
    }
  }

  // ---- Action words waiting for the game ----

  const pendingActions = [];

  // A word already waiting is not queued twice (a double tap sends it once).
  function sendAction(word) {
    if (word && !pendingActions.includes(word)) {
      pendingActions.push(word);
    }
  }

  function focusCanvas() {
    canvas.focus({ preventScroll: true });
  }

  // ---- Place of the canvas on the page, for the game's touch positions ----

  const metrics = {
    left: 0,
    top: 0,
    width: GAME_WIDTH,
    height: GAME_HEIGHT,
    viewportWidth: 0,
    viewportHeight: 0,
  };
  publish("__nobraCanvasMetrics", metrics);

  function updateCanvasRect() {
    const rect = canvas.getBoundingClientRect();
    metrics.left = rect.left;
    metrics.top = rect.top;
    metrics.width = rect.width;
    metrics.height = rect.height;
    metrics.viewportWidth = window.innerWidth;
    metrics.viewportHeight = window.innerHeight;
  }

  function recordPointer(clientX, clientY) {
    if (Number.isFinite(clientX) && Number.isFinite(clientY)) {
      metrics.clientX = clientX;
      metrics.clientY = clientY;
    }
    updateCanvasRect();
  }

  // Capture phase on the window, so the position is set before the game's own handlers
  // on the canvas see the same event.
  const capture = { capture: true, passive: true };
  window.addEventListener("pointerdown", (e) => recordPointer(e.clientX, e.clientY), capture);
  window.addEventListener("pointermove", (e) => recordPointer(e.clientX, e.clientY), capture);
  window.addEventListener(
    "touchstart",
    (e) => {
      const touch = e.changedTouches && e.changedTouches[0];
      if (touch) {
        recordPointer(touch.clientX, touch.clientY);
      }
    },
    capture,
  );

  // ---- Scaling the game screen to the viewport ----

  // The canvas keeps its 1440 x 900 pixels; only its displayed size follows the viewport,
  // and the text layer is scaled by the same factor.
  function fitToViewport() {
    const viewportWidth = window.innerWidth;
    const viewportHeight = window.innerHeight;
    const scale = Math.max(
      0.01,
      Math.min(viewportWidth / GAME_WIDTH, viewportHeight / GAME_HEIGHT),
    );
    const width = GAME_WIDTH * scale;
    const height = GAME_HEIGHT * scale;
    frame.style.left = (viewportWidth - width) / 2 + "px";
    frame.style.top = (viewportHeight - height) / 2 + "px";
    frame.style.width = width + "px";
    frame.style.height = height + "px";
    layer.style.transform = "scale(" + scale + ")";
    updateCanvasRect();
  }

  window.addEventListener("resize", fitToViewport);
  window.addEventListener("orientationchange", fitToViewport);
  if (window.visualViewport) {
    window.visualViewport.addEventListener("resize", fitToViewport);
  }
  fitToViewport();

  // ---- Drawing the game's state ----

  function fillLines(container, lines) {
    container.replaceChildren(
      ...lines.map((line) => {
        const row = document.createElement("div");
        row.textContent = line;
        return row;
      }),
    );
  }

  function makeBlock(block) {
    const element = document.createElement("div");
    element.className = "block";
    const style = element.style;
    style.left = asNumber(block.x, 0) + "px";
    style.top = asNumber(block.y, 0) + "px";
    style.width = Math.max(0, asNumber(block.w, 0)) + "px";
    style.height = Math.max(0, asNumber(block.h, 0)) + "px";
    style.fontSize = asNumber(block.fontSize, 34) + "px";
    style.fontWeight = String(asNumber(block.fontWeight, 800));
    style.lineHeight = String(asNumber(block.lineHeight, 1.25));
    style.padding = asNumber(block.paddingY, 0) + "px " + asNumber(block.paddingX, 0) + "px";
    const color = asColor(block.color);
    if (color) {
      style.color = color;
    }
    const background = asColor(block.bgColor);
    if (background) {
      style.backgroundColor = background;
    }
    const border = asColor(block.borderColor);
    if (border) {
      style.border = "2px solid " + border;
    }
    element.textContent = asText(block.text);
    return element;
  }

  function renderToast(text) {
    if (!text) {
      toast.replaceChildren();
      return;
    }
    const bubble = document.createElement("span");
    bubble.className = "toast-text " + (TOAST_STYLES[text] || "");
    bubble.textContent = text;
    toast.replaceChildren(bubble);
  }

  // One paragraph per guide line; a line indented with blanks carries on the line before
  // it, so the two flow together and wrap to the dialog's width.
  function renderGuide() {
    const paragraphs = [];
    for (const line of GUIDE_LINES) {
      const span = document.createElement("span");
      span.className = "guide-line";
      span.textContent = line;
      const previous = paragraphs[paragraphs.length - 1];
      if (line.startsWith(" ") && previous) {
        previous.append(span);
        continue;
      }
      const paragraph = document.createElement("p");
      paragraph.className = "guide-paragraph";
      if (line === "") {
        paragraph.classList.add("blank");
      } else if (GUIDE_HEADINGS.has(line)) {
        paragraph.classList.add("heading");
      } else if (line.startsWith("- ")) {
        paragraph.classList.add("bullet");
      }
      paragraph.append(span);
      paragraphs.push(paragraph);
    }
    guideText.replaceChildren(...paragraphs);
  }

  let dialogKey = null;

  function renderDialog(state) {
    if (!state.modalVisible) {
      if (!backdrop.hidden) {
        const hadFocus = backdrop.contains(document.activeElement);
        backdrop.hidden = true;
        dialogKey = null;
        if (hadFocus) {
          focusCanvas();
        }
      }
      return;
    }
    const kicker = asText(state.modalKicker);
    const isGuide = kicker === GUIDE_KICKER;
    dialogKicker.textContent = kicker;
    dialogTitle.textContent = asText(state.modalTitle);
    dialogBody.textContent = asText(state.modalBody);
    dialogLines.replaceChildren(
      ...asList(state.modalLines).map((line) => {
        const item = document.createElement("li");
        item.textContent = line;
        return item;
      }),
    );
    guideText.hidden = !isGuide;
    if (isGuide && guideText.childElementCount === 0) {
      renderGuide();
    }
    for (const [button, action, label] of [
      [primaryButton, state.primaryAction, state.primaryLabel],
      [secondaryButton, state.secondaryAction, state.secondaryLabel],
    ]) {
      button.dataset.action = asText(action);
      button.textContent = asText(label);
      button.hidden = !asText(action) || !asText(label);
    }
    backdrop.hidden = false;
    // A dialog that has just opened, or turned into another one, takes the keyboard.
    const key = kicker + "\n" + dialogTitle.textContent;
    if (key !== dialogKey) {
      dialogKey = key;
      guideText.scrollTop = 0;
      (primaryButton.hidden ? dialog : primaryButton).focus({ preventScroll: true });
    }
  }

  function render(state) {
    loading.hidden = true;

    const menuWasHidden = menu.hidden;
    menu.hidden = !state.menuVisible;
    if (menu.hidden) {
      recordsMessage.textContent = "";
    } else if (menuWasHidden && !backdrop.contains(document.activeElement)) {
      // Keys on the menu (Space to start, I for the guide) are the game's, on the canvas.
      focusCanvas();
    }

    hud.hidden = !state.hudVisible;
    fillLines(hudLeft, asList(state.leftLines));
    hudCenter.textContent = asText(state.centerLine);
    fillLines(hudRight, asList(state.rightLines));

    const list = Array.isArray(state.contentBlocks) ? state.contentBlocks : [];
    blocks.replaceChildren(
      ...list.filter((block) => block && typeof block === "object").map(makeBlock),
    );

    renderToast(asText(state.toastText));
    renderDialog(state);
    shield.hidden = !state.blockPointer;
  }

  // ---- The bridge the game calls ----

  publish("__nobraGameUi", {
    focusCanvas,
    consumeAction() {
      return pendingActions.length > 0 ? pendingActions.shift() : null;
    },
    setState(jsonText) {
      let state;
      try {
        state = JSON.parse(String(jsonText));
      } catch (error) {
        return;
      }
      if (state && typeof state === "object") {
        render(state);
      }
    },
  });

  // ---- The page's own controls ----

  // A press anywhere on the menu starts, as its line says, except on the guide's key hint
  // (a press there means the guide, not a game) and on the records corner.
  const menuHint = byId("menu-hint");
  menu.addEventListener("click", (event) => {
    if (!records.contains(event.target) && !menuHint.contains(event.target)) {
      sendAction("start");
    }
  });
  // Pressing the menu's background keeps the keyboard on the canvas.
  menu.addEventListener("mousedown", (event) => {
    if (!event.target.closest("button")) {
      event.preventDefault();
    }
  });

  for (const button of [primaryButton, secondaryButton]) {
    button.addEventListener("click", () => sendAction(button.dataset.action));
  }

  function dialogFocusables() {
    return [guideText, primaryButton, secondaryButton].filter(
      (element) => !element.hidden,
    );
  }

  // Keys while a dialog is open belong to it, wherever the keyboard is, except on the
  // canvas, where the game takes them itself.
  document.addEventListener("keydown", (event) => {
    if (backdrop.hidden || event.target === canvas) {
      return;
    }
    if (event.key === "Tab") {
      // The keyboard stays inside the open dialog.
      const focusables = dialogFocusables();
      const index = focusables.indexOf(document.activeElement);
      const step = event.shiftKey ? -1 : 1;
      const next = (index + step + focusables.length) % focusables.length;
      focusables[index < 0 ? 0 : next].focus();
      event.preventDefault();
    } else if (event.key === "Escape" && primaryButton.dataset.action === "menu") {
      // The guide says Esc leaves it; the final summary leaves the same way.
      sendAction("menu");
      event.preventDefault();
    } else if (
      (event.key === " " || event.key === "Enter") &&
      !(event.target instanceof Element && event.target.closest("button")) &&
      guideText.hidden &&
      !primaryButton.hidden
    ) {
      // The level summary says Space goes on, wherever the keyboard is in the dialog.
      primaryButton.click();
      event.preventDefault();
    }
  });

  // Presses on the dialog's backdrop neither reach the canvas nor take the keyboard away.
  backdrop.addEventListener("mousedown", (event) => {
    if (event.target === backdrop) {
      event.preventDefault();
    }
  });

  function countRecords(text) {
    const rows = text.split(/\r?\n/).filter((row) => row.trim() !== "");
    return Math.max(0, rows.length - 1);
  }

  // Offers one record file for download, its bytes exactly as the game writes them.
  function downloadFile(fileName, savedMessage) {
    const store = window.ByeorisomRecords;
    if (!store) {
      recordsMessage.textContent = MESSAGES.recordsNotReady;
      return;
    }
    store.readFile(fileName).then(
      (text) => {
        const count = countRecords(text);
        if (count === 0) {
          recordsMessage.textContent = MESSAGES.noRecords;
          return;
        }
        const blob = new Blob([text], { type: "text/csv;charset=utf-8" });
        const url = URL.createObjectURL(blob);
        const link = document.createElement("a");
        link.href = url;
        link.download = fileName;
        link.hidden = true;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
        recordsMessage.textContent = savedMessage(count);
      },
      () => {
        recordsMessage.textContent = MESSAGES.recordsUnreadable;
      },
    );
  }

  byId("download-button").addEventListener("click", () =>
    downloadFile(SESSION_FILE_NAME, MESSAGES.recordsSaved),
  );
  byId("download-answers-button").addEventListener("click", () =>
    downloadFile(ANSWER_FILE_NAME, MESSAGES.answersSaved),
  );

  // ---- Loading the game ----

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onAbort: () => showNotice(MESSAGES.stopped),
    onRuntimeInitialized: () => {
      loading.hidden = true;
    },
  };

  window.addEventListener("error", (event) => {
    if (event.filename && /byeorisom\.js$/.test(event.filename)) {
      showNotice(MESSAGES.stopped);
    }
  });

  const script = document.createElement("script");
  script.src = "byeorisom.js";
  script.async = true;
  script.onload = hideNotice;
  script.onerror = () => {
    loading.hidden = true;
    showNotice(MESSAGES.noGameFile);
  };
  document.body.appendChild(script);
})();
