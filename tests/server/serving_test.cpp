// How the real server serves, over raw sockets, with SQLite and PostgreSQL: the web folder's
// files (compressed copies, validators, ranges, the page's policy), only its own files, one
// address that cannot keep another waiting, bodies and headers bounded as they arrive, a
// database that stops answering or a disk that is full, and the request log.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <ctime>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "server_process.hpp"

namespace byeorisom::server {
namespace {

using nlohmann::json;
using testing::Backend;
using testing::ServeOptions;
using testing::ServerProcess;
using testing::TempFolder;

constexpr const char* TABLET = "127.0.0.2";
constexpr const char* OTHER = "127.0.0.1";
constexpr const char* SESSIONS = "vantel_55_medication_prospective_sessions.csv";

// A connection from `source` to the server, closed with its owner.
class Socket {
  public:
    Socket(const char* source, int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in from{};
        // The port stays 0, so the system picks one and many sockets can share the same source
        // address.
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        // Bounds each single receive and send, so a server that goes silent makes the test fail
        // instead of hanging it.
        const timeval wait{30, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool connected() const { return connected_; }
    bool send(std::string_view bytes) {
        // The kernel may take fewer bytes than offered, so the rest is sent in further rounds.
        // MSG_NOSIGNAL turns a connection closed by the server into a false result; without it
        // SIGPIPE would end the test program. The tests of oversized requests use that false to
        // see when the server gave up.
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // Everything until the server closes (or 30 s pass).
    std::string read_all() {
        std::string bytes;
        char buffer[16 * 1024];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // Zero means the server closed, and a negative value a timeout or a reset. In each
            // case what came before is returned, so a caller can still read an answer that
            // preceded a reset.
            if (n <= 0) {
                return bytes;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // True while the server has neither answered nor closed this connection.
    bool still_waiting() const {
        // A poll with no waiting time. A closed connection counts as ready too, since reading it
        // would return at once, so a return of 0 rules out both an answer and a close.
        pollfd ready{fd_, POLLIN, 0};
        return ::poll(&ready, 1, 0) == 0;
    }

  private:
    int fd_;
    bool connected_ = false;
};

struct Reply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    // A missing header and an empty one look the same here. Where the difference matters, as with
    // the length of a 304, the test counts the name in headers instead.
    std::string header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// Gives status 0 when the bytes hold no complete head, so a connection closed without an answer
// fails a status check instead of throwing.
Reply parse_reply(const std::string& bytes) {
    Reply reply;
    const std::size_t end = bytes.find("\r\n\r\n");
    if (bytes.size() < 12 || end == std::string::npos) {
        return reply;
    }
    // In "HTTP/1.1 200 OK" the status is the three characters from position 9, which is also why
    // at least 12 bytes are required above.
    reply.status = std::stoi(bytes.substr(9, 3));
    std::istringstream lines(bytes.substr(0, end));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string name = line.substr(0, colon);
        // Header names do not depend on case, so they are folded once here and looked up in lower
        // case.
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        // getline stops at LF and leaves the CR. The last header line has none, because the text
        // was cut just before the blank line, hence the check.
        if (!value.empty() && value.back() == '\r') {
            value.pop_back();
        }
        // A header sent twice keeps its last value.
        reply.headers[name] = value;
    }
    // The body is kept as it came over the wire; a chunked transfer would not be undone.
    reply.body = bytes.substr(end + 4);
    return reply;
}

// One request on a connection of its own from `source`.
Reply ask(int port, const std::string& method, const std::string& path,
          const std::vector<std::string>& headers = {}, const std::string& body = "",
          const char* source = TABLET) {
    Socket socket(source, port);
    // Connection: close makes the server end the connection after its answer, which is how
    // read_all knows that the answer is complete. Without it a call would last until the receive
    // timeout. The path goes out as written, so tests can send forms that a normal client would
    // tidy up first.
    std::string request = method + " " + path +
                          " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nConnection: close\r\n";
    for (const std::string& header : headers) {
        request += header + "\r\n";
    }
    // With no body neither header is sent, not even a length of 0. The test of requests without a
    // length depends on this.
    if (!body.empty()) {
        request +=
            "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n";
    }
    socket.send(request + "\r\n" + body);
    return parse_reply(socket.read_all());
}

std::string error_of(const Reply& reply) {
    // Parsing with exceptions off gives a value that is not an object when the body is not JSON,
    // so the result is then an empty string.
    const json body = json::parse(reply.body, nullptr, false);
    return body.is_object() && body.contains("error") ? body["error"].get<std::string>() : "";
}

std::int64_t resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            // The rest of the line looks like "   5120 kB": stoll skips the leading space and
            // stops at the unit, giving 5120. The result is 0 when the process is gone or the line
            // is absent.
            return std::stoll(line.substr(6));
        }
    }
    return 0;
}

// Asks `check` until it holds, up to `tries` times a tenth of a second apart.
template <class Check>
bool eventually(Check check, int tries = 100) {
    // The default of 100 tries waits for at least 10 s in all, and longer when the check itself
    // takes time, as a request to the server does.
    for (int i = 0; i < tries; ++i) {
        if (check()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Prepares the database, one administrator and one player through the server's own commands, but
// starts no server. Each test first writes its web files, then starts a ServerProcess with
// options(), pairs a device with pair() and sends records with the token it got.
class Serving : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        database_ = testing::empty_database(GetParam(), folder_);
        if (database_.empty()) {
            GTEST_SKIP() << "BYEORISOM_TEST_POSTGRES_URL is not set (run through with_postgres.sh)";
        }
        // The database outside the web folder; the web folder a small one of its own.
        web_ = folder_.path() / "web";
        std::filesystem::create_directories(web_);
        // The password goes in through standard input. A failed ASSERT in SetUp keeps the test's
        // body from running without its administrator.
        ASSERT_EQ(testing::run_cli({"add-caregiver", "admin", "--admin", "--database", database_},
                                   "admin-password-7319\n")
                      .status,
                  0);
        // stoll takes the number at the start of the output and throws when there is none, so a
        // failed command does not leave a wrong player behind.
        player_ =
            std::stoll(testing::run_cli({"add-player", "김영희", "--database", database_}).out);
    }

    ServeOptions options(std::vector<std::string> arguments = {}) const {
        ServeOptions options;
        // The fixture's small folder replaces the default web folder, so a test knows exactly
        // which files can be sent.
        options.web_dir = web_.string();
        options.arguments = std::move(arguments);
        return options;
    }

    std::string pair(const ServerProcess& server) const {
        // The code is the first six characters of the command's output. It reaches the running
        // server through the shared database, and the server exchanges it for the device's token.
        const std::string code =
            testing::run_cli({"pair-code", "--database", database_}).out.substr(0, 6);
        const Reply paired =
            ask(server.port(), "POST", "/api/v1/devices", {}, json{{"code", code}}.dump());
        EXPECT_EQ(paired.status, 201) << paired.body;
        return json::parse(paired.body)["device_token"].get<std::string>();
    }

    // The session number fixes the id, the start time and the score, so sending the same number
    // twice sends the same record, and different numbers give different ids.
    Reply send_session(const ServerProcess& server, const std::string& token, int session,
                       const char* source = TABLET) const {
        char id[40];
        // Two groups of 16 hex digits make the 32 that a record id needs: player 7 and session 1
        // give 0000000000000007, then 0000000000000001, then -s. With the closing NUL that is 35
        // characters, within the 40 of the buffer.
        std::snprintf(id, sizeof id, "%016llx%016x-s", static_cast<unsigned long long>(player_),
                      static_cast<unsigned>(session));
        char started[32];
        // The hour stays at 10 while minutes and days count up: session 61 starts on 2026-12-02 at
        // 10:01. The dates stay real up to session 1859, the last minute used on December 31; a
        // higher number would give a day that does not exist.
        std::snprintf(started, sizeof started, "2026-12-%02dT10:%02d:00", 1 + session / 60,
                      session % 60);
        // The innermost braces are one record, the pair around them the list that holds it, and
        // the outer pair the object with the key "records". With one level fewer the list would
        // turn into an object.
        const json body = {{"records",
                            {{{"id", id},
                              {"player", player_},
                              {"file", SESSIONS},
                              {"text", std::string("vantel_55_medication_prospective,completed,") +
                                           started + "," + started + ",60,ko,1,5,0,0,0," +
                                           std::to_string(session % 100) + "\r\n"}}}}};
        return ask(server.port(), "POST", "/api/v1/records", {"Authorization: Bearer " + token},
                   body.dump(), source);
    }

    TempFolder folder_;
    std::string database_;
    std::filesystem::path web_;
    std::int64_t player_ = 0;
};

TEST_P(Serving, TheWebFoldersFilesGoAsTheirCompressedCopiesWithValidatorsAndRanges) {
    // Copies that are not what compressing the file would give: the server must send
    // the copy as it is, never compress anything itself.
    write_file(web_ / "index.html", "<!doctype html><canvas></canvas>");
    write_file(web_ / "index.html.br", "BROTLI-COPY");
    write_file(web_ / "index.html.gz", "GZIP-COPY");
    write_file(web_ / "dashboard.html", "<!doctype html><p>dashboard</p>");
    write_file(web_ / "game.js", std::string(5000, 'x'));
    // A copy older than its file (the file was edited after the build) is never sent.
    write_file(web_ / "edited.js", "new text");
    write_file(web_ / "edited.js.gz", "OLD-COPY");
    // The copies get exactly the page's time, which shows that a copy as old as its file is still
    // sent; only an older one is passed over.
    for (const char* copy : {"index.html.br", "index.html.gz"}) {
        std::filesystem::last_write_time(web_ / copy,
                                         std::filesystem::last_write_time(web_ / "index.html"));
    }
    std::filesystem::last_write_time(
        web_ / "edited.js.gz",
        std::filesystem::last_write_time(web_ / "edited.js") - std::chrono::hours(1));
    const ServerProcess server(database_, options());
    const int port = server.port();

    struct Case {
        const char* accepts;
        const char* body;
        const char* coding;
    };
    // The third case refuses Brotli with q=0, so gzip is used although its own weight is just 0.5.
    // The last two accept no coding the folder has a copy in, and get the page itself.
    for (const Case& c :
         {Case{"gzip, deflate, br", "BROTLI-COPY", "br"}, Case{"gzip", "GZIP-COPY", "gzip"},
          Case{"br;q=0, gzip;q=0.5", "GZIP-COPY", "gzip"},
          Case{"identity", "<!doctype html><canvas></canvas>", ""},
          Case{"", "<!doctype html><canvas></canvas>", ""}}) {
        const Reply reply = ask(port, "GET", "/", {std::string("Accept-Encoding: ") + c.accepts});
        EXPECT_EQ(reply.status, 200) << c.accepts;
        EXPECT_EQ(reply.body, c.body) << c.accepts;
        EXPECT_EQ(reply.header("content-encoding"), c.coding) << c.accepts;
        // Expected on the uncompressed answers too: a shared cache must keep them apart by the
        // request's Accept-Encoding, or it could hand a compressed copy to a client that cannot
        // read it.
        EXPECT_EQ(reply.header("vary"), "Accept-Encoding");
        EXPECT_EQ(reply.header("cache-control"), "no-cache") << "the page is always asked again";
    }
    EXPECT_EQ(ask(port, "GET", "/edited.js", {"Accept-Encoding: gzip"}).body, "new text");

    // Validators: the same bytes are not sent twice.
    const Reply first = ask(port, "GET", "/game.js", {"Accept-Encoding: br"});
    ASSERT_FALSE(first.header("etag").empty());
    ASSERT_FALSE(first.header("last-modified").empty());
    const Reply again = ask(port, "GET", "/game.js", {"If-None-Match: " + first.header("etag")});
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    // A length on a 304 would be taken for the kept file's: "0" would empty it.
    EXPECT_EQ(again.headers.count("content-length"), 0U) << again.header("content-length");
    // Every answer carries the server's clock, by which caches age what they keep.
    for (const Reply& reply :
         {first, again, ask(port, "GET", "/missing.js"), ask(port, "GET", "/api/v1/health")}) {
        std::tm date{};
        const std::string text = reply.header("date");
        // strptime returns where it stopped, and that must be the end of the text: anything after
        // GMT would mean a malformed date.
        const char* end = ::strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &date);
        ASSERT_TRUE(end && *end == '\0') << reply.status << " Date: " << text;
        // timegm reads the fields as UTC, so the comparison holds in any time zone. A minute is
        // left for a slow run.
        EXPECT_LT(std::abs(::timegm(&date) - std::time(nullptr)), 60) << text;
    }
    EXPECT_EQ(ask(port, "GET", "/game.js", {"If-Modified-Since: " + first.header("last-modified")})
                  .status,
              304);
    EXPECT_EQ(ask(port, "GET", "/game.js", {"If-None-Match: \"other\""}).status, 200);
    // A query with a version lets caches keep the file for 31536000 s, which is 365 days, without
    // asking again. Changed content must then come under another query.
    EXPECT_EQ(ask(port, "GET", "/game.js?v=7").header("cache-control"),
              "public, max-age=31536000, immutable");

    // A range is of the file itself, compressed copy or not.
    const Reply part = ask(port, "GET", "/index.html", {"Range: bytes=2-8", "Accept-Encoding: br"});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, "doctype");
    EXPECT_EQ(part.header("content-encoding"), "");
    // One range, held to the file's 32 bytes; several ranges, or a range of an older
    // version, get the whole file once.
    struct RangeCase {
        std::vector<std::string> headers;
        int status;
        const char* body;
        const char* content_range;
    };
    const std::string whole = "<!doctype html><canvas></canvas>";
    // Of 32 bytes, numbered 0 to 31, the last eight start at 24, and an end far beyond the file is
    // held to 31. A range that starts at 32, or asks for the last 0 bytes, covers nothing and gets
    // 416 with the file's size. The null body means that the text of the error is not checked.
    for (const RangeCase& c : std::vector<RangeCase>{
             {{"Range: bytes=-8"}, 206, "/canvas>", "bytes 24-31/32"},
             {{"Range: bytes=28-999999999"}, 206, "vas>", "bytes 28-31/32"},
             {{"Range: bytes=-0"}, 416, nullptr, "bytes */32"},
             {{"Range: bytes=32-"}, 416, nullptr, "bytes */32"},
             {{"Range: bytes=0-1,0-1,0-1,0-1"}, 200, whole.c_str(), ""},
             {{"Range: bytes=0-1", "If-Range: \"other\""}, 200, whole.c_str(), ""},
         }) {
        SCOPED_TRACE(c.headers.front());
        const Reply reply = ask(port, "GET", "/index.html", c.headers);
        EXPECT_EQ(reply.status, c.status);
        if (c.body) {
            EXPECT_EQ(reply.body, c.body);
        }
        EXPECT_EQ(reply.header("content-range"), c.content_range);
    }
    EXPECT_EQ(ask(port, "GET", "/api/v1/health", {"Range: bytes=0-1"}).status, 200)
        << "an answer of the API is never cut";
    EXPECT_EQ(
        ask(port, "GET", "/game.js", {"If-None-Match: \"a\", " + first.header("etag")}).status, 304)
        << "a list that holds the tag";
    // A star inside a quoted tag is part of the tag; a bare star alone would match whatever the
    // file is.
    EXPECT_EQ(ask(port, "GET", "/game.js", {"If-None-Match: \"a*b\""}).status, 200);

