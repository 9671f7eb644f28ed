// Opens one of this browser's record databases (the game's records, the outbox to the
// centre's server): a single object store, "records", whose keys grow with each entry
// added, so reading by key is reading in the order written, and whose entries are found by
// their unique "id". Resolves to the database; rejects when the browser refuses it or
// another tab holds it open in an older layout.
export const RECORD_STORE = "records";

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
      store.createIndex("id", "id", { unique: true });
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
