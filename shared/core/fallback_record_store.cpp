// The choice between the page's record store and the game's own, made at every record.
#include "fallback_record_store.hpp"

#include <cassert>
#include <utility>

namespace byeorisom {

FallbackRecordStore::FallbackRecordStore(Parts parts) : parts_(std::move(parts)) {
    assert(parts_.page && parts_.own && "both stores are needed");
    assert(parts_.page_offers_store && "the page must be asked whether it offers a store");
}

bool FallbackRecordStore::append(const std::string& file_name, const std::string& header,
                                 const std::string& record, const std::string& id) {
    // The page is asked first, so its store is not called while it offers none. A false from it
    // falls through to the game's own store.
    if (parts_.page_offers_store() && parts_.page->append(file_name, header, record, id)) {
        return true;
    }
    return _own().append(file_name, header, record, id);
}

void FallbackRecordStore::keep_open(const std::string& file_name, const std::string& header,
                                    const std::string& record, const std::string& id) {
    // keep_open() returns nothing, so unlike append() it cannot fall back when the page refuses.
    if (parts_.page_offers_store()) {
        parts_.page->keep_open(file_name, header, record, id);
    } else {
        _own().keep_open(file_name, header, record, id);
    }
}

void FallbackRecordStore::drop_open(const std::string& id) {
    if (parts_.page_offers_store()) {
        parts_.page->drop_open(id);
    }
    // Tests the flag instead of calling _own(), which would announce the own store merely for
    // dropping a copy it never received.
    if (own_used_) {
        parts_.own->drop_open(id);
    }
}

RecordStore& FallbackRecordStore::_own() {
    if (!own_used_) {
        // Set before the callback, so a record made from inside it does not announce again.
        own_used_ = true;
        if (parts_.say_own_store) {
            parts_.say_own_store();
        }
    }
    return *parts_.own;
}

}  // namespace byeorisom
