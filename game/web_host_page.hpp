// The real host page of the browser build, and the browser's own services the entry
// needs (the record files kept in the browser's storage, leaving and coming back to the page).
#pragma once

#include <memory>
#include <string>

#include "host_page.hpp"
#include "shared_session_logger.hpp"

extern "C" {
void byeorisom_page_leave();
void byeorisom_page_show();
}

namespace byeorisom {

class BrowserHostPage : public HostPage {
  public:
    std::optional<CanvasMetrics> canvas_metrics() override;
    bool has_bridge() override;
    bool focus_canvas() override;
    std::optional<std::string> consume_action() override;
    std::optional<std::string> consume_setting() override;
    bool set_state(const std::string& json_text, const std::string& frame_json) override;
    void level_finished(int level) override;
    std::optional<std::string> medicines_json() override;
};

// The page's record store (window.ByeorisomRecords of web/records/records.js): one call per
// record, which journals it at once and adds it to IndexedDB in the background.
class BrowserRecordStore : public RecordStore {
  public:
    bool append(const std::string& file_name, const std::string& header, const std::string& record,
                const std::string& id) override;
    void keep_open(const std::string& file_name, const std::string& header,
                   const std::string& record, const std::string& id) override;
    void drop_open(const std::string& id) override;
};

// The game's own record store in this browser, for a page that offers none: the same
// IndexedDB entries and localStorage journal as web/records/records.js, so the full page reads
// them on its next load.
class GameRecordStore : public RecordStore {
  public:
    bool append(const std::string& file_name, const std::string& header, const std::string& record,
                const std::string& id) override;
    void keep_open(const std::string& file_name, const std::string& header,
                   const std::string& record, const std::string& id) override;
    void drop_open(const std::string& id) override;

  private:
    // Orders this page's records written within one millisecond.
    double written_ = 0;
    // Names this page as the owner of its open session's copy.
    std::string page_id_ = "game-" + random_record_id();
    bool holds_lock_ = false;
};

// The page's record store while it offers one, else the game's own (said once on the
// console).
std::shared_ptr<RecordStore> browser_record_store();

// byeorisom_page_leave() runs when the player leaves or closes the page, and
// byeorisom_page_show() when the browser brings back a page it had kept as it was.
void watch_page_leave();

}  // namespace byeorisom
