// 천천히 보기, kept per player: on this browser for whoever plays here, and on a centre's tablet
// for each resident, following what a caregiver last set on the dashboard (the server's
// player list carries it). The player's own choice on the start screen holds until the
// caregiver changes the setting again.
import { pairing } from "../centre/pairing.js";

const KEY = "byeorisom-slow-feedback";
// The server's value last seen for a resident, so a change there is taken once.
const SERVER_KEY = "byeorisom-slow-feedback-server";

function read(key) {
  try {
    return window.localStorage.getItem(key);
  } catch (error) {
    return null;
  }
}

function write(key, value) {
  try {
    window.localStorage.setItem(key, value);
  } catch (error) {
    // Without storage the choice holds for this visit only.
  }
}

// Held here as well, for a browser that keeps nothing.
const here = new Map();

function keyOf(player) {
  return player ? KEY + ":" + player.id : KEY;
}

function current() {
  const key = keyOf(pairing.player());
  const stored = read(key);
  if (stored === "1" || stored === "0") {
    return stored === "1";
  }
  return here.get(key) === true;
}

function set(on) {
  const key = keyOf(pairing.player());
  here.set(key, on);
  write(key, on ? "1" : "0");
}

// Takes the caregivers' setting of every resident in the server's list where it changed.
function follow(list) {
  if (!Array.isArray(list)) {
    return;
  }
  for (const entry of list) {
    if (!entry || !Number.isInteger(entry.id) || typeof entry.slow_feedback !== "boolean") {
      continue;
    }
    const seenKey = SERVER_KEY + ":" + entry.id;
    const value = entry.slow_feedback ? "1" : "0";
    if (read(seenKey) !== value) {
      write(seenKey, value);
      const key = keyOf(entry);
      here.set(key, entry.slow_feedback);
      write(key, value);
    }
  }
}

// On a paired tablet, asks the server for the list again (quietly: no answer, no change).
function refresh() {
  const device = pairing.token();
  if (!device || typeof fetch !== "function") {
    return Promise.resolve();
  }
  return fetch("api/v1/players", {
    headers: { Accept: "application/json", Authorization: "Bearer " + device },
    cache: "no-store",
  })
    .then((reply) => (reply.ok ? reply.json() : null))
    .then(follow, () => {})
    .catch(() => {});
}

export const slowFeedback = { current, set, follow, refresh };
