// Opens one of this browser's record databases (the game's records, the outbox to the
// centre's server): a single object store, "records", whose keys grow with each entry
// added, so reading by key is reading in the order written, and whose entries are found by
// their unique "id". Resolves to the database; rejects when the browser refuses it or
// another tab holds it open in an older layout. Both keep one record per id by the same
// rule (`replaces`).
import { FACTS } from "../shared/facts.js";

export const RECORD_STORE = FACTS.recordStore.objectStore;
// The unique index of the entries' ids.
export const ID_INDEX = FACTS.recordStore.idIndex;

export function openRecordDatabase(name) {
  return new Promise((resolve, reject) => {
    let request;
    try {
      request = window.indexedDB.open(name, 1);
    } catch (error) {
      reject(error);
      return;
    }
    request.onupgradeneeded = () => {
      const store = request.result.createObjectStore(RECORD_STORE, { autoIncrement: true });
      store.createIndex(ID_INDEX, "id", { unique: true });
    };
    request.onsuccess = () => {
      const database = request.result;
      // A newer layout in another tab waits for no one here.
      database.onversionchange = () => database.close();
      resolve(database);
    };
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error("blocked"));
  });
}

// A session record written from an open copy (its page gone, or its journal refused)
// stands in for the session's own record: that one replaces it whenever it comes, and a
// later copy replaces an earlier one. Anything else with the same id is the same record.
// The rule is the game's own (FACTS.recordReplaces), which the records server keeps too.
export function replaces(incoming, held) {
  const at = Number(incoming.at) - Number(held.at);
  const seq = Number(incoming.seq) - Number(held.seq);
  // Earlier (0), the same moment (1) or later (2); a copy without times is the same moment.
  const order = at > 0 ? 2 : at < 0 ? 0 : at === 0 && seq > 0 ? 2 : at === 0 && seq < 0 ? 0 : 1;
  return FACTS.recordReplaces[held.recovered === true ? 1 : 0][incoming.recovered === true ? 1 : 0][
    order
  ];
}
