// The game's records as this browser keeps them, read and never written: the names they
// are kept under, the journal in localStorage, the earlier version's files, the open
// sessions of tabs that are gone, and a whole record file built from them. The store
// (records.js) writes by these names and reads through here; the report reads only here.
import { FACTS } from "../shared/facts.js";
import { RECORD_STORE, replaces } from "./record_database.js";

// The names are the game's own (FACTS.recordStore): its store for a page without one keeps
// records by them too.
export const RECORDS_DATABASE = FACTS.recordStore.database;
// A record waiting in localStorage until the database holds it.
export const RECORD_KEY = FACTS.recordStore.journalKey;
// An open session's record as it would read if stopped now.
export const OPEN_KEY = FACTS.recordStore.openKey;
// The time a tab with an open session last ran, where Web Locks cannot tell.
export const ALIVE_KEY = FACTS.recordStore.aliveKey;
// The Web Lock a tab holds while it lives.
export const TAB_LOCK = FACTS.recordStore.tabLock;
// The player chosen on a centre's paired tablet, in this tab's sessionStorage.
export const PLAYER_KEY = "byeorisom-player";
// Without Web Locks, a tab silent for longer than this is taken for one whose page the
// browser threw away.
export const OPEN_SESSION_MAX_AGE_MS = 12 * 60 * 60 * 1000;
// The files an earlier version kept through its file system in IndexedDB, read as they
// were and never changed: their records come before the ones kept here.
const LEGACY_DATABASE = "/sessions";
const LEGACY_STORE = "FILE_DATA";
const LEGACY_FOLDER = "/sessions/session_logs/";
const LEGACY_COPY = "byeorisom-session-file";

// Every readable entry under `prefix`, with its key and the text it was read from.
export function journalEntries(prefix) {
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
          // A damaged entry holds nothing readable.
        }
      }
    }
  } catch (error) {
    // No localStorage: nothing journalled.
  }
  return entries;
}

export const inWriteOrder = (a, b) => a.at - b.at || a.seq - b.seq;

// The id of the player chosen in this tab on a centre's paired tablet, or undefined.
export function chosenPlayerId() {
  try {
    const value = JSON.parse(window.sessionStorage.getItem(PLAYER_KEY));
    return value && Number.isInteger(value.id) && value.id > 0 && typeof value.name === "string"
      ? value.id
      : undefined;
  } catch (error) {
    return undefined;
  }
}

// A centre's shared tablet (paired now, or its pairing refused since) with nobody chosen in
// this tab: a new tab, or between two residents. Its records are several residents', never
// one report.
function sharedTabletWithNobody() {
  try {
    const storage = window.localStorage;
    const paired =
      storage.getItem("byeorisom-device") || storage.getItem("byeorisom-device-revoked") === "1";
    return (
      Boolean(paired) &&
      storage.getItem("byeorisom-device-kind") !== "home" &&
      chosenPlayerId() === undefined
    );
  } catch (error) {
    return false;
  }
}

// The last time the tab of an open session was known to run.
function lastSign(entry) {
  let alive = NaN;
  try {
    alive = Number(window.localStorage.getItem(ALIVE_KEY + entry.tab));
  } catch (error) {
    // No localStorage: no beat to go by.
  }
  return Math.max(Number(entry.at) || 0, Number.isFinite(alive) ? alive : 0);
}

// The open sessions of tabs other than `ownTab` whose pages are gone: no longer holding
// their Web Lock, or, without locks, silent for too long.
export function goneOpenSessions(ownTab) {
  const open = journalEntries(OPEN_KEY).filter(({ entry }) => entry.tab !== ownTab);
  if (open.length === 0) {
    return Promise.resolve([]);
  }
  const heldTabs = navigator.locks
    ? navigator.locks
        .query()
        .then((state) => new Set((state.held || []).map((lock) => lock.name)))
        .catch(() => null)
    : Promise.resolve(null);
  return heldTabs.then((held) => {
    const now = Date.now();
    return open.filter(({ entry }) =>
      held ? !held.has(TAB_LOCK + entry.tab) : now - lastSign(entry) > OPEN_SESSION_MAX_AGE_MS,
    );
  });
}

// An open session's copy as the stopped record that stands in for it.
export const recoveredRecord = (entry) => ({
  id: entry.id,
  file: entry.file,
  header: entry.header,
  text: entry.text,
  player: entry.player,
  at: entry.at,
  seq: entry.seq,
  recovered: true,
});

// Every record of the file, once each: the stored ones, then the journalled ones, then
// those held only in memory, each group in write order; of two with the same id the one
// that replaces the other, in its place. On a tablet with a player chosen, theirs only.
export function recordsOf(name, player, stored, journalled, held = []) {
  const candidates = [
    ...stored,
    ...[...journalled].sort(inWriteOrder),
    ...[...held].sort(inWriteOrder),
  ];
  const chosen = new Map();
  candidates.forEach((entry, order) => {
    if (!entry || entry.file !== name || (player !== undefined && entry.player !== player)) {
      return;
    }
    const kept = chosen.get(entry.id);
    if (!kept || replaces(entry, kept.entry)) {
      chosen.set(entry.id, { entry, order });
    }
  });
  return [...chosen.values()].sort((a, b) => a.order - b.order).map(({ entry }) => entry);
}

