// Sends the web folder's files. Each path is checked before anything is opened: no part
// begins with a dot, the real path (links followed) stays inside the folder, the file is a
// regular file and not one of the database's. The browser build leaves a .br and a .gz
// beside each text file; the one the browser takes is sent as it is, so nothing is
// compressed per request. A range asks for the file itself.
#include "static_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

namespace byeorisom::server {

// default-src 'none' refuses each kind of load not listed after it. form-action, base-uri and
// frame-ancestors do not fall back to default-src, so they have to be named themselves.
const char* const PAGE_SECURITY_POLICY =
    "default-src 'none'; script-src 'self' blob: 'wasm-unsafe-eval'; style-src 'self'; "
    "img-src 'self'; font-src 'self'; connect-src 'self'; manifest-src 'self'; "
    "worker-src 'self'; form-action 'none'; base-uri 'none'; frame-ancestors 'none'";

namespace {

// compressible decides both whether answer looks for a .br or .gz copy and whether it sends Vary.
struct FileKind {
    const char* type;
    bool compressible;
};

// Also the list of what may be sent: answer gives 404 for an extension that is not a key here. The
// match is case-sensitive, and .br and .gz are absent, so a compressed copy cannot be asked for by
// its own name.
const std::map<std::string, FileKind>& file_kinds() {
    static const std::map<std::string, FileKind> kinds = {
        {".html", {"text/html; charset=utf-8", true}},
        {".js", {"text/javascript; charset=utf-8", true}},
        {".mjs", {"text/javascript; charset=utf-8", true}},
        {".css", {"text/css; charset=utf-8", true}},
        {".svg", {"image/svg+xml", true}},
        {".json", {"application/json; charset=utf-8", true}},
        {".webmanifest", {"application/manifest+json", true}},
        {".wasm", {"application/wasm", true}},
        {".txt", {"text/plain; charset=utf-8", true}},
        {".csv", {"text/csv; charset=utf-8", true}},
        {".otf", {"font/otf", true}},
        {".ttf", {"font/ttf", true}},
        {".woff2", {"font/woff2", false}},
        {".png", {"image/png", false}},
        {".jpg", {"image/jpeg", false}},
        {".ico", {"image/x-icon", false}},
    };
    return kinds;
}

// The addresses the pages are known by.
const std::map<std::string, std::string>& page_aliases() {
    static const std::map<std::string, std::string> aliases = {
        {"/", "/index.html"},
        {"/dashboard", "/dashboard.html"},
    };
    return aliases;
}

// Owns one descriptor. Copying is forbidden because two owners would close the same number twice,
// the second time perhaps after it had been given to another file.
struct FdCloser {
    explicit FdCloser(int descriptor) : fd(descriptor) {}
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    int fd;
    ~FdCloser() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Returns an empty string when the path does not exist or cannot be resolved. realpath allocates
// its result with malloc, hence free as the deleter.
std::string real_path(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// Both paths must already be real ones. The slash test keeps out a sibling with the same
// beginning: for root /srv/web, /srv/website/a.js is refused because an s follows the root. The
// root itself does not count as inside, and the size test comes first so that the index is valid.
bool inside(const std::string& root, const std::string& path) {
    return path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
}

// Takes just the one date form that http_date writes, with nothing after it. timegm reads the
// fields as UTC, where mktime would apply the server's time zone. Without a value, answer treats
// the file as changed.
std::optional<std::time_t> parse_http_date(const std::string& text) {
    std::tm utc{};
    const char* end = ::strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
    if (!end || *end != '\0') {
        return std::nullopt;
    }
    return ::timegm(&utc);
}

// True when `accepted` (an Accept-Encoding value) takes `coding` with a weight above 0.
bool takes(const std::string& accepted, std::string_view coding) {
    std::size_t at = 0;
    // An item ends at a comma or at the end of the text; at then moves past the end, which stops
    // the loop after the last item.
    while (at <= accepted.size()) {
        std::size_t end = accepted.find(',', at);
        if (end == std::string::npos) {
            end = accepted.size();
        }
        std::string item = accepted.substr(at, end - at);
        at = end + 1;
        std::string name;
        std::string rest;
        const std::size_t semicolon = item.find(';');
        name = item.substr(0, semicolon);
        rest = semicolon == std::string::npos ? "" : item.substr(semicolon + 1);
        const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
        name.erase(std::remove_if(name.begin(), name.end(), blank), name.end());
        rest.erase(std::remove_if(rest.begin(), rest.end(), blank), rest.end());
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The first item with the wanted name decides: for "br;q=0, gzip", br is refused and gzip
        // taken. A * is not expanded, so it selects no copy.
        if (name != coding) {
            continue;
        }
        if (rest.starts_with("q=")) {
            // strtod returns 0 when it finds no number, so an unreadable weight counts as a
            // refusal.
            return std::strtod(rest.c_str() + 2, nullptr) > 0.0;
        }
        return true;
    }
    return false;
}

// The If-None-Match list holds `tag` (or is `*`).
bool matches_tag(const std::string& list, const std::string& tag) {
    const std::size_t first = list.find_first_not_of(" \t");
    if (first != std::string::npos && list[first] == '*' && list.find_last_not_of(" \t") == first) {
        return true;
    }
    // A weak form of the same tag (W/"…") names the same bytes here too.
    return list.find(tag) != std::string::npos;
}

// Strict, so a copy with exactly the same time as its file is still used.
bool older(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

struct ByteRange {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Refuses signs, letters and an empty text. The limit of 18 digits keeps std::stoull from
// overflowing and throwing on a number the client chose.
std::optional<std::size_t> number(std::string_view digits) {
    if (digits.empty() || digits.size() > 18 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoull(std::string(digits)));
}

// The one range of a `size`-byte file that `header` asks for. Nothing (the whole file is
// sent) for a form not understood or for several ranges; a range of length 0 when it lies
// wholly past the end (416).
std::optional<ByteRange> asked_range(std::string header, std::size_t size) {
    header.erase(std::remove_if(header.begin(), header.end(),
                                [](unsigned char c) { return c == ' ' || c == '\t'; }),
                 header.end());
    // From here on, for a file of 1000 bytes: "bytes=0-99" gives offset 0 and length 100,
    // "bytes=900-" gives 900 and 100, "bytes=-200" gives 800 and 200, "bytes=990-2000" gives 990
    // and 10, and "bytes=1000-" gives length 0.
    if (!header.starts_with("bytes=") || header.find(',') != std::string::npos) {
        return std::nullopt;
    }
    const std::string_view asked = std::string_view(header).substr(6);
    const std::size_t dash = asked.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::size_t> first = number(asked.substr(0, dash));
    const std::optional<std::size_t> last = number(asked.substr(dash + 1));
    if (!first) {
        // The last `last` bytes.
        if (!last) {
            return std::nullopt;
        }
        // Asking for more than the file holds gives all of it. "bytes=-0", or any such request on
        // an empty file, ends with length 0 and so with 416.
        const std::size_t length = std::min(*last, size);
        return ByteRange{size - length, length};
    }
    // number gives nothing both for no digits and for bad ones. Text after the dash tells them
    // apart: "5-" runs to the end of the file, while "5-x" is not understood.
    if (!last && dash + 1 != asked.size()) {
        return std::nullopt;
    }
    if (last && *last < *first) {
        return std::nullopt;
    }
    // Must come before the size - 1 below: an empty file always returns here, so that subtraction
    // cannot wrap around.
    if (*first >= size) {
        return ByteRange{size, 0};
    }
    // The last position in the header is inclusive, hence size - 1 as the limit and + 1 in the
    // length.
    const std::size_t end = last ? std::min(*last, size - 1) : size - 1;
    return ByteRange{*first, end - *first + 1};
}

struct Variant {
    std::string path;
    struct stat info {};
    const char* coding = nullptr;  // nullptr: the file itself
};

}  // namespace

// The names are spelled out here because strftime would follow the process's locale. 0 gives "Thu,
// 01 Jan 1970 00:00:00 GMT". answer compares If-Range with this exact text, and parse_http_date
// reads the same form back.
std::string http_date(std::time_t seconds) {
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[utc.tm_wday],
                  utc.tm_mday, months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return text;
}

// The folder is resolved once, so inside compares real path with real path. If it cannot be
// resolved, root_ stays empty and answer gives 404 for each request.
StaticFiles::StaticFiles(std::string web_dir, std::vector<std::string> protected_files)
    : root_(real_path(web_dir)), protected_files_(std::move(protected_files)) {}

// Goes from name to bytes in a fixed order: check the path, resolve the file, choose a copy, set
// the caching headers, answer 304 if nothing changed, and only then open the file and work out the
// range.
void StaticFiles::answer(const httplib::Request& req, httplib::Response& res,
                         const std::string& accepted_encodings, const std::string& range) const {
    // Set first, so the plain returns below mean "not found" without saying why.
    res.status = 404;
    if (root_.empty()) {
        return;
    }
    std::string path = req.path;
    // Done before the checks, so an alias's target passes through them like any other path.
    if (const auto alias = page_aliases().find(path); alias != page_aliases().end()) {
        path = alias->second;
    }
    // Every part a plain name: none empty, none beginning with a dot (no "..", no ".env",
    // no ".git"), no byte below a space, no backslash.
    if (path.size() < 2 || path.front() != '/' || path.back() == '/') {
        return;
    }
    // at is the start of a part. "/a//b" stops on an empty part and "/a/.git/x" on the dot; a
    // trailing slash was already refused above.
    for (std::size_t at = 1; at < path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end == at || path[at] == '.') {
            return;
        }
        at = end + 1;
    }
    // A zero byte would end the C string given to realpath early, so the file found would not be
    // the name checked. The cast matters where char is signed: UTF-8 bytes would be negative there
    // and count as below 0x20.
    if (std::any_of(path.begin(), path.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\';
        })) {
        return;
    }
    // Taken from the name asked for, not from where a link leads, so the content type follows the
    // address.
    const std::string extension = std::filesystem::path(path).extension().string();
    const auto kind = file_kinds().find(extension);
    if (kind == file_kinds().end()) {
        return;
    }

    // The file and the copies beside it, each followed to its real place and kept only
    // while that is a regular file in the folder that is not the database's.
    std::vector<struct stat> protected_info;
    // Looked up on each request, since such a file may appear or be replaced while the server
    // runs; one that does not exist now is skipped.
    for (const std::string& file : protected_files_) {
        struct stat info {};
        if (::stat(file.c_str(), &info) == 0) {
            protected_info.push_back(info);
        }
    }
    // Used for the file and for each copy, so a copy that is a link out of the folder is refused
    // just as the file would be.
    const auto resolve = [&](const std::string& wanted) -> std::optional<Variant> {
        Variant variant;
        variant.path = real_path(root_ + wanted);
        if (variant.path.empty() || !inside(root_, variant.path) ||
            ::stat(variant.path.c_str(), &variant.info) != 0 || !S_ISREG(variant.info.st_mode)) {
            return std::nullopt;
        }
        for (const struct stat& info : protected_info) {
            // Device and inode together identify a file whatever its name, so a hard link to a
            // protected file is caught as well as a symbolic one.
            if (info.st_dev == variant.info.st_dev && info.st_ino == variant.info.st_ino) {
                return std::nullopt;
            }
        }
        return variant;
    };
    const std::optional<Variant> original = resolve(path);
    if (!original) {
        return;
    }
    Variant chosen = *original;
    const bool ranged = !range.empty();
    // Positions in a compressed copy mean other bytes than the same positions in the file, so a
    // ranged request skips the copies.
    if (kind->second.compressible && !ranged) {
        // The order is the preference: br wins whenever it is accepted and its copy is usable,
        // even if the browser gives gzip a higher weight. A missing or stale br copy lets gzip
        // have its turn.
        for (const auto& [suffix, coding] : {std::pair{".br", "br"}, std::pair{".gz", "gzip"}}) {
            if (!takes(accepted_encodings, coding)) {
                continue;
            }
            // A copy older than its file is stale (the file was edited since the build).
            if (std::optional<Variant> copy = resolve(path + suffix);
                copy && !older(copy->info.st_mtim, original->info.st_mtim)) {
                chosen = *copy;
                chosen.coding = coding;
                break;
            }
        }
    }

    // The tag and dates come from the file even when a copy is sent, so they change when the file
    // is edited.
    const struct stat& info = original->info;
    char tag[80];
    // Size and modification time in nanoseconds, both in hex, then the coding: 4096 bytes changed
    // at 2 s and 5 ns, sent as br, give "1000-77359405-br" with the quotes. The coding has to be
    // part of it because the compressed bytes differ from the file's under the same address.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx%s%s\"",
                  static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ULL +
                      static_cast<unsigned long long>(info.st_mtim.tv_nsec),
                  chosen.coding ? "-" : "", chosen.coding ? chosen.coding : "");
    const std::string etag = tag;
    const bool page = extension == ".html";
    res.set_header("ETag", etag);
    res.set_header("Last-Modified", http_date(info.st_mtim.tv_sec));
    // Sent even when no copy was chosen; otherwise a shared cache could hand one browser's coding
    // to a browser that does not take it.
    if (kind->second.compressible) {
        res.set_header("Vary", "Accept-Encoding");
    }
    // A file asked for by its version is kept; everything else is asked again each time,
    // and usually answered with 304.
    res.set_header("Cache-Control", !page && req.has_param("v")
                                        ? "public, max-age=31536000, immutable"
                                        : "no-cache");
    if (page) {
        res.set_header("Content-Security-Policy", PAGE_SECURITY_POLICY);
    }

