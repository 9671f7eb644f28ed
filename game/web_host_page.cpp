// Every line of the game that touches the web page's window object. Each call is guarded
// in JavaScript: a missing object, a missing method, a throwing getter or call all come
// back as "absent", and the game runs on.
#include "web_host_page.hpp"

#include <emscripten.h>

#include <cstdlib>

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

// A malloc'd UTF-8 copy of the next action word's text, or 0 for none.
EM_JS(char*, js_consume_action, (), {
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
    var size = lengthBytesUTF8(text) + 1;
    var pointer = _malloc(size);
    if (!pointer)
        return 0;
    stringToUTF8(text, pointer, size);
    return pointer;
});

EM_JS(int, js_set_state, (const char* text), {
    try {
        window.__nobraGameUi.setState(UTF8ToString(text));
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

// A copy of the session file kept in localStorage bridges the moment between writing a
// record and the browser's storage taking it: a page closed in that moment would
// otherwise lose the record. The copy is laid back on the next visit.
EM_JS(void, js_mount_storage, (const char* folder, const char* file), {
    var path = UTF8ToString(folder);
    var filePath = UTF8ToString(file);
    var ready = function() {
        _byeorisom_storage_ready();
    };
    var restoreCopy = function() {
        var copy = null;
        try {
            copy = window.localStorage.getItem("byeorisom-session-file");
        } catch (e) {
            return;
        }
        if (!copy)
            return;
        var current = "";
        try {
            current = FS.readFile(filePath, {encoding : "utf8"});
        } catch (e) {
        }
        if (copy.length > current.length && copy.substring(0, current.length) === current) {
            try {
                FS.mkdirTree(filePath.substring(0, filePath.lastIndexOf("/")));
                FS.writeFile(filePath, copy);
                FS.syncfs(false, function(error){});
            } catch (e) {
                return;
            }
        }
        try {
            window.localStorage.removeItem("byeorisom-session-file");
        } catch (e) {
        }
    };
    try {
        FS.mkdir(path);
        FS.mount(IDBFS, {}, path);
        FS.syncfs(
            true, function(error) {
                restoreCopy();
                ready();
            });
    } catch (e) {
        // Without the browser's storage the records still go to memory for this visit.
        ready();
    }
});

EM_JS(void, js_save_storage, (const char* file), {
    var filePath = UTF8ToString(file);
    try {
        window.localStorage.setItem("byeorisom-session-file",
                                    FS.readFile(filePath, {encoding : "utf8"}));
    } catch (e) {
    }
    try {
        FS.syncfs(
            false, function(error) {
                if (error)
                    return;
                try {
                    window.localStorage.removeItem("byeorisom-session-file");
                } catch (e) {
                }
            });
    } catch (e) {
    }
});

EM_JS(void, js_on_page_leave, (), {
    try {
        window.addEventListener(
            "pagehide", function() { _byeorisom_page_leave(); });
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

bool BrowserHostPage::has_bridge() {
    return js_has_bridge() != 0;
}

bool BrowserHostPage::focus_canvas() {
    return js_focus_canvas() != 0;
}

std::optional<std::string> BrowserHostPage::consume_action() {
    char* text = js_consume_action();
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string word(text);
    std::free(text);
    return word;
}

bool BrowserHostPage::set_state(const std::string& json_text) {
    return js_set_state(json_text.c_str()) != 0;
}

void BrowserHostPage::level_finished(int level) {
    js_level_finished(level);
}

void mount_session_storage(const std::string& folder, const std::string& session_file) {
    js_mount_storage(folder.c_str(), session_file.c_str());
}

void save_session_storage(const std::string& session_file) {
    js_save_storage(session_file.c_str());
}

void watch_page_leave() {
    js_on_page_leave();
}

}  // namespace byeorisom