    // Every page carries the policy; the game's page may compile its code and nothing more.
    for (const char* page : {"/", "/index.html", "/dashboard"}) {
        const std::string policy = ask(port, "GET", page).header("content-security-policy");
        EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << page;
        EXPECT_NE(policy.find("'wasm-unsafe-eval'"), std::string::npos) << page;
        EXPECT_EQ(policy.find("'unsafe-inline'"), std::string::npos) << page;
        // The quotes belong to the search: 'wasm-unsafe-eval' ends in the same letters, but has no
        // quote directly before "unsafe", so it does not match here.
        EXPECT_EQ(policy.find("'unsafe-eval'"), std::string::npos) << page;
    }
}

TEST_P(Serving, OnlyTheWebFoldersOwnFilesAreSent) {
    write_file(web_ / "index.html", "<!doctype html><canvas></canvas>");
    // Files in the folder whose path has a part that begins with a dot must not be sent, whether
    // it is the file's own name or the name of a folder above it.
    write_file(web_ / ".env", "PGPASSWORD=secret");
    write_file(web_ / ".git" / "HEAD", "ref: refs/heads/main");
    write_file(folder_.path() / "outside.txt", "outside the web folder");
    // Links that lead out of the folder: to a system file, to a neighbour of the web folder, and,
    // through "up", to the whole folder above. The link to index.html stays inside and is the one
    // that must work.
    std::filesystem::create_symlink("/etc/passwd", web_ / "passwd.txt");
    std::filesystem::create_symlink(folder_.path() / "outside.txt", web_ / "outside.txt");
    std::filesystem::create_directory_symlink(folder_.path(), web_ / "up");
    std::filesystem::create_symlink(web_ / "index.html", web_ / "inside.html");
    // Closing any descriptor of a file drops the POSIX locks its process holds on it, also those
    // taken through another descriptor. So opening the database under this name just to look at it
    // could release SQLite's locks. substr(7) removes the "sqlite:" in front of the path.
    if (GetParam() == Backend::sqlite) {
        // A second name of the database file inside the web folder: never opened, so its
        // locks stay as SQLite holds them.
        std::filesystem::create_hard_link(database_.substr(7), web_ / "records.txt");
    }
    const ServerProcess server(database_, options());
    const std::string token = pair(server);
    // "%2e" is an encoded dot, so encoded and plain ways out are both tried. "/./index.html" and
    // "//index.html" would lead to a real page, and are refused all the same because of how they
    // are written.
    for (const char* path :
         {"/.env", "/.git/HEAD", "/passwd.txt", "/outside.txt", "/up/outside.txt", "/records.txt",
          "/%2e%2e/outside.txt", "/../outside.txt", "/./index.html", "/%2eenv", "//index.html"}) {
        const Reply reply = ask(server.port(), "GET", path);
        EXPECT_EQ(reply.status, 404) << path;
        // The status alone would not show a 404 whose body still held the file, so the text of
        // each protected file is looked for as well.
        EXPECT_EQ(reply.body.find("PGPASSWORD"), std::string::npos) << path;
        EXPECT_EQ(reply.body.find("root:"), std::string::npos) << path;
        EXPECT_EQ(reply.body.find("outside the web"), std::string::npos) << path;
    }
    EXPECT_EQ(ask(server.port(), "GET", "/inside.html").status, 200)
        << "a link that stays in the folder is the folder's own file";
    // Written by the server, then by a second process, then by the server again: the database
    // still works for both after the requests above, the one for its second name included.
    EXPECT_EQ(send_session(server, token, 1).status, 200);
    EXPECT_EQ(testing::run_cli({"add-player", "이순자", "--database", database_}).status, 0);
    EXPECT_EQ(send_session(server, token, 2).status, 200);
}

TEST(ServingStart, ADatabaseInsideTheWebFolderOrAWrongThreadCountIsRefusedWithOneLine) {
    const TempFolder folder;
    const std::filesystem::path web = folder.path() / "web";
    std::filesystem::create_directories(web / "data");
    for (const std::filesystem::path& database :
         {web / "server.sqlite3", web / "data" / "server.sqlite3"}) {
        // run_cli waits for the process to end, so this depends on the refusal: a server that did
        // start would keep the test waiting.
        const testing::CliResult result =
            testing::run_cli({"serve", "--listen", "127.0.0.1:0", "--web", web.string(),
                              "--database", "sqlite:" + database.string()});
        EXPECT_EQ(result.status, 2) << database;
        // One line break means one line of explanation, without a trace or a usage text after it.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find("게임 화면 폴더"), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(database)) << "nothing was made there";
    }
    // Zero, no number, and far too many. The database lies outside the web folder this time, so
    // the thread count is the one thing to refuse.
    for (const char* threads : {"0", "abc", "5000"}) {
        const testing::CliResult result = testing::run_cli(
            {"serve", "--listen", "127.0.0.1:0", "--web", web.string(), "--database",
             "sqlite:" + (folder.path() / "server.sqlite3").string(), "--threads", threads});
        EXPECT_EQ(result.status, 2) << threads;
        EXPECT_NE(result.err.find("--threads"), std::string::npos) << result.err;
    }
}

TEST_P(Serving, OneAddressCannotKeepAnotherAddressWaiting) {
    write_file(web_ / "index.html", "<!doctype html><canvas></canvas>");
    const ServerProcess server(database_, options({"--threads", "4"}));
    const std::string token = pair(server);

    // Slow clients, twice as many as the server's threads, each half way through its headers.
    std::vector<std::unique_ptr<Socket>> slow;
    // Eight requests against four threads: if a connection held a thread while its headers arrive,
    // none would be left for the tablet. The last header has no line end, so the server cannot
    // take the request as complete.
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<Socket>(OTHER, server.port()));
        ASSERT_TRUE(slow.back()->send("GET / HTTP/1.1\r\nHost: x\r\nX-Slow: a"));
    }
    EXPECT_EQ(send_session(server, token, 1).status, 200);
    EXPECT_EQ(ask(server.port(), "GET", "/").status, 200);
    // Checked after the tablet's answers. Had the server already dropped these connections, the
    // answers above would prove nothing about waiting.
    for (const auto& socket : slow) {
        EXPECT_TRUE(socket->still_waiting()) << "the tablet was answered while they held on";
    }
    // Closes the slow connections, so they do not count towards the address's share in the next
    // part.
    slow.clear();

