// A consistent copy of a live SQLite database through SQLite's online backup, written
// beside its target and renamed into place, readable by its owner only. PostgreSQL has
// its own tools (pg_dump), named in the README.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace byeorisom::server {

// Copies the SQLite database at `path` into `target` (replaced whole when it exists) and
// returns how many records the copy holds. Throws DatabaseError with a plain line.
std::int64_t backup_sqlite(const std::string& path, const std::filesystem::path& target);

}  // namespace byeorisom::server
