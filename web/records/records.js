// The game's record files kept in this browser, safe with several tabs at once: every
// record is one IndexedDB entry added in a transaction of its own (never a whole file
// written back from a copy), journalled first in localStorage until IndexedDB confirms it,
// and kept once by its id, a session's own record over a copy recovered for it.
import {
  ID_INDEX,
  openRecordDatabase,
  RECORD_STORE as STORE,
  replaces,
} from "./record_database.js";
import {
  RECORDS_DATABASE as DATABASE,
  RECORD_KEY,
  OPEN_KEY,
  ALIVE_KEY,
  TAB_LOCK,
  allRecords,
  fileText,
  goneOpenSessions,
  inWriteOrder,
  journalEntries,
  legacyText,
  recordsOf,
  recoveredRecord,
  unreadable,
} from "./record_reader.js";

// Without Web Locks a tab's liveness cannot be asked: a tab with a game open says it
// lives this often (a tab silent for longer than the reader's age is taken for gone).
const HEARTBEAT_MS = 60 * 1000;
// Said once to the page (host.js shows it) when a record is held only in this tab's
// memory: closing the page now would lose it.
const UNKEPT_EVENT = "byeorisom-records-unkept";

const tabId = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2);
let writeCount = 0;
// Records that neither localStorage nor IndexedDB would take yet: kept for this visit and
// tried again at every later chance.
const unsaved = new Map();
// The sessions this tab has open, for its heartbeat.
const openIds = new Set();

// ---- localStorage journal ----

function journalGet(key) {
  try {
    const entry = JSON.parse(window.localStorage.getItem(key));
    return entry && typeof entry === "object" ? entry : null;
  } catch (error) {
    return null;
  }
}

// The text written, or null when localStorage refused it.
function journalSet(key, entry) {
  try {
    const raw = typeof entry === "string" ? entry : JSON.stringify(entry);
    window.localStorage.setItem(key, raw);
    return raw;
  } catch (error) {
    return null;
  }
}

// Removes the entry only while it still holds `raw`: another tab may have put a newer one
// under the same key meanwhile (a session's own record over a recovered copy).
function journalRemove(key, raw) {
  try {
    if (raw === undefined || window.localStorage.getItem(key) === raw) {
      window.localStorage.removeItem(key);
    }
  } catch (error) {
    // Left in place: read again later, de-duplicated by its id.
  }
}

let unkeptSaid = false;
function sayUnkept() {
  if (unkeptSaid) {
    return;
  }
  unkeptSaid = true;
  try {
    window.dispatchEvent(new Event(UNKEPT_EVENT));
  } catch (error) {
    // A page that cannot hear it still has the game.
  }
}

// ---- IndexedDB ----

// One connection for the visit, opened on first use: transactions made on it run in the
// order they were made, so records reach the store in the order they were handed over.
// Another tab's newer layout, or a closed connection, makes the next use open anew.
let connection = null;