    // Idle connections beyond what one address may keep open: the rest are closed at once.
    std::vector<std::unique_ptr<Socket>> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<Socket>(OTHER, server.port()));
    }
    EXPECT_EQ(send_session(server, token, 2).status, 200);
    EXPECT_EQ(ask(server.port(), "GET", "/").status, 200);
    // Counts the connections that the server has neither closed nor answered.
    const auto waiting = [&idle] {
        return std::count_if(idle.begin(), idle.end(),
                             [](const auto& socket) { return socket->still_waiting(); });
    };
    // The server may close the surplus a little later than the client opened it, so the count is
    // polled. At most 256 of the 300 may stay.
    EXPECT_TRUE(eventually([&] { return waiting() <= 256; })) << waiting() << " still open";
    // The lower bound keeps the test meaningful: a server that closed nearly all of them would
    // also pass the check above, but would not have served the tablet under load.
    EXPECT_GT(waiting(), 200) << "the tablet was answered while they were open";
}

TEST_P(Serving, ARequestThatStopsHalfWayAndAConnectionThatSendsNothingAreLetGo) {
    if (GetParam() != Backend::sqlite) {
        GTEST_SKIP() << "the connection's limits do not depend on the database";
    }
    const ServerProcess server(database_, options());
    Socket stalled(OTHER, server.port());
    ASSERT_TRUE(stalled.send("GET /api/v1/health HTTP/1.1\r\nHost: x\r\nX-Half: "));
    Socket silent(OTHER, server.port());
    // Each waits for the server to give up on it (the connection's own limits: the headers'
    // time, the wait for a first request), within the socket's 30 s.
    const Reply stalled_reply = parse_reply(stalled.read_all());
    // A request that has begun gets an answer that says why it ended; the silent connection asked
    // nothing, so it gets no bytes at all.
    EXPECT_EQ(stalled_reply.status, 408);
    EXPECT_EQ(error_of(stalled_reply), "요청이 제시간에 다 오지 않았습니다.");
    EXPECT_EQ(silent.read_all(), "") << "closed without an answer";
    EXPECT_EQ(ask(server.port(), "GET", "/api/v1/health").status, 200);
}

