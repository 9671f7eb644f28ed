// The record line as the unit the server keeps: which of the two files it belongs to,
// whether it is a valid line of that file (with the reason when not), the play time it
// sorts by, and the headers that open each file as the desktop game writes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace byeorisom::server {

enum class RecordFile { sessions = 0, answers = 1 };

// The file a record names, by its file name; nothing for any other name.
std::optional<RecordFile> record_file_named(std::string_view name);

// The record's id as the page makes it: `<32 hex>-s` for a session, `<32 hex>-a<N>` for
// an answer. True when `id` has the form that belongs to `file`.
bool is_record_id(std::string_view id, RecordFile file);

struct LineCheck {
    std::string problem;     // Korean, empty when the line is valid
    std::string started_at;  // the session's start time, which orders the records
    int finished_level = 0;  // an answer to its level's last question: that level
};

// Checks `text` (one line with its CR LF) as a line of `file`: the field count, the game
// key and status of a session, times, levels, 0/1 and whole non-negative numbers.
LineCheck check_record_line(RecordFile file, std::string_view text);

// The bytes that open each file before its first record (the answer file's BOM included).
std::string file_header(RecordFile file);

}  // namespace byeorisom::server
