// The names under which the browser keeps the game's records: the IndexedDB database and
// its object store, and the localStorage keys of the journal, the open copies and the tabs.
// The page's store (web/records/records.js) and the game's own store for a page without one write
// the same layout, so either reads what the other kept.
#pragma once

#include <string_view>

namespace byeorisom {

struct PageRecordStoreNames {
    std::string_view database;      // the IndexedDB database of kept records
    std::string_view object_store;  // its one object store
    std::string_view id_index;      // the unique index of the records' ids
    std::string_view journal_key;   // + id: a record waiting until the database holds it
    std::string_view open_key;      // + id: the open session's copy
    std::string_view alive_key;     // + tab: when that tab last wrote
    std::string_view tab_lock;      // + tab: the Web Lock a living tab holds
};

// Each name is a whole string literal, so data() is the NUL-ended text JavaScript is given.
inline constexpr PageRecordStoreNames PAGE_RECORD_STORE{
    "byeorisom-records", "records",       "id", "byeorisom-record:", "byeorisom-open:",
    "byeorisom-alive:",  "byeorisom-tab:"};

}  // namespace byeorisom