TEST_P(Serving, AConnectionsLastAnswerLeavesItsPlaceToTheNextOne) {
    const ServerProcess server(database_, options());
    // One address at its share of open connections, the last of them refused (a body too
    // large): the server still reads what that client sends for a moment before it closes.
    std::vector<std::unique_ptr<Socket>> idle;
    // With the refused connection below this makes 256, the number one address may keep open in
    // the test above.
    for (int i = 0; i < 255; ++i) {
        idle.push_back(std::make_unique<Socket>(OTHER, server.port()));
    }
    Socket refused(OTHER, server.port());
    // The length announces 200 MiB and no body follows, so the refusal must come from the number
    // alone.
    refused.send(
        "POST /api/v1/records HTTP/1.1\r\nHost: x\r\nContent-Length: 209715200\r\n"
        "Content-Type: application/json\r\n\r\n");
    ASSERT_EQ(parse_reply(refused.read_all()).status, 413);
    // Having read that answer, the client opens its next connection at once: answered.
    EXPECT_EQ(ask(server.port(), "GET", "/api/v1/health", {}, "", OTHER).status, 200);
}

TEST_P(Serving, BodiesAndHeadersAreRefusedAsSoonAsTheyAreTooLarge) {
    const ServerProcess server(database_, options());
    const std::string token = pair(server);
    // Taken after pairing, so that the memory needed for a first request is already included and
    // the difference at the end comes from the large requests.
    const std::int64_t before = resident_kib(server.pid());

    // A chunked body never says its size: it is counted as it comes, also after the server
    // said "100 Continue" to a client that asked first.
    for (const std::string expect : {"", "Expect: 100-continue\r\n"}) {
        SCOPED_TRACE(expect);
        Socket socket(OTHER, server.port());
        socket.send("POST /api/v1/records HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
                    "\r\nTransfer-Encoding: chunked\r\nContent-Type: application/json\r\n" +
                    expect + "\r\n");
        // A chunk's size is written in hex: 10000 stands for 0x10000, or 65536 bytes. The content
        // is spaces, which JSON allows between values, so no syntax error can end the request
        // before its size does.
        const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
        std::size_t sent = 0;
        // Ends when the server has closed the connection and a send fails, or at 200 MiB if it
        // never does.
        while (sent < 200u * 1024 * 1024 && socket.send(chunk)) {
            sent += 0x10000;
        }
        // Far above the 1 MiB limit on purpose: the socket buffers on both sides take in data that
        // the server never reads, so the client sends more than was counted before it notices the
        // refusal.
        EXPECT_LT(sent, 16u * 1024 * 1024) << "refused early";
        std::string answer = socket.read_all();
        if (!expect.empty() && answer.starts_with("HTTP/1.1 100 Continue\r\n\r\n")) {
            // "HTTP/1.1 100 Continue" has 21 characters, and with the two line ends 25. Without
            // this cut parse_reply would take 100 for the status of the answer.
            answer.erase(0, 25);
        }
        const Reply reply = parse_reply(answer);
        EXPECT_EQ(reply.status, 413);
        EXPECT_EQ(error_of(reply), "보낸 내용이 너무 큽니다 (1 MiB까지).");
    }
    // A declared size over the limit is refused before its body is read.
    {
        Socket socket(OTHER, server.port());
        socket.send(
            "POST /api/v1/records HTTP/1.1\r\nHost: x\r\nContent-Length: 209715200\r\n"
            "Content-Type: application/json\r\n\r\n");
        EXPECT_EQ(parse_reply(socket.read_all()).status, 413);
    }
    // A compressed body is refused before it is read: inflated it could be any size.
    {
        // The body has zero bytes in it, so its length of 8 is given; taken as a plain literal it
        // would end at the first of them.
        const Reply reply = ask(server.port(), "POST", "/api/v1/records",
                                {"Authorization: Bearer " + token, "Content-Encoding: gzip"},
                                std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8));
        EXPECT_EQ(reply.status, 415);
        EXPECT_EQ(error_of(reply), "압축된 요청 내용은 받지 않습니다.");
    }
    // Headers: too many bytes, or too many lines.
    {
        Socket socket(OTHER, server.port());
        socket.send("GET / HTTP/1.1\r\nHost: x\r\n");
        // About 4 kB a line, so the total size is passed long before the lines become many. The
        // blank line that ends the headers is never sent, so the refusal must come while they
        // still arrive.
        const std::string line = "X-Filler: " + std::string(4000, 'a') + "\r\n";
        std::size_t sent = 0;
        while (sent < 200'000'000 && socket.send(line)) {
            sent += line.size();
        }
        EXPECT_LT(sent, 16u * 1024 * 1024) << "refused early";
        EXPECT_EQ(parse_reply(socket.read_all()).status, 431);
    }
    std::vector<std::string> many;
    // The opposite case: lines of about a dozen characters, together well under 2 kB, so their
    // number is what gets refused.
    for (int i = 0; i < 100; ++i) {
        many.push_back("X-Line-" + std::to_string(i) + ": a");
    }
    EXPECT_EQ(ask(server.port(), "GET", "/api/v1/health", many).status, 431);

    // Both sides are in KiB, so the growth must stay under 20 MiB although the loops above are
    // ready to send up to 200 MiB each. Then a normal record and a health request show that the
    // refusals did no harm.
    EXPECT_LT(resident_kib(server.pid()) - before, 20 * 1024) << "nothing was kept whole";
    EXPECT_EQ(send_session(server, token, 1).status, 200);
    EXPECT_EQ(ask(server.port(), "GET", "/api/v1/health").status, 200);
}

