// Which store gets each record: the page's while it offers one and takes the record, the
// game's own otherwise, with the console line said once; an open copy dropped wherever it
// may have gone.
#include "fallback_record_store.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace byeorisom {
namespace {

// Writes every call into the log it shares with the other store, prefixed with its name.
struct LoggingStore : RecordStore {
    std::string name;
    std::vector<std::string>* log;
    bool accept = true;
    LoggingStore(std::string store_name, std::vector<std::string>* shared_log)
        : name(std::move(store_name)), log(shared_log) {}
    bool append(const std::string& file_name, const std::string&, const std::string&,
                const std::string& id) override {
        log->push_back(name + " append " + file_name + " " + id);
        return accept;
    }
    void keep_open(const std::string&, const std::string&, const std::string&,
                   const std::string& id) override {
        log->push_back(name + " keep " + id);
    }
    void drop_open(const std::string& id) override { log->push_back(name + " drop " + id); }
};

// One session as the logger hands it over: its open copy, an answer, its record.
void play_session(RecordStore& store, const std::string& id) {
    store.keep_open("s.csv", "h", "r", id + "-s");
    store.append("a.csv", "h", "r", id + "-a1");
    store.append("s.csv", "h", "r", id + "-s");
    store.drop_open(id + "-s");
}

TEST(FallbackRecordStore, EachRecordGoesWhereItIsKeptAndTheGameSaysOnceWhenItKeepsThem) {
    struct Case {
        const char* name;
        std::vector<bool> page_offers;  // asked in turn; the last answer holds from then on
        bool page_accepts;
        std::vector<std::string> expected;
        int said;
    };
    const std::vector<Case> cases = {
        {"a page with its store",
         {true},
         true,
         {"page keep x-s", "page append a.csv x-a1", "page append s.csv x-s", "page drop x-s"},
         0},
        {"a page with only the bridge",
         {false},
         true,
         {"own keep x-s", "own append a.csv x-a1", "own append s.csv x-s", "own drop x-s"},
         1},
        {"a store that refuses records",
         {true},
         false,
         {"page keep x-s", "page append a.csv x-a1", "own append a.csv x-a1",
          "page append s.csv x-s", "own append s.csv x-s", "page drop x-s", "own drop x-s"},
         1},
        {"a store the page adds late",
         {false, true},
         true,
         {"own keep x-s", "page append a.csv x-a1", "page append s.csv x-s", "page drop x-s",
          "own drop x-s"},
         1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        auto page = std::make_shared<LoggingStore>("page", &log);
        page->accept = c.page_accepts;
        std::size_t asked = 0;
        int said = 0;
        FallbackRecordStore store({page, std::make_shared<LoggingStore>("own", &log),
                                   [&] {
                                       const bool offers = c.page_offers.at(
                                           std::min(asked, c.page_offers.size() - 1));
                                       ++asked;
                                       return offers;
                                   },
                                   [&] { ++said; }});
        play_session(store, "x");
        EXPECT_EQ(log, c.expected) << c.name;
        play_session(store, "y");
        EXPECT_EQ(said, c.said) << c.name << ": the console line, once a run at most";
    }
}

}  // namespace
}  // namespace byeorisom
