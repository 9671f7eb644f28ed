// The real host page of the browser build, and the browser's own services the entry
// needs (the session folder kept in the browser's storage, leaving the page).
#pragma once

#include <string>

#include "host_page.hpp"

extern "C" {
void byeorisom_storage_ready();
void byeorisom_page_leave();
}

namespace byeorisom {

class BrowserHostPage : public HostPage {
  public:
    std::optional<CanvasMetrics> canvas_metrics() override;
    bool has_bridge() override;
    bool focus_canvas() override;
    std::optional<std::string> consume_action() override;
    bool set_state(const std::string& json_text) override;
    void level_finished(int level) override;
};

// Mounts the browser-kept session folder; byeorisom_storage_ready() runs once its files
// are loaded (and a record that had not reached the storage is put back).
void mount_session_storage(const std::string& folder, const std::string& session_file);
// Writes the session folder back to the browser's storage.
void save_session_storage(const std::string& session_file);
// byeorisom_page_leave() runs when the player leaves or closes the page.
void watch_page_leave();

}  // namespace byeorisom