// The whole file as the desktop game would have it: the earlier version's text, then
// the records (the first one's header when there is no earlier text); "" with neither.
export function fileText(legacy, records) {
  if (records.length === 0) {
    return legacy;
  }
  let text = legacy;
  if (text !== "" && !text.endsWith("\n")) {
    text += "\r\n";
  }
  if (text === "") {
    text = records[0].header;
  }
  return text + records.map((entry) => entry.text).join("");
}

// Resolves to the database `name` if this browser has it, or null; never creates one:
// an opening that would is undone at once.
function existingDatabase(name) {
  return new Promise((resolve, reject) => {
    let request;
    try {
      request = window.indexedDB.open(name);
    } catch (error) {
      reject(error);
      return;
    }
    let created = false;
    request.onupgradeneeded = () => {
      created = true;
      request.transaction.abort();
    };
    request.onerror = () => {
      if (!created) {
        reject(request.error);
        return;
      }
      try {
        window.indexedDB.deleteDatabase(name);
      } catch (error) {
        // Nothing was made.
      }
      resolve(null);
    };
    request.onsuccess = () => resolve(request.result);
    request.onblocked = () => reject(new Error("blocked"));
  });
}

// Every stored record, in the order stored, from the database `database` resolves to.
export function allRecords(database) {
  return new Promise((resolve, reject) => {
    const records = [];
    try {
      const transaction = database.transaction(RECORD_STORE, "readonly");
      const request = transaction.objectStore(RECORD_STORE).openCursor();
      request.onsuccess = () => {
        const cursor = request.result;
        if (cursor) {
          records.push(cursor.value);
          cursor.continue();
        }
      };
      transaction.oncomplete = () => resolve(records);
      transaction.onabort = () => reject(transaction.error);
    } catch (error) {
      reject(error);
    }
  });
}

function indexedDbPresent() {
  try {
    return Boolean(window.indexedDB);
  } catch (error) {
    return false;
  }
}

// The error a store that is there but cannot be read gives: never "no records", since its
// records are still there.
export function unreadable(cause) {
  const error = new Error("the stored records could not be read");
  error.name = "RecordsUnreadable";
  error.cause = cause;
  return error;
}

// The stored records, read without opening the store for writing; none where the browser
// has no IndexedDB or no store yet.
function storedRecordsReadOnly() {
  if (!indexedDbPresent()) {
    return Promise.resolve([]);
  }
  return existingDatabase(RECORDS_DATABASE)
    .then((database) => {
      if (!database) {
        return [];
      }
      if (!database.objectStoreNames.contains(RECORD_STORE)) {
        database.close();
        return [];
      }
      return allRecords(database).finally(() => database.close());
    })
    .catch((cause) => {
      throw unreadable(cause);
    });
}

// The earlier version's copy of a file, or "" when there is none. Never creates that
// database: opening one that is not there is undone at once.
export function legacyText(fileName) {
  return new Promise((resolve) => {
    let request;
    try {
      request = window.indexedDB.open(LEGACY_DATABASE);
    } catch (error) {
      resolve("");
      return;
    }
    let created = false;
    request.onupgradeneeded = () => {
      created = true;
      request.transaction.abort();
    };
    request.onerror = () => {
      if (created) {
        try {
          window.indexedDB.deleteDatabase(LEGACY_DATABASE);
        } catch (error) {
          // Nothing was made.
        }
      }
      resolve("");
    };
    request.onsuccess = () => {
      const database = request.result;
      if (!database.objectStoreNames.contains(LEGACY_STORE)) {
        database.close();
        resolve("");
        return;
      }
      try {
        const get = database
          .transaction(LEGACY_STORE, "readonly")
          .objectStore(LEGACY_STORE)
          .get(LEGACY_FOLDER + fileName);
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
  }).then((text) => {
    // That version also kept a copy in localStorage until its file system had saved.
    let copy = null;
    try {
      copy = fileName.endsWith("_sessions.csv") ? window.localStorage.getItem(LEGACY_COPY) : null;
    } catch (error) {
      // No localStorage: no copy.
    }
    return copy && copy.length > text.length && copy.startsWith(text) ? copy : text;
  });
}

// The whole record file `fileName` as the game's store would give it, read only: what is
// stored and journalled, with the open sessions of gone tabs as the stopped records the
// next game page will keep for them; on a centre's tablet, the chosen resident's only
// (with nobody chosen it rejects, error name "NobodyChosen"). Rejects (error name "RecordsUnreadable") when the
// store is there but cannot be read.
export function readRecordFile(fileName) {
  const name = String(fileName);
  if (sharedTabletWithNobody()) {
    const error = new Error("nobody chosen on a shared tablet");
    error.name = "NobodyChosen";
    return Promise.reject(error);
  }
  return Promise.all([storedRecordsReadOnly(), legacyText(name), goneOpenSessions(null)]).then(
    ([stored, legacyFile, gone]) => {
      const player = chosenPlayerId();
      const journalled = [
        ...journalEntries(RECORD_KEY).map(({ entry }) => entry),
        ...gone.map(({ entry }) => recoveredRecord(entry)),
      ];
      // The earlier version's file belongs to no chosen player.
      const legacy = player === undefined ? legacyFile : "";
      return fileText(legacy, recordsOf(name, player, stored, journalled));
    },
  );
}
