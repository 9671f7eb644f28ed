// The web folder's own files as the server sends them: only regular files inside the folder
// (no dotfile, no link out of it, never the database), the compressed copy the browser
// build made when the browser takes it, validators with 304, caching rules and ranges.
#pragma once

#include <httplib.h>

#include <ctime>
#include <string>
#include <vector>

namespace byeorisom::server {

// The header every page the server sends carries; the game needs to compile its code.
extern const char* const PAGE_SECURITY_POLICY;

class StaticFiles {
  public:
    // `protected_files`: paths never sent whatever link names them (the database's files).
    StaticFiles(std::string web_dir, std::vector<std::string> protected_files);

    // Answers a GET or HEAD for `req.path`; 404 (status only) when the folder has no such
    // file. `accepted_encodings` is the request's Accept-Encoding, `range` its Range.
    void answer(const httplib::Request& req, httplib::Response& res,
                const std::string& accepted_encodings, const std::string& range) const;

  private:
    std::string root_;  // the folder's real path, without a trailing slash
    std::vector<std::string> protected_files_;
};

// `seconds` as HTTP writes a time ("Sun, 03 Jan 2027 02:10:15 GMT").
std::string http_date(std::time_t seconds);

// The one line saying why `database_url` may not be used with `web_dir` (the SQLite file or
// its folder lies inside the web folder), or empty when it may.
std::string database_inside_web(const std::string& web_dir, const std::string& database_url);

}  // namespace byeorisom::server
