// The game screen's place on the page: the canvas shown at the viewport's size (its own
// 1440 x 900 pixels kept), the text layer scaled with it or, where the scaled texts would be
// too small, the play screens laid out by the page (stacked); the 그만하기 button placed
// beside the screen; and the canvas metrics the game reads to place touches.
import { FACTS } from "../shared/facts.js";

const GAME_WIDTH = FACTS.screenWidth;
const GAME_HEIGHT = FACTS.screenHeight;
// The game's medicine list and answers are this many of its pixels high; where the scaled
// screen would draw them smaller than this many of the browser's rem (the browser's own
// font size, or 글자 크게), the page lays the play screens out itself, stacked.
const GAME_TEXT_SIZE = FACTS.textSizes.medium;
const STACKED_TEXT_REM = 1.25;
// The smallest text the game places on its screen (its small size: hints, and the top
// bar's sides in host.css), in its pixels: where the scaled screen would draw it under
// READABLE_PX, the page stacks the screens.
const SMALLEST_GAME_TEXT = FACTS.textSizes.small;
const READABLE_PX = 18;

// Starts following the viewport and the pointer (in the capture phase, so the position is
// set before the game's own handlers see the same event). `publish(name, value)` puts the
// canvas metrics where the game reads them.
export function layOut({ canvas, frame, layer, hud, stopButton, publish }) {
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

  // The last press on the game screen, in the game's own pixels, to mark the answer it
  // chose once the game says so.
  let lastPress = null;

  function recordPointer(clientX, clientY, target) {
    if (Number.isFinite(clientX) && Number.isFinite(clientY)) {
      metrics.clientX = clientX;
      metrics.clientY = clientY;
    }
    updateCanvasRect();
    if (target === canvas && metrics.width > 0 && metrics.height > 0) {
      lastPress = {
        x: ((metrics.clientX - metrics.left) / metrics.width) * GAME_WIDTH,
        y: ((metrics.clientY - metrics.top) / metrics.height) * GAME_HEIGHT,
        at: performance.now(),
      };
    }
  }

  // Capture phase on the window, so the position is set before the game's own handlers
  // on the canvas see the same event.
  const capture = { capture: true, passive: true };
  window.addEventListener(
    "pointerdown",
    (e) => recordPointer(e.clientX, e.clientY, e.target),
    capture,
  );
  window.addEventListener("pointermove", (e) => recordPointer(e.clientX, e.clientY), capture);
  window.addEventListener(
    "touchstart",
    (e) => {
      const touch = e.changedTouches && e.changedTouches[0];
      if (touch) {
        recordPointer(touch.clientX, touch.clientY, e.target);
      }
    },
    capture,
  );

  // ---- Scaling the game screen to the viewport ----

  const screenBox = { left: 0, top: 0, width: GAME_WIDTH, height: GAME_HEIGHT, scale: 1 };
  // Whether the page lays out the play screens itself (a phone held upright, large text).
  let stacked = false;

  function rootFontPixels() {
    return parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
  }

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
    Object.assign(screenBox, {
      left: (viewportWidth - width) / 2,
      top: (viewportHeight - height) / 2,
      width,
      height,
      scale,
    });
    frame.style.left = screenBox.left + "px";
    frame.style.top = screenBox.top + "px";
    frame.style.width = width + "px";
    frame.style.height = height + "px";
    stacked =
      GAME_TEXT_SIZE * scale < STACKED_TEXT_REM * rootFontPixels() ||
      SMALLEST_GAME_TEXT * scale < READABLE_PX;
    document.documentElement.classList.toggle("stacked", stacked);
    layer.style.transform = stacked ? "none" : "scale(" + scale + ")";
    updateCanvasRect();
    placeStopButton();
    keepBelowTopBar();
  }

  // The top bar's box in the game's pixels (host.css #hud).
  const HUD_RIGHT = FACTS.topBar.left + FACTS.topBar.width;
  const HUD_MIDDLE = FACTS.topBar.top + FACTS.topBar.height / 2;
  const HUD_PADDING = 18;

  // Above the screen where the viewport leaves room there (a phone or tablet held
  // upright), else beside it, else over the top bar's right end, whose texts then
  // make way on both sides so the middle line stays in the middle.
  function placeStopButton() {
    if (stopButton.hidden) {
      return;
    }
    if (stacked) {
      // host.css keeps it at the top right; the top bar's first row makes way for it.
      stopButton.style.left = stopButton.style.top = "";
      hud.style.paddingLeft = hud.style.paddingRight = "";
      hud.style.setProperty("--stop-room", stopButton.offsetWidth + "px");
      return;
    }
    const gap = 8;
    const width = stopButton.offsetWidth;
    const height = stopButton.offsetHeight;
    const right = screenBox.left + screenBox.width;
    let x;
    let y;
    let padding = HUD_PADDING;
    if (screenBox.top >= height + 2 * gap) {
      x = right - width;
      y = screenBox.top - height - gap;
    } else if (window.innerWidth - right >= width + 2 * gap) {
      x = right + gap;
      y = screenBox.top + gap;
    } else {
      x = screenBox.left + (HUD_RIGHT - 12) * screenBox.scale - width;
      y = Math.max(0, screenBox.top + HUD_MIDDLE * screenBox.scale - height / 2);
      padding = (width + 2 * gap) / screenBox.scale + 12;
    }
    stopButton.style.left = x + "px";
    stopButton.style.top = y + "px";
    hud.style.paddingLeft = padding + "px";
    hud.style.paddingRight = padding + "px";
  }

  // On the page's own layout the top bar stays at the top: whatever the page scrolls into
  // view (a focused answer, the toast's 다음) stops below it.
  function keepBelowTopBar() {
    layer.style.setProperty("--top-bar", stacked && !hud.hidden ? hud.offsetHeight + "px" : "0px");
  }

  window.addEventListener("resize", fitToViewport);
  window.addEventListener("orientationchange", fitToViewport);
  if (window.visualViewport) {
    window.visualViewport.addEventListener("resize", fitToViewport);
  }
  fitToViewport();

  return {
    fitToViewport,
    placeStopButton,
    keepBelowTopBar,
    // Whether the page lays out the play screens itself.
    stacked: () => stacked,
    // The last press on the game screen, in the game's pixels, with its time; or null.
    lastPress: () => lastPress,
    forgetPress() {
      lastPress = null;
    },
  };
}
