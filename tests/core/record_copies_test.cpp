// The replace rule of two records of one id, case by case, and the page's table of it.
#include "record_copies.hpp"

#include <gtest/gtest.h>

namespace byeorisom {
namespace {

TEST(RecordCopies, ARecoveredCopyGivesWayToTheSessionsOwnRecordOrALaterCopyOnly) {
    const RecordCopy own{false, 0, 0};
    const RecordCopy copy{true, 1000, 2};
    struct Case {
        const char* what;
        RecordCopy incoming;
        RecordCopy held;
        bool replaces;
    };
    const Case cases[] = {
        {"own over a copy, however old", own, copy, true},
        {"own over own", own, own, false},
        {"a copy over own", copy, own, false},
        {"a later copy", {true, 1001, 0}, copy, true},
        {"a copy of the same moment, written after", {true, 1000, 3}, copy, true},
        {"the same copy again", copy, copy, false},
        {"an earlier copy", {true, 999, 9}, copy, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replaces(c.incoming, c.held), c.replaces) << c.what;
    }
}

TEST(RecordCopies, ThePagesTableSaysWhatTheRuleSays) {
    const ReplaceTable table = replace_table();
    for (int held = 0; held < 2; ++held) {
        for (int incoming = 0; incoming < 2; ++incoming) {
            for (int order = 0; order < 3; ++order) {
                const bool expected =
                    replaces({incoming == 1, 500 + order, 7}, {held == 1, 501, 7});
                EXPECT_EQ(table[held][incoming][order], expected)
                    << "held " << held << " incoming " << incoming << " order " << order;
            }
        }
    }
}

}  // namespace
}  // namespace byeorisom
