// The game's record files kept in this browser, safe with several tabs at once: every
// record is one IndexedDB entry added in a transaction of its own (never a whole file
// written back from a copy), journalled first in localStorage until IndexedDB confirms it,
// and de-duplicated by the id each record carries. A file is put together when it is read.
(function () {
  "use strict";

  const DATABASE = "byeorisom-records";
  const STORE = "records";
  const RECORD_KEY = "byeorisom-record:";
  const OPEN_KEY = "byeorisom-open:";
  const TAB_LOCK = "byeorisom-tab:";
  // Without Web Locks a tab's liveness cannot be asked; an open session this old is taken
  // for one whose page the browser threw away.
  const OPEN_SESSION_MAX_AGE_MS = 12 * 60 * 60 * 1000;
  // The files an earlier version kept through its file system in IndexedDB, read as they
  // were and never changed: their records come before the ones kept here.
  const LEGACY_DATABASE = "/sessions";
  const LEGACY_STORE = "FILE_DATA";
  const LEGACY_FOLDER = "/sessions/session_logs/";
  const LEGACY_COPY = "byeorisom-session-file";

  const tabId = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2);
  let writeCount = 0;
  // Records that neither localStorage nor IndexedDB would take: kept for this visit.
  const unsaved = new Map();

  // ---- localStorage journal ----

  function journalEntries(prefix) {
    const entries = [];
    try {
      for (let i = 0; i < window.localStorage.length; i++) {
        const key = window.localStorage.key(i);
        if (key && key.startsWith(prefix)) {
          try {
            const entry = JSON.parse(window.localStorage.getItem(key));
            if (entry && typeof entry.id === "string" && typeof entry.text === "string") {
              entries.push(entry);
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

  function journalSet(key, entry) {
    try {
      window.localStorage.setItem(key, JSON.stringify(entry));
      return true;
    } catch (error) {
      return false;
    }
  }

  function journalRemove(key) {
    try {
      window.localStorage.removeItem(key);
    } catch (error) {
      // Left in place: read again later, de-duplicated by its id.
    }
  }

  const inWriteOrder = (a, b) => a.at - b.at || a.seq - b.seq;

  // ---- IndexedDB ----

  function openDatabase() {
    return new Promise((resolve, reject) => {
      let request;
      try {
        request = window.indexedDB.open(DATABASE, 1);
      } catch (error) {
        reject(error);
        return;
      }
      request.onupgradeneeded = () => {
        const store = request.result.createObjectStore(STORE, { autoIncrement: true });
        store.createIndex("id", "id", { unique: true });
      };
      request.onsuccess = () => {
        const database = request.result;
        // Another tab's newer layout takes over; this connection steps aside.
        database.onversionchange = () => database.close();
        resolve(database);
      };
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error("blocked"));
    });
  }

  // Adds one record in a transaction of its own; resolves once it is stored, by this add
  // or by an earlier one of the same id (from another tab, or a journal read twice).
  function addToDatabase(entry) {
    return openDatabase().then(
      (database) =>
        new Promise((resolve, reject) => {
          let duplicate = false;
          let transaction;
          try {
            transaction = database.transaction(STORE, "readwrite");
            const request = transaction
              .objectStore(STORE)
              .add({
                id: entry.id,
                file: entry.file,
                header: entry.header,
                text: entry.text,
                player: entry.player,
              });
            request.onerror = (event) => {
              if (request.error && request.error.name === "ConstraintError") {
                duplicate = true;
                event.preventDefault();
              }
            };
          } catch (error) {
            database.close();
            reject(error);
            return;
          }
          transaction.oncomplete = () => {
            database.close();
            resolve();
          };
          transaction.onabort = () => {
            database.close();
            // The index held the id already: the record is stored.
            if (duplicate) {
              resolve();
            } else {
              reject(transaction.error || new Error("aborted"));
            }
          };
        }),
    );
  }

  function storedRecords() {
    return openDatabase().then(
      (database) =>
        new Promise((resolve, reject) => {
          const records = [];
          try {
            const transaction = database.transaction(STORE, "readonly");
            const request = transaction.objectStore(STORE).openCursor();
            request.onsuccess = () => {
              const cursor = request.result;
              if (cursor) {
                records.push(cursor.value);
                cursor.continue();
              }
            };
            transaction.oncomplete = () => {
              database.close();
              resolve(records);
            };
            transaction.onabort = () => {
              database.close();
              reject(transaction.error);
            };
          } catch (error) {
            database.close();
            reject(error);
          }
        }),
    );
  }

  // The earlier version's copy of a file, or "" when there is none. Never creates that
  // database: opening one that is not there is undone at once.
  function legacyText(fileName) {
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
        copy = null;
      }
      return copy && copy.length > text.length && copy.startsWith(text) ? copy : text;
    });
  }

  // ---- Writing ----

  // The player chosen on a centre's paired tablet (window.ByeorisomPairing), or undefined.
  function chosenPlayer() {
    const pairing = window.ByeorisomPairing;
    const player = pairing && typeof pairing.player === "function" ? pairing.player() : null;
    return player ? player.id : undefined;
  }

  // A record of a chosen player also waits in the outbox for the centre's server; resolves
  // once both stores hold what they should.
  function toOutbox(entry) {
    const outbox = window.ByeorisomOutbox;
    if (entry.player === undefined || !outbox) {
      return Promise.resolve();
    }
    return outbox.enqueue({ id: entry.id, player: entry.player, file: entry.file, text: entry.text });
  }

  // Tries to store every journalled record, oldest first; each leaves the journal only
  // once IndexedDB has confirmed it. Resolves to whether all are stored.
  function flush() {
    const entries = journalEntries(RECORD_KEY).sort(inWriteOrder);
    return entries.reduce(
      (previous, entry) =>
        previous.then((allStored) =>
          Promise.all([addToDatabase(entry), toOutbox(entry)]).then(
            () => {
              journalRemove(RECORD_KEY + entry.id);
              return allStored;
            },
            () => false,
          ),
        ),
      Promise.resolve(true),
    );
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
    const journalled = journalSet(RECORD_KEY + entry.id, entry);
    if (!journalled) {
      unsaved.set(entry.id, entry);
    }
    return Promise.all([addToDatabase(entry), toOutbox(entry)]).then(() => {
      journalRemove(RECORD_KEY + entry.id);
      unsaved.delete(entry.id);
    });
  }

  // The open session's record as it would read if stopped now; only a page that is gone
  // (its tab no longer alive) has it written, by the next page that loads this script.
  function keepOpen(fileName, header, recordText, id) {
    releaseOnLeave();
    journalSet(OPEN_KEY + id, {
      id: String(id),
      file: String(fileName),
      header: String(header),
      text: String(recordText),
      player: chosenPlayer(),
      tab: tabId,
      at: Date.now(),
      seq: writeCount++,
    });
  }

  function dropOpen(id) {
    journalRemove(OPEN_KEY + id);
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
      // Without locks the age rule decides.
    }
  }

  // The open sessions whose pages are gone become stopped records.
  function recoverOpenSessions() {
    const entries = journalEntries(OPEN_KEY).filter((entry) => entry.tab !== tabId);
    if (entries.length === 0) {
      return Promise.resolve();
    }
    const heldTabs = navigator.locks
      ? navigator.locks
          .query()
          .then((state) => new Set((state.held || []).map((lock) => lock.name)))
          .catch(() => null)
      : Promise.resolve(null);
    return heldTabs.then((held) => {
      for (const entry of entries) {
        const gone = held
          ? !held.has(TAB_LOCK + entry.tab)
          : Date.now() - entry.at > OPEN_SESSION_MAX_AGE_MS;
        if (gone) {
          // Into the record journal first, then out of the open ones: never in neither.
          const record = { ...entry, tab: undefined };
          if (journalSet(RECORD_KEY + entry.id, record)) {
            journalRemove(OPEN_KEY + entry.id);
          }
        }
      }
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
  window.addEventListener("pageshow", (event) => {
    if (event.persisted) {
      holdTabLock();
    }
  });
  holdTabLock();
  const ready = recoverOpenSessions()
    .then(flush)
    .catch(() => false);

  // ---- Reading ----

  // The whole file as the desktop game would have it: its header line and every record
  // in write order, once each; "" when it has no records. On a paired tablet with a player
  // chosen, only that player's records.
  function readFile(fileName) {
    const name = String(fileName);
    const player = chosenPlayer();
    return ready
      .then(() => Promise.all([storedRecords().catch(() => []), legacyText(name)]))
      .then(([stored, legacyFile]) => {
        let legacy = legacyFile;
        const seen = new Set();
        const records = [];
        const take = (entry) => {
          const theirs = entry && (player === undefined || entry.player === player);
          if (theirs && entry.file === name && !seen.has(entry.id)) {
            seen.add(entry.id);
            records.push(entry);
          }
        };
        stored.forEach(take);
        journalEntries(RECORD_KEY).sort(inWriteOrder).forEach(take);
        [...unsaved.values()].forEach(take);
        // The earlier version's file belongs to no chosen player.
        if (player !== undefined) {
          legacy = "";
        }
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
      });
  }

  // The names of the files that have records here.
  function fileNames() {
    return ready.then(() =>
      storedRecords()
        .catch(() => [])
        .then((stored) => {
          const names = new Set(stored.map((entry) => entry.file));
          journalEntries(RECORD_KEY).forEach((entry) => names.add(entry.file));
          unsaved.forEach((entry) => names.add(entry.file));
          return [...names];
        }),
    );
  }

  window.ByeorisomRecords = { readFile, append, keepOpen, dropOpen, fileNames, flush };
})();
