// Records go to the host page's record store while the page offers one, and otherwise to
// the game's own store in the browser, so a page that offers only the game's bridge still
// keeps every record. Knows nothing of the browser: both stores are handed in.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shared_session_logger.hpp"

namespace byeorisom {

class FallbackRecordStore final : public RecordStore {
  public:
    struct Parts {
        std::shared_ptr<RecordStore> page;        // the page's own store, when it offers one
        std::shared_ptr<RecordStore> own;         // the game's own store in the browser
        std::function<bool()> page_offers_store;  // asked at every call: a page may add it late
        std::function<void()> say_own_store;      // said once, when the game first keeps one
    };

    explicit FallbackRecordStore(Parts parts);

    // The page's store first; a page without one, or one that refuses the record, leaves
    // it to the game's own store.
    bool append(const std::string& file_name, const std::string& header, const std::string& record,
                const std::string& id) override;
    void keep_open(const std::string& file_name, const std::string& header,
                   const std::string& record, const std::string& id) override;
    // Dropped wherever the open copy may have gone.
    void drop_open(const std::string& id) override;

  private:
    RecordStore& _own();

    Parts parts_;
    bool own_used_ = false;
};

}  // namespace byeorisom
