// The one rule by which every store of records (the page's, the game's own in the browser,
// the outbox and the records server) keeps one record per id when a session's record
// comes twice: the session's own record, or a copy written from its open state for a page
// that was gone. web/shared/facts.js carries the rule as a table made from this function.
#pragma once

#include <array>
#include <cstdint>

namespace byeorisom {

// How a record was written: by the session itself, or recovered from its open copy, with
// when (`at`, milliseconds) and in what order (`seq`) that copy was made.
struct RecordCopy {
    bool recovered = false;
    std::int64_t at = 0;
    std::int64_t seq = 0;
};

// True when `incoming` takes the place of `held`, of the same id: a recovered copy gives
// way to the session's own record whenever that comes, and to a later copy. Anything else
// with the same id is the same record, kept as it first came.
bool replaces(const RecordCopy& incoming, const RecordCopy& held);

// The rule for the page, which compares its copies' times itself: indexed by whether the
// held record is recovered, whether the incoming one is, and whether the incoming one was
// written earlier (0), at the same moment (1) or later (2) than the held one.
using ReplaceTable = std::array<std::array<std::array<bool, 3>, 2>, 2>;
ReplaceTable replace_table();

}  // namespace byeorisom
