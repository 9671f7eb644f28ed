// Every line of the game that touches the web page's window object. Each call is guarded
// in JavaScript: a missing object, a missing method, a throwing getter or call all come
// back as "absent", and the game runs on.
#include "web_host_page.hpp"

#include <emscripten.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <utility>

#include "fallback_record_store.hpp"
#include "record_copies.hpp"
#include "web_facts.hpp"

namespace byeorisom {

namespace {

// The page's JavaScript: the formatter would split its "===" into "== =".
// clang-format off
// Fills eight numbers and returns a bit mask of those present and finite; -1 when the
// metrics object is missing.
EM_JS(int, js_canvas_metrics, (double* out), {
    var metrics;
    try {
        metrics = window.__nobraCanvasMetrics;
    } catch (e) {
        return -1;
    }
    if (metrics === undefined || metrics === null)
        return -1;
    var names = [
        "left", "top", "width", "height", "clientX", "clientY", "viewportWidth", "viewportHeight"
    ];
    var mask = 0;
    for (var i = 0; i < names.length; i++) {
        var value;
        try {
            value = metrics[names[i]];
        } catch (e) {
            continue;
        }
        if (typeof value === "number" && isFinite(value)) {
            HEAPF64[(out >> 3) + i] = value;
            mask |= 1 << i;
        }
    }
    return mask;
});

EM_JS(int, js_has_bridge, (), {
    try {
        var ui = window.__nobraGameUi;
        return ui !== undefined && ui !== null ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, js_focus_canvas, (), {
    try {
        window.__nobraGameUi.focusCanvas();
        return 1;
    } catch (e) {
        return 0;
    }
});

// A malloc'd UTF-8 copy of the next action word's text, or 0 for none; its length in
// bytes goes to `length`, so a word holding a NUL is taken whole (and matches no action).
EM_JS(char*, js_consume_action, (int* length), {
    var result;
    try {
        result = window.__nobraGameUi.consumeAction();
    } catch (e) {
        return 0;
    }
    if (result === null || result === undefined || result === "" || result === false)
        return 0;
    var text;
    try {
        text = String(result);
    } catch (e) {
        return 0;
    }
    var size = lengthBytesUTF8(text);
    var pointer = _malloc(size + 1);
    if (!pointer)
        return 0;
    stringToUTF8(text, pointer, size + 1);
    HEAP32[length >> 2] = size;
    return pointer;
});

// The next setting word the same way, from the bridge's own queue for them (a page
// without one has none).
EM_JS(char*, js_consume_setting, (int* length), {
    var result;
    try {
        var ui = window.__nobraGameUi;
        result = typeof ui.consumeSetting === "function" ? ui.consumeSetting() : null;
    } catch (e) {
        return 0;
    }
    if (typeof result !== "string" || result === "")
        return 0;
    var size = lengthBytesUTF8(result);
    var pointer = _malloc(size + 1);
    if (!pointer)
        return 0;
    stringToUTF8(result, pointer, size + 1);
    HEAP32[length >> 2] = size;
    return pointer;
});

// The page's medicine list for the next game as JSON text ("null" for none), or 0 when the
// page keeps no list or its list cannot be read; the game checks the list again itself.
EM_JS(char*, js_medicines_json, (int* length), {
    var text;
    try {
        var keeper = window.ByeorisomMedicines;
        if (!keeper || typeof keeper.current !== "function")
            return 0;
        text = JSON.stringify(keeper.current());
    } catch (e) {
        return 0;
    }
    if (typeof text !== "string")
        return 0;
    var size = lengthBytesUTF8(text);
    var pointer = _malloc(size + 1);
    if (!pointer)
        return 0;
    stringToUTF8(text, pointer, size + 1);
    HEAP32[length >> 2] = size;
    return pointer;
});

// The state text as the page has always had it, and the typed frame beside it as an object
// (screen, toastKind, dialogKind, question, questionCount, level, levelCount, chosenOption).
EM_JS(int, js_set_state, (const char* text, const char* frame), {
    var typed = null;
    try {
        typed = JSON.parse(UTF8ToString(frame));
    } catch (e) {
    }
    try {
        window.__nobraGameUi.setState(UTF8ToString(text), typed);
        return 1;
    } catch (e) {
        return 0;
    }
});

// A page without the method, or one whose method fails, is ignored.
EM_JS(void, js_level_finished, (int level), {
    try {
        var ui = window.__nobraGameUi;
        if (ui && typeof ui.levelFinished === "function")
            ui.levelFinished(level);
    } catch (e) {
    }
});

// 1 once the page's record store has the record (journalled at once; IndexedDB follows).
// `mark`: the header opens with a byte-order mark, which the browser's decoding drops.
EM_JS(int, js_records_append, (const char* file, const char* header, int mark,
                               const char* record, const char* id), {
    try {
        var headerText = UTF8ToString(header);
        if (mark && headerText.charCodeAt(0) !== 0xFEFF)
            headerText = "\ufeff" + headerText;
        window.ByeorisomRecords
            .append(UTF8ToString(file), headerText, UTF8ToString(record), UTF8ToString(id))
            .catch(function(e){});
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, js_records_keep_open, (const char* file, const char* header, const char* record,
                                   const char* id), {
    try {
        window.ByeorisomRecords.keepOpen(UTF8ToString(file), UTF8ToString(header),
                                         UTF8ToString(record), UTF8ToString(id));
    } catch (e) {
    }
});

EM_JS(void, js_records_drop_open, (const char* id), {
    try {
        window.ByeorisomRecords.dropOpen(UTF8ToString(id));
    } catch (e) {
    }
});

EM_JS(int, js_page_offers_records, (), {
    try {
        var records = window.ByeorisomRecords;
        return records && typeof records.append === "function" ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

// The game's own store, for a page without one: records.js's layout exactly (its database,
// its entries, its journal keys), so the full page reads these records on its next load.
// The record is journalled at once and stays there until IndexedDB has it; one already
// kept under its id gives way to it as the replace rule says for the session's own record
// (`over_own`, `over_recovered`: whether it replaces one of each kind).
// `names`: the store's names as a JSON object (store_names_json below).
EM_JS(int, js_own_append, (const char* file, const char* header, int mark, const char* record,
                           const char* id, double seq, int over_own, int over_recovered,
                           const char* names), {
    var entry;
    var store_names;
    try {
        store_names = JSON.parse(UTF8ToString(names));
        var headerText = UTF8ToString(header);
        if (mark && headerText.charCodeAt(0) !== 0xFEFF)
            headerText = "\ufeff" + headerText;
        entry = {
            id: UTF8ToString(id),
            file: UTF8ToString(file),
            header: headerText,
            text: UTF8ToString(record),
            at: Date.now(),
            seq: seq
        };
    } catch (e) {
        return 0;
    }
    var key = store_names.journalKey + entry.id;
    var raw = null;
    try {
        raw = JSON.stringify(entry);
        window.localStorage.setItem(key, raw);
    } catch (e) {
        raw = null;
    }
    var request;
    try {
        request = window.indexedDB.open(store_names.database, 1);
    } catch (e) {
        return raw === null ? 0 : 1;
    }
    request.onupgradeneeded = function() {
        var made = request.result.createObjectStore(store_names.objectStore, {autoIncrement: true});
        made.createIndex(store_names.idIndex, "id", {unique: true});
    };
    request.onsuccess = function() {
        var database = request.result;
        try {
            var transaction = database.transaction(store_names.objectStore, "readwrite");
            var store = transaction.objectStore(store_names.objectStore);
            var lookup = store.index(store_names.idIndex).openCursor(IDBKeyRange.only(entry.id));
            lookup.onsuccess = function() {
                var cursor = lookup.result;
                if (cursor && !(cursor.value.recovered === true ? over_recovered : over_own))
                    return;
                if (cursor)
                    cursor.delete();
                store.add({id: entry.id, file: entry.file, header: entry.header, text: entry.text});
            };
            transaction.oncomplete = function() {
                database.close();
                try {
                    if (raw !== null && window.localStorage.getItem(key) === raw)
                        window.localStorage.removeItem(key);
                } catch (e) {
                }
            };
            transaction.onabort = function() { database.close(); };
        } catch (e) {
            database.close();
        }
    };
    request.onerror = function() {};
    return 1;
});

// The open session's copy, for records.js to recover if this page dies with it: the page
// says it lives by a Web Lock where there are locks, else by the time it last wrote.
EM_JS(void, js_own_keep_open, (const char* file, const char* header, const char* record,
                               const char* id, const char* page, double seq, int lock,
                               const char* names), {
    try {
        var store_names = JSON.parse(UTF8ToString(names));
        var owner = UTF8ToString(page);
        var entry = {
            id: UTF8ToString(id),
            file: UTF8ToString(file),
            header: UTF8ToString(header),
            text: UTF8ToString(record),
            tab: owner,
            at: Date.now(),
            seq: seq
        };
        if (lock && navigator.locks)
            navigator.locks
                .request(store_names.tabLock + owner, function() { return new Promise(function() {}); })
                .catch(function(e) {});
        window.localStorage.setItem(store_names.openKey + entry.id, JSON.stringify(entry));
        window.localStorage.setItem(store_names.aliveKey + owner, String(entry.at));
    } catch (e) {
    }
});

EM_JS(void, js_own_drop_open, (const char* id, const char* page, const char* names), {
    try {
        var store_names = JSON.parse(UTF8ToString(names));
        window.localStorage.removeItem(store_names.openKey + UTF8ToString(id));
        window.localStorage.removeItem(store_names.aliveKey + UTF8ToString(page));
    } catch (e) {
    }
});

EM_JS(void, js_on_page_leave, (), {
    try {
        window.addEventListener(
            "pagehide", function() { _byeorisom_page_leave(); });
        window.addEventListener(
            "pageshow", function(event) {
                if (event.persisted)
                    _byeorisom_page_show();
            });
    } catch (e) {
    }
});
// clang-format on

}  // namespace

std::optional<CanvasMetrics> BrowserHostPage::canvas_metrics() {
    double values[8] = {};
    const int mask = js_canvas_metrics(values);
    if (mask < 0) {
        return std::nullopt;
    }
    auto field = [&](int i) -> std::optional<double> {
        return (mask & (1 << i)) != 0 ? std::optional<double>(values[i]) : std::nullopt;
    };
    return CanvasMetrics{field(0), field(1), field(2), field(3),
                         field(4), field(5), field(6), field(7)};
}

namespace {

// The names the game's own store keeps records under, as the JavaScript above reads them:
// the page's store reads the same table (web/shared/facts.js's recordStore).
const std::string& store_names_json() {
    static const std::string text = record_store_json();
    return text;
}

// A text the page handed over in memory it took with malloc (the js_ functions above give
// its length in bytes, so a NUL inside is kept), or none when the page gave none.
std::optional<std::string> take_page_text(char* (*ask_page)(int* length)) {
    int length = 0;
    const std::unique_ptr<char, decltype(&std::free)> text(ask_page(&length), &std::free);
    if (!text) {
        return std::nullopt;
    }
    return std::string(text.get(), static_cast<std::size_t>(length));
}

}  // namespace

bool BrowserHostPage::has_bridge() {
    return js_has_bridge() != 0;
}

bool BrowserHostPage::focus_canvas() {
    return js_focus_canvas() != 0;
}

std::optional<std::string> BrowserHostPage::consume_action() {
    return take_page_text(js_consume_action);
}

std::optional<std::string> BrowserHostPage::consume_setting() {
    return take_page_text(js_consume_setting);
}

bool BrowserHostPage::set_state(const std::string& json_text, const std::string& frame_json) {
    return js_set_state(json_text.c_str(), frame_json.c_str()) != 0;
}

void BrowserHostPage::level_finished(int level) {
    js_level_finished(level);
}

std::optional<std::string> BrowserHostPage::medicines_json() {
    return take_page_text(js_medicines_json);
}

bool BrowserRecordStore::append(const std::string& file_name, const std::string& header,
                                const std::string& record, const std::string& id) {
    const bool mark = header.rfind("\xEF\xBB\xBF", 0) == 0;
    return js_records_append(file_name.c_str(), header.c_str(), mark ? 1 : 0, record.c_str(),
                             id.c_str()) != 0;
}

void BrowserRecordStore::keep_open(const std::string& file_name, const std::string& header,
                                   const std::string& record, const std::string& id) {
    js_records_keep_open(file_name.c_str(), header.c_str(), record.c_str(), id.c_str());
}

void BrowserRecordStore::drop_open(const std::string& id) {
    js_records_drop_open(id.c_str());
}

bool GameRecordStore::append(const std::string& file_name, const std::string& header,
                             const std::string& record, const std::string& id) {
    const bool mark = header.rfind("\xEF\xBB\xBF", 0) == 0;
    // The game's own records are the sessions' own, never recovered copies.
    const RecordCopy own{false, 0, 0};
    return js_own_append(file_name.c_str(), header.c_str(), mark ? 1 : 0, record.c_str(),
                         id.c_str(), written_++, replaces(own, own) ? 1 : 0,
                         replaces(own, {true, 0, 0}) ? 1 : 0, store_names_json().c_str()) != 0;
}

void GameRecordStore::keep_open(const std::string& file_name, const std::string& header,
                                const std::string& record, const std::string& id) {
    js_own_keep_open(file_name.c_str(), header.c_str(), record.c_str(), id.c_str(),
                     page_id_.c_str(), written_++, holds_lock_ ? 0 : 1, store_names_json().c_str());
    holds_lock_ = true;
}

void GameRecordStore::drop_open(const std::string& id) {
    js_own_drop_open(id.c_str(), page_id_.c_str(), store_names_json().c_str());
}

std::shared_ptr<RecordStore> browser_record_store() {
    FallbackRecordStore::Parts parts;
    parts.page = std::make_shared<BrowserRecordStore>();
    parts.own = std::make_shared<GameRecordStore>();
    parts.page_offers_store = [] { return js_page_offers_records() != 0; };
    parts.say_own_store = [] {
        std::cout << "이 페이지에 게임 기록 저장소(window.ByeorisomRecords)가 없어 기록을 이 "
                     "브라우저에 직접 저장합니다."
                  << std::endl;
    };
    return std::make_shared<FallbackRecordStore>(std::move(parts));
}

void watch_page_leave() {
    js_on_page_leave();
}

}  // namespace byeorisom