// `curl -X POST` with nothing to send gives no length: the request has no body, and is
// answered at once, the next request on the connection too.
TEST_P(Serving, ARequestWithoutALengthHasNoBody) {
    const ServerProcess server(database_, options());
    const Reply empty = ask(server.port(), "POST", "/api/v1/devices");
    EXPECT_EQ(empty.status, 400) << "the handler saw an empty body";
    EXPECT_EQ(error_of(empty), "요청 내용이 비어 있습니다. JSON이 필요합니다.");
    // The same for a DELETE: it gets as far as the check for a login and is refused there, instead
    // of waiting for a body.
    EXPECT_EQ(ask(server.port(), "DELETE", "/api/v1/devices/1").status, 401);

    Socket socket(OTHER, server.port());
    // Both requests leave in one send. If the server waited for a body, or took the next bytes for
    // one, the GET would be swallowed by the POST and get no answer of its own.
    socket.send(
        "POST /api/v1/devices HTTP/1.1\r\nHost: x\r\n\r\n"
        "GET /api/v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string both = socket.read_all();
    EXPECT_EQ(parse_reply(both).status, 400);
    // The search starts at 1 to pass over the first answer's status line at 0, so it finds where
    // the second answer begins.
    const std::size_t second = both.find("HTTP/1.1 ", 1);
    ASSERT_NE(second, std::string::npos) << both;
    EXPECT_EQ(parse_reply(both.substr(second)).status, 200);
}

// The processes of the private PostgreSQL cluster (with_postgres.sh's).
std::vector<pid_t> cluster_processes() {
    const char* data = std::getenv("BYEORISOM_TEST_POSTGRES_DATA");
    std::vector<pid_t> pids;
    if (!data) {
        return pids;
    }
    std::ifstream pid_file(std::filesystem::path(data) / "postmaster.pid");
    pid_t postmaster = 0;
    // PostgreSQL writes the main process's number on the first line of this file. If the file is
    // missing the number stays 0, and the list is returned empty.
    pid_file >> postmaster;
    if (postmaster <= 0) {
        return pids;
    }
    pids.push_back(postmaster);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (!std::all_of(name.begin(), name.end(), ::isdigit)) {
            continue;
        }
        // A process may end between the listing and this read. Its file then reads as empty, no
        // parenthesis is found, and it is skipped.
        const std::string stat = testing::read_file(entry.path() / "stat");
        // The name stands in parentheses and may itself hold spaces or parentheses, so the last
        // closing one is taken. In "42 (postgres) S 17 ..." the text two characters further on
        // starts with the state S, followed by the parent 17.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        if (parent == postmaster) {
            pids.push_back(std::stoi(name));
        }
    }
    return pids;
}

