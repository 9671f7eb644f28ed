// The replace rule of records of one id, and the same rule laid out as the page's table.
#include "record_copies.hpp"

#include <tuple>

namespace byeorisom {

bool replaces(const RecordCopy& incoming, const RecordCopy& held) {
    if (!held.recovered) {
        return false;
    }
    if (!incoming.recovered) {
        return true;
    }
    return std::tie(incoming.at, incoming.seq) > std::tie(held.at, held.seq);
}

ReplaceTable replace_table() {
    ReplaceTable table{};
    constexpr std::int64_t HELD_AT = 10;
    for (int held = 0; held < 2; ++held) {
        for (int incoming = 0; incoming < 2; ++incoming) {
            for (int order = 0; order < 3; ++order) {
                table[held][incoming][order] =
                    replaces({incoming == 1, HELD_AT - 1 + order, 0}, {held == 1, HELD_AT, 0});
            }
        }
    }
    return table;
}

}  // namespace byeorisom
