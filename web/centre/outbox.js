// The records of a paired tablet on their way to the centre's server: each waits in
// IndexedDB (so reloads, hours offline and a server restart lose nothing) and leaves only
// once the server has acknowledged it. Batches go in the order the records were made; a
// failed send is tried again later, sooner when the network or the page comes back.
// Nothing is sent before start(), which is given whose token the records go under.
import {
  ID_INDEX,
  openRecordDatabase,
  RECORD_STORE as STORE,
  replaces,
} from "../records/record_database.js";

const DATABASE = "byeorisom-outbox";
const ENDPOINT = "api/v1/records";
// The server takes at most this many records a request.
const BATCH_SIZE = 500;
const FIRST_RETRY_MS = 1000;
const LAST_RETRY_MS = 20000;
// Only one tab of this browser sends at a time.
const SEND_LOCK = "byeorisom-outbox-send";

const openDatabase = () => openRecordDatabase(DATABASE);

// Runs `work(store, done)` in one transaction; resolves with what `done` was given once
// the transaction has committed.
function transact(mode, work) {
  return openDatabase().then(
    (database) =>
      new Promise((resolve, reject) => {
        let result;
        let transaction;
        try {
          transaction = database.transaction(STORE, mode);
          work(transaction.objectStore(STORE), (value) => {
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
      }),
  );
}

// Keeps one record until the server has it; a record already waiting is kept once, except
// that a copy recovered for a session (its page thought gone) and not sent yet gives way
// as it does in this browser's own store: to the session's own record, or a later copy.
// Resolves once it is stored.
function enqueue(record) {
  const entry = {
    id: String(record.id),
    player: Number(record.player),
    file: String(record.file),
    text: String(record.text),
  };
  if (record.recovered === true) {
    Object.assign(entry, { recovered: true, at: record.at, seq: record.seq });
  }
  return transact("readwrite", (store) => {
    const found = store.index(ID_INDEX).openCursor(entry.id);
    found.onsuccess = () => {
      const waiting = found.result;
      if (!waiting) {
        store.add(entry);
      } else if (replaces(entry, waiting.value)) {
        // In the order written, as in this browser's own file.
        waiting.delete();
        store.add(entry);
      }
    };
  }).then(() => {
    schedule(0);
  });
}

// The oldest records still waiting (those the server refused as invalid left aside),
// with their keys.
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

// A record the server will never take (it names the reason) stays here, set aside, so
// it holds up nothing behind it and is not lost either.
function setAside(item, reason) {
  return transact("readwrite", (store) => {
    store.put({ ...item.record, refused: String(reason || "") }, item.key);
  });
}

function count() {
  return transact("readonly", (store, done) => {
    const request = store.count();
    request.onsuccess = () => done(request.result);
  });
}

// ---- Sending ----

// Set by start(): the device's token (null while not paired), and what to do when the
// server no longer takes it.
let device = { token: () => null, revoked: () => {} };
let timer = null;
let sending = false;
let again = false;
let retryMs = FIRST_RETRY_MS;
let batchSize = BATCH_SIZE;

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
  // Spread out so many tablets coming back at once do not all knock together.
  retryMs = Math.min(LAST_RETRY_MS, retryMs * 2) * (0.8 + 0.4 * Math.random());
}

// One batch: resolves to "more" (send again now), "done", "wait" (try later) or "stop"
// (nothing to do until paired again).
function sendBatch() {
  const token = device.token();
  if (!token) {
    return Promise.resolve("stop");
  }
  return oldest(batchSize).then((batch) => {
    if (batch.length === 0) {
      return "done";
    }
    const body = JSON.stringify({
      records: batch.map(({ record }) =>
        record.recovered === true
          ? {
              id: record.id,
              player: record.player,
              file: record.file,
              text: record.text,
              // The server keeps one record per id by the same rule as this store.
              recovered: true,
              at: Math.trunc(Number(record.at)) || 0,
              seq: Math.trunc(Number(record.seq)) || 0,
            }
          : { id: record.id, player: record.player, file: record.file, text: record.text },
      ),
    });
    return fetch(ENDPOINT, {
      method: "POST",
      headers: {
        "Content-Type": "application/json",
        Accept: "application/json",
        Authorization: "Bearer " + token,
      },
      body,
      cache: "no-store",
      credentials: "omit",
    }).then(
      (response) => {
        if (response.ok) {
          retryMs = FIRST_RETRY_MS;
          const full = batch.length === batchSize;
          batchSize = BATCH_SIZE;
          return remove(batch.map((item) => item.key)).then(() => (full ? "more" : "done"));
        }
        if (response.status === 401) {
          device.revoked();
          return "stop";
        }
        // Refused for what it is: a bad record, one for a resident this device is not for
        // (403), or an id the server holds another record under (409).
        if ([400, 403, 409, 413, 422].includes(response.status)) {
          // The batch is all or nothing: one record at a time finds the one refused.
          if (batch.length > 1) {
            batchSize = 1;
            return "more";
          }
          return response
            .json()
            .catch(() => null)
            .then((json) => setAside(batch[0], json && json.error))
            .then(() => {
              batchSize = BATCH_SIZE;
              return "more";
            });
        }
        return "wait";
      },
      () => "wait",
    );
  });
}

function sendAll() {
  return sendBatch().then((outcome) => (outcome === "more" ? sendAll() : outcome));
}

function send() {
  if (sending) {
    again = true;
    return;
  }
  sending = true;
  again = false;
  const run = () => sendAll().catch(() => "wait");
  const locked =
    navigator.locks && typeof navigator.locks.request === "function"
      ? navigator.locks.request(SEND_LOCK, run)
      : run();
  Promise.resolve(locked)
    .catch(() => "wait")
    .then((outcome) => {
      sending = false;
      if (again) {
        schedule(0);
      } else if (outcome === "wait") {
        retryLater();
      }
    });
}

// Sends now: after pairing, when the network returns, when the page is looked at again.
function wake() {
  retryMs = FIRST_RETRY_MS;
  schedule(0);
}

// Begins sending, as the token provider `{ token(), revoked() }` says, and sends again
// whenever the network or the page comes back.
function start(tokenProvider) {
  device = tokenProvider;
  window.addEventListener("online", wake);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") {
      wake();
    }
  });
  window.addEventListener("pageshow", wake);
  schedule(0);
}

export const outbox = { start, enqueue, wake, count };