TEST_P(Serving, AFrozenDatabaseGets503AtOnceWhileTheGameAndHealthAnswer) {
    if (GetParam() != Backend::postgres) {
        GTEST_SKIP() << "a paused database server is PostgreSQL's case";
    }
    write_file(web_ / "index.html", "<!doctype html><canvas></canvas>");
    const ServerProcess server(database_, options());
    const std::string token = pair(server);
    // Shows that the database works before it is paused, so a later 503 comes from the pause.
    ASSERT_EQ(send_session(server, token, 1).status, 200);
    // The whole cluster is stopped, not just the main process: each connection has a process of
    // its own, which would go on answering. A stopped process keeps its connections open, so the
    // server sees silence and not a broken connection.
    const std::vector<pid_t> cluster = cluster_processes();
    ASSERT_FALSE(cluster.empty()) << "BYEORISOM_TEST_POSTGRES_DATA names the cluster";
    for (const pid_t pid : cluster) {
        ::kill(pid, SIGSTOP);
    }
    const auto database_answers = [&] {
        return json::parse(ask(server.port(), "GET", "/api/v1/health").body)["database"] == true;
    };
    EXPECT_TRUE(eventually([&] { return !database_answers(); })) << "health says so";
    // The checks between stopping and resuming are EXPECT, not ASSERT: a failed one must not leave
    // the test early, or the cluster would stay stopped for the tests that follow.
    const Reply refused = send_session(server, token, 2);
    EXPECT_EQ(refused.status, 503);
    EXPECT_NE(error_of(refused).find("데이터베이스가 응답하지 않습니다"), std::string::npos)
        << refused.body;
    EXPECT_EQ(ask(server.port(), "GET", "/").status, 200) << "the game's page never waits";
    for (const pid_t pid : cluster) {
        ::kill(pid, SIGCONT);
    }
    EXPECT_TRUE(eventually(database_answers));
    // The session that was refused is sent again with the same id and now succeeds, as a tablet's
    // second try would.
    EXPECT_EQ(send_session(server, token, 2).status, 200);
}