    bool unchanged = false;
    // If-None-Match takes precedence: when it is present and does not match, If-Modified-Since is
    // not looked at.
    if (req.has_header("If-None-Match")) {
        unchanged = matches_tag(req.get_header_value("If-None-Match"), etag);
    } else if (req.has_header("If-Modified-Since")) {
        const auto since = parse_http_date(req.get_header_value("If-Modified-Since"));
        // Compared in whole seconds, as the HTTP date carries nothing finer. An unreadable date
        // leaves unchanged false.
        unchanged = since && info.st_mtim.tv_sec <= *since;
    }
    if (unchanged) {
        res.status = 304;
        return;
    }

    // The path is already resolved, so a link in its last part means it was replaced since the
    // check; O_NOFOLLOW makes the open fail then. O_CLOEXEC keeps the descriptor out of programs
    // the process may start.
    const int fd = ::open(chosen.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // The status is still 404 here. Without clearing, that 404 would carry the file's tag and
        // perhaps a year of caching.
        res.headers.clear();
        return;
    }
    // The content provider runs after answer has returned, so its lambda shares ownership and the
    // descriptor closes when the last holder is gone.
    const auto file = std::make_shared<FdCloser>(fd);
    struct stat opened {};
    // Confirms that the descriptor is the very file resolve accepted, in case another took its
    // name in between.
    if (::fstat(fd, &opened) != 0 || opened.st_ino != chosen.info.st_ino ||
        opened.st_dev != chosen.info.st_dev) {
        res.headers.clear();
        return;
    }
    if (chosen.coding) {
        res.set_header("Content-Encoding", chosen.coding);
    }
    // The size of what was opened, so for a copy the compressed length, as the body length must
    // be.
    const auto size = static_cast<std::size_t>(opened.st_size);
    std::optional<ByteRange> part;
    // A range asked "if still this file" of another version gets the whole file.
    if (ranged && (!req.has_header("If-Range") || req.get_header_value("If-Range") == etag ||
                   req.get_header_value("If-Range") == http_date(info.st_mtim.tv_sec))) {
        part = asked_range(range, size);
    }
    res.set_header("Accept-Ranges", "bytes");
    if (part && part->length == 0) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    std::size_t start = 0;
    res.status = 200;
    // Offset 900 and length 100 of 1000 bytes are announced as "bytes 900-999/1000".
    if (part) {
        start = part->offset;
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(part->offset) + "-" +
                                            std::to_string(part->offset + part->length - 1) + "/" +
                                            std::to_string(size));
    }
    res.set_content_provider(
        part ? part->length : size, kind->second.type,
        [file, start](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // The library counts offset from the start of the body, which for a range begins start
            // bytes into the file.
            offset += start;
            char buffer[64 * 1024];
            while (length > 0) {
                // pread takes the position as an argument, so no file position has to be kept
                // between calls. A result of 0 means the file became shorter than the length
                // already announced; returning false breaks off the response.
                const ssize_t n = ::pread(file->fd, buffer, std::min(length, sizeof buffer),
                                          static_cast<off_t>(offset));
                if (n <= 0) {
                    return false;
                }
                if (!sink.write(buffer, static_cast<std::size_t>(n))) {
                    return false;
                }
                offset += static_cast<std::size_t>(n);
                length -= static_cast<std::size_t>(n);
            }
            return true;
        });
}

// Returns a message for the operator when the database lies in the web folder, and an empty text
// when there is nothing to report, which includes a web folder or database path that cannot be
// resolved.
std::string database_inside_web(const std::string& web_dir, const std::string& database_url) {
    if (!database_url.starts_with("sqlite:")) {
        return {};
    }
    const std::string root = real_path(web_dir);
    if (root.empty()) {
        return {};
    }
    std::error_code error;
    // weakly_canonical accepts a file that does not exist yet, where real_path would return
    // nothing. Making the path absolute first settles a relative one against the working
    // directory; 7 is the length of "sqlite:".
    const std::filesystem::path file =
        std::filesystem::weakly_canonical(std::filesystem::absolute(database_url.substr(7)), error);
    if (error) {
        return {};
    }
    const std::string folder = file.parent_path().string();
    // inside does not count the root itself, so a database lying directly in the web folder needs
    // the equality test.
    if (folder == root || inside(root, folder)) {
        return "데이터베이스 파일(" + file.string() + ")이 게임 화면 폴더(" + root +
               ") 안에 있습니다. 데이터베이스를 그 폴더 밖으로 옮기십시오";
    }
    return {};
}

}  // namespace byeorisom::server
