// The bridge the game calls (window.__nobraGameUi): it hands the game the words waiting for
// it (the buttons' actions, one a frame, and the settings) and takes each state the game
// sends, drawn once; a drawing that fails is tried again on the next animation frame, and
// nothing is thrown back into the game.

// Offers the bridge under `name` through `publish(name, value)`. `draw(state, frame)`
// draws one state and `failed(state)` mends the page when that threw; `actions` and
// `settings` are the queues of words; `focusCanvas()` and `levelFinished(level)` are the
// page's answers to the game's own calls.
export function offerBridge({
  name,
  publish,
  draw,
  failed,
  actions,
  settings,
  focusCanvas,
  levelFinished,
}) {
  // The last text the game offered, and the last one fully drawn. A drawing that fails
  // is tried again on the next animation frame; nothing is thrown back into the game.
  let latestText = null;
  let renderedText = null;
  // The typed frame beside the text (which screen, which answer carries the ring); a frame
  // that changes while the text stays the same is drawn again too.
  let latestFrame = null;
  let latestFrameText = "null";
  let renderedFrameText = "null";
  let retryPending = false;

  function renderLatest() {
    retryPending = false;
    if (latestText === renderedText && latestFrameText === renderedFrameText) {
      return;
    }
    renderedFrameText = latestFrameText;
    let state;
    try {
      state = JSON.parse(latestText);
    } catch (error) {
      renderedText = latestText;
      return;
    }
    if (!state || typeof state !== "object") {
      renderedText = latestText;
      return;
    }
    try {
      draw(state, latestFrame);
      renderedText = latestText;
    } catch (error) {
      failed(state);
      if (!retryPending) {
        retryPending = true;
        requestAnimationFrame(renderLatest);
      }
    }
  }

  publish(name, {
    focusCanvas,
    consumeAction() {
      return actions.length > 0 ? actions.shift() : null;
    },
    consumeSetting() {
      return settings.length > 0 ? settings.shift() : null;
    },
    setState(jsonText, frame) {
      try {
        latestText = String(jsonText);
        latestFrame = frame && typeof frame === "object" ? frame : null;
        latestFrameText = JSON.stringify(latestFrame);
        renderLatest();
      } catch (error) {
        // Nothing the page does goes wrong for the game.
      }
    },
    levelFinished(level) {
      levelFinished(level);
    },
  });
}