TEST_P(Serving, AFullDiskIsSaidPlainlyAndNothingAcknowledgedIsLost) {
    if (GetParam() != Backend::sqlite) {
        GTEST_SKIP() << "the server's own files fill up with SQLite";
    }
    std::string token;
    {
        // Pairs on a normal disk, and this server ends with the block, so its writes take nothing
        // from the room counted below.
        const ServerProcess paired_once(database_, options());
        token = pair(paired_once);
    }
    // Room for a few hundred kilobytes more, then none.
    const testing::Environment full_disk = {
        {"LD_PRELOAD", BYEORISOM_FULL_DISK_PRELOAD},
        {"BYEORISOM_TEST_DISK_BYTES", std::to_string(256 * 1024)},
        {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    std::set<int> acknowledged;
    std::string refusal;
    std::string last_log;
    {
        ServerProcess server(database_, options(), 0, full_disk);
        // Ends at the first refusal. The bound of 1000 is there for a disk that never fills up,
        // and the check of the refusal's text then fails.
        for (int session = 1; session <= 1000 && refusal.empty(); ++session) {
            const Reply reply = send_session(server, token, session);
            if (reply.status == 200) {
                acknowledged.insert(session);
            } else {
                EXPECT_EQ(reply.status, 503);
                refusal = error_of(reply);
            }
        }
        EXPECT_EQ(error_of(send_session(server, token, 1001)), refusal) << "and again";
        server.stop();
        // Read while the server object exists, since the log lies in a folder that is removed with
        // it.
        last_log = server.log();
    }
    EXPECT_FALSE(acknowledged.empty());
    EXPECT_EQ(refusal, "서버의 저장 공간이 가득 찼습니다. 관리자에게 알려 주세요.") << last_log;
    // Opens the same database without the limit, as after room was made on the disk.
    const ServerProcess server(database_, options());
    const std::string cookie = [&] {
        const Reply reply = ask(server.port(), "POST", "/api/v1/login", {},
                                R"({"login":"admin","password":"admin-password-7319"})");
        // A Set-Cookie value has the form "name=value; attributes". A client sends back just the
        // part before the first semicolon.
        return reply.header("set-cookie").substr(0, reply.header("set-cookie").find(';'));
    }();
    const std::string file =
        ask(server.port(), "GET", "/api/v1/players/" + std::to_string(player_) + "/sessions.csv",
            {"Cookie: " + cookie})
            .body;
    // Each session is one line, so with 3 acknowledged the file has 4 line ends. The match is
    // exact: a session that was refused but stored all the same would fail here too.
    EXPECT_EQ(static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n')),
              acknowledged.size() + 1)
        << "every acknowledged session, under the header";
}

TEST_P(Serving, TheLogHasOneLinePerRequestWithItsRouteAndNeverAnIdOrQuery) {
    write_file(web_ / "index.html", "<!doctype html><canvas></canvas>");
    auto server = std::make_unique<ServerProcess>(database_, options());
    const std::string token = pair(*server);
    // The path holds the player's id and the query a name, while the next two requests carry the
    // token in a query and in an unknown path. The checks below look for all of them in the log.
    ask(server->port(), "GET",
        "/api/v1/players/" + std::to_string(player_) + "/medicines?player=김영희",
        {"Authorization: Bearer " + token});
    ask(server->port(), "GET", "/index.html?token=" + token);
    ask(server->port(), "GET", "/no-such-file-" + token);
    // The log is read after the server has ended, so the line for its stop is in it and nothing is
    // still to be written.
    server->stop();
    const std::string log = server->log();
    // The id is replaced by its place in the route, :id, and a path that matches nothing is logged
    // as "-", since it could hold anything a client typed. The time has milliseconds and an
    // offset, the duration one decimal.
    const std::regex line(
        R"((^|\n)\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d{4} GET /api/v1/players/:id/medicines 200 \d+\.\dms\n)");
    EXPECT_TRUE(std::regex_search(log, line)) << log;
    EXPECT_NE(log.find(" GET /index.html 200 "), std::string::npos) << log;
    EXPECT_NE(log.find(" GET - 404 "), std::string::npos) << log;
    EXPECT_NE(log.find(" 시작: http://127.0.0.1:"), std::string::npos) << log;
    EXPECT_NE(log.find(" 멈춤\n"), std::string::npos) << log;
    // The id is looked for between slashes because its bare digits could also occur in a time or a
    // port. The single question mark covers queries as a whole.
    for (const std::string& secret :
         {token, std::string("김영희"), std::string("?"), "/" + std::to_string(player_) + "/"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds " << secret;
    }
}

// Each test of this fixture runs once for each database and is named after it. ServingStart takes
// no parameter and runs once.
INSTANTIATE_TEST_SUITE_P(Databases, Serving, ::testing::Values(Backend::sqlite, Backend::postgres),
                         testing::backend_name);

}  // namespace
}  // namespace byeorisom::server