function openDatabase() {
  if (connection) {
    return connection;
  }
  const opening = openRecordDatabase(DATABASE).then((database) => {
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

// A transaction on the visit's connection; one that cannot be made any more (the
// connection closed under it) opens a new connection for the next use.
function transactionOn(database, mode) {
  try {
    return database.transaction(STORE, mode);
  } catch (error) {
    connection = null;
    throw error;
  }
}

function storedForm(entry) {
  const record = { id: entry.id, file: entry.file, header: entry.header, text: entry.text };
  if (entry.player !== undefined) {
    record.player = entry.player;
  }
  if (entry.recovered === true) {
    record.recovered = true;
    record.at = entry.at;
    record.seq = entry.seq;
  }
  return record;
}

// Stores one record in a transaction of its own; resolves once it is stored, by this
// write or by an earlier one of the same id that it does not replace (from another tab,
// or a journal read twice). A replaced record leaves its place: the file lists records in
// the order they were written, as the desktop game appends them.
function addToDatabase(entry) {
  return openDatabase().then(
    (database) =>
      new Promise((resolve, reject) => {
        let transaction;
        try {
          transaction = transactionOn(database, "readwrite");
          const store = transaction.objectStore(STORE);
          const lookup = store.index(ID_INDEX).openCursor(IDBKeyRange.only(entry.id));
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
      }),
  );
}

// Set by start(): the player chosen on a centre's paired tablet, or null.
let playerNow = () => null;

// The chosen player's id, or undefined.
function chosenPlayer() {
  const player = playerNow();
  return player ? player.id : undefined;
}

// Those told of each record appended (on a centre's tablet, the outbox): each is given the
// entry and may return a promise of having kept it.
const appendedListeners = [];

function onAppended(listener) {
  appendedListeners.push(listener);
}

// Resolves once this store and everyone told of the record hold what they should.
function keepEverywhere(entry) {
  return Promise.all([
    addToDatabase(entry),
    ...appendedListeners.map((listener) => listener(entry)),
  ]).then(() => undefined);
}

function storedRecords() {
  return openDatabase().then(allRecords);
}

// The stored records; none in a browser without IndexedDB at all (the journal is then the
// only store). A store that is there but cannot be read is an error, never "no records":
// its records are still there.
function readStored() {
  let present = false;
  try {
    present = Boolean(window.indexedDB);
  } catch (error) {
    // A browser that refuses even to say has none to read.
  }
  if (!present) {
    return Promise.resolve([]);
  }
  return storedRecords().catch((cause) => {
    throw unreadable(cause);
  });
}

// ---- Writing ----

// Tries to store every record not yet stored, in the order they were written: the
// journal's, and those held only in memory. Each leaves the journal only once IndexedDB
// has confirmed it. One pass at a time; a pass resolves to the ids still not stored.
let somethingUnstored = false;
let flushing = Promise.resolve(new Set());

function flushOnce() {
  const waiting = [
    ...journalEntries(RECORD_KEY).map(({ key, raw, entry }) => ({
      entry,
      done: () => journalRemove(key, raw),
    })),
    ...[...unsaved.values()].map((entry) => ({
      entry,
      done: () => {
        if (unsaved.get(entry.id) === entry) {
          unsaved.delete(entry.id);
        }
      },
    })),
  ].sort((a, b) => inWriteOrder(a.entry, b.entry));
  const failed = new Set();
  return waiting
    .reduce(
      (previous, { entry, done }) =>
        previous.then(() =>
          keepEverywhere(entry).then(done, () => {
            failed.add(entry.id);
          }),
        ),
      Promise.resolve(),
    )
    .then(() => {
      somethingUnstored = failed.size > 0;
      return failed;
    });
}

function flushPass() {
  flushing = flushing.then(flushOnce, flushOnce);
  return flushing;
}

// Writes handed to the store and not yet answered.
const writing = new Set();
function tracked(promise) {
  writing.add(promise);
  const settle = () => writing.delete(promise);
  promise.then(settle, settle);
  return promise;
}

// Resolves, once the writes under way have been answered, to whether every record
// handed over so far is stored.
function flush() {
  return Promise.allSettled([...writing])
    .then(flushPass)
    .then((failed) => failed.size === 0);
}

function append(fileName, header, recordText, id) {
  const entry = {
    id: String(id),
    file: String(fileName),
    header: String(header),
    text: String(recordText),
    player: chosenPlayer(),
    at: Date.now(),
    seq: writeCount++,
  };
  // First the journal, synchronously: a page closed from here on keeps the record.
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
  // Records refused before go first, at this next chance, in the order they were written.
  if (somethingUnstored || unsaved.size > (raw === null ? 1 : 0)) {
    return tracked(
      flushPass().then((failed) => {
        if (failed.has(entry.id)) {
          refused(new Error("not stored"));
        }
      }),
    );
  }
  return tracked(
    keepEverywhere(entry).then(() => {
      if (raw !== null) {
        journalRemove(key, raw);
      } else if (unsaved.get(entry.id) === entry) {
        unsaved.delete(entry.id);
      }
    }, refused),
  );
}

// The open session's record as it would read if stopped now; only a page that is gone
// (its tab no longer alive) has it written, by the next page that loads this script.
// Where localStorage refuses the copy, it goes into the store at once as a stand-in
// that the session's own record will replace: a page killed now keeps its session beside
// the answers it stored.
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
    seq: writeCount++,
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

// ---- This tab's liveness, for the open sessions of other tabs ----

let releaseTabLock = null;

function holdTabLock() {
  if (releaseTabLock || !navigator.locks) {
    return;
  }
  try {
    navigator.locks
      .request(
        TAB_LOCK + tabId,
        () =>
          new Promise((resolve) => {
            releaseTabLock = resolve;
          }),
      )
      .catch(() => {});
  } catch (error) {
    // Without locks the heartbeat decides.
  }
}

// The heartbeat: while a game is open here, the time this tab last ran, refreshed while
// the browser lets the page run (and whenever it is shown or hidden), so a tab left
// open for a night is still known to be alive by a tab opened in the morning.
let heartbeat = null;

function beat() {
  if (openIds.size > 0) {
    journalSet(ALIVE_KEY + tabId, String(Date.now()));
  }
}

// The open copy carries its own time; the beat takes over between changes.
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

// The open sessions whose pages are gone become stopped records, marked as recovered so
// that the session's own record still replaces one if its page was alive after all.
function recoverOpenSessions() {
  return goneOpenSessions(tabId).then((gone) => {
    const stored = [];
    for (const { key, raw, entry } of gone) {
      journalRemove(ALIVE_KEY + entry.tab);
      // The player it was played by goes with it: on a centre's tablet the recovered
      // record, like any other, also waits in the outbox for the server.
      const record = recoveredRecord(entry);
      const waiting = journalGet(RECORD_KEY + entry.id);
      // Into the record journal first, then out of the open ones: never in neither. The
      // session's own record, already waiting there, is not overwritten.
      if (waiting && !replaces(record, waiting)) {
        journalRemove(key, raw);
      } else if (journalSet(RECORD_KEY + entry.id, record) !== null) {
        journalRemove(key, raw);
      } else {
        stored.push(
          addToDatabase(record).then(
            () => journalRemove(key, raw),
            () => {},
          ),
        );
      }
    }
    return Promise.all(stored);
  });
}

// On leaving, after the game has finished its open session (its listener came first):
// until then the session's page still counts as alive.
let releaseListening = false;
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
const recoverAndFlush = () =>
  recoverOpenSessions()
    .then(flush)
    .catch(() => false);
// Settles once start() has taken in the sessions of tabs that are gone.
let ready = Promise.resolve(false);

// Takes this tab's lock, turns gone tabs' open sessions into records and stores what is
// waiting; `player()` says who plays now (null when nobody is chosen).
function start({ player = () => null } = {}) {
  playerNow = player;
  window.addEventListener("pageshow", (event) => {
    if (event.persisted) {
      holdTabLock();
    }
  });
  holdTabLock();
  ready = recoverAndFlush();
  // A tab brought back to the front says it lives, picks up the sessions of tabs that died
  // meanwhile, and tries again what its store refused.
  document.addEventListener("visibilitychange", () => {
    beat();
    if (document.visibilityState === "visible") {
      recoverAndFlush();
    }
  });
}

// ---- Reading ----

// The whole file as the desktop game would have it: its header line and every record
// in write order, once each; "" when it has no records. On a paired tablet with a player
// chosen, only that player's records. Rejects (error name "RecordsUnreadable") when the
// store is there but cannot be read.
function readFile(fileName) {
  const name = String(fileName);
  const player = chosenPlayer();
  return ready
    .then(() => Promise.all([readStored(), legacyText(name)]))
    .then(([stored, legacyFile]) => {
      const journalled = journalEntries(RECORD_KEY).map(({ entry }) => entry);
      const records = recordsOf(name, player, stored, journalled, [...unsaved.values()]);
      // The earlier version's file belongs to no chosen player.
      return fileText(player === undefined ? legacyFile : "", records);
    });
}

// The names of the files that have records here.
function fileNames() {
  return ready.then(() =>
    readStored().then((stored) => {
      const names = new Set(stored.map((entry) => entry.file));
      journalEntries(RECORD_KEY).forEach(({ entry }) => names.add(entry.file));
      unsaved.forEach((entry) => names.add(entry.file));
      return [...names];
    }),
  );
}

export const records = {
  start,
  onAppended,
  readFile,
  append,
  keepOpen,
  dropOpen,
  fileNames,
  flush,
};
