// The API of the real server over HTTP on 127.0.0.1, with SQLite and with PostgreSQL:
// pairing, centre and home devices and what each reaches, residents' names told apart,
// records kept once and whole and by their player, each resident's progress, the files
// byte for byte, every route with every kind of caller, the sign-in limits, oversized and
// broken bodies, secrets never in the clear, many tablets at once, a SIGKILL while tablets
// send, and two server processes on one database.
#include "api.hpp"

#include <httplib.h>

#include <atomic>
#include <map>
#include <nlohmann/json.hpp>

#include "record_lines.hpp"
#include "server_process.hpp"

namespace byeorisom::server {
namespace {

using nlohmann::json;
using testing::Backend;
using testing::ServerProcess;

constexpr const char* SESSIONS = "vantel_55_medication_prospective_sessions.csv";
constexpr const char* ANSWERS = "vantel_55_medication_prospective_answers.csv";
constexpr const char* ADMIN_PASSWORD = "admin-password-7319";
constexpr const char* KIM_PASSWORD = "kim-password-5521";
constexpr const char* LEE_PASSWORD = "lee-password-8842";
constexpr const char* PARK_PASSWORD = "park-password-4410";

// A session's id, unique to the player: every test plays with players of its own.
std::string hex_id(std::int64_t player, int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016x", static_cast<unsigned long long>(player),
                  static_cast<unsigned>(n));
    return text;
}

std::string session_line(const std::string& started_at, int score) {
    return "vantel_55_medication_prospective,completed," + started_at + "," + started_at +
           ",60,ko,1,5,0,0,0," + std::to_string(score) + "\r\n";
}

std::string answer_line(const std::string& started_at, int question) {
    return started_at + ",1," + std::to_string(question) + ",time,혈압약,아침,아침,1,1500\r\n";
}

// One session of play as a tablet sends it: the session record and its answers.
json session_records(int session, std::int64_t player, const std::string& started_at,
                     int answers = 3) {
    json records = json::array();
    records.push_back({{"id", hex_id(player, session) + "-s"},
                       {"player", player},
                       {"file", SESSIONS},
                       {"text", session_line(started_at, session)}});
    for (int a = 1; a <= answers; ++a) {
        records.push_back({{"id", hex_id(player, session) + "-a" + std::to_string(a)},
                           {"player", player},
                           {"file", ANSWERS},
                           {"text", answer_line(started_at, a)}});
    }
    return records;
}

// The record with one field set to `value`, or left out for null.
json changed(json record, const char* field, const json& value) {
    if (value.is_null()) {
        record.erase(field);
    } else {
        record[field] = value;
    }
    return record;
}

// One server per database for the whole suite: every password hash costs a noticeable
// part of a second, so accounts are made and signed in once, and each test makes its own
// players and tablets.
struct Suite {
    testing::TempFolder folder;
    std::string database;
    std::unique_ptr<ServerProcess> server;
    std::map<std::string, std::string> cookies;  // login → a signed-in session cookie
    int players_made = 0;
};

class Api : public ::testing::TestWithParam<Backend> {
  protected:
    static std::map<Backend, std::unique_ptr<Suite>>& suites() {
        static std::map<Backend, std::unique_ptr<Suite>> all;
        return all;
    }
    static void TearDownTestSuite() { suites().clear(); }

    void SetUp() override {
        std::unique_ptr<Suite>& suite = suites()[GetParam()];
        if (!suite) {
            auto made = std::make_unique<Suite>();
            made->database = testing::empty_database(GetParam(), made->folder);
            if (made->database.empty()) {
                GTEST_SKIP()
                    << "BYEORISOM_TEST_POSTGRES_URL is not set (run through with_postgres.sh)";
            }
            for (const auto& [login, password, admin] :
                 {std::tuple{"admin", ADMIN_PASSWORD, true}, std::tuple{"kim", KIM_PASSWORD, false},
                  std::tuple{"lee", LEE_PASSWORD, false},
                  std::tuple{"park", PARK_PASSWORD, false}}) {
                std::vector<std::string> args = {"add-caregiver", login, "--database",
                                                 made->database};
                if (admin) {
                    args.push_back("--admin");
                }
                ASSERT_EQ(testing::run_cli(args, std::string(password) + "\n").status, 0);
            }
            made->server = std::make_unique<ServerProcess>(made->database);
            ASSERT_NE(made->server->port(), 0);
            suite = std::move(made);
        }
        suite_ = suite.get();
        database_ = suite_->database;
        kims_player_ = new_player("김영희", {"kim"});
    }

    ServerProcess& server() const { return *suite_->server; }

    httplib::Client client(const ServerProcess* server = nullptr) const {
        httplib::Client http("127.0.0.1", (server ? server : suite_->server.get())->port());
        http.set_read_timeout(60);
        return http;
    }

    httplib::Headers with_origin(const std::string& cookie) const {
        return {{"Cookie", cookie}, {"Origin", server().origin()}};
    }

    // The session cookie (`byeorisom_session=…`) of a new sign-in.
    std::string sign_in(const std::string& login, const std::string& password,
                        const ServerProcess* server = nullptr) {
        auto http = client(server);
        const auto res =
            http.Post("/api/v1/login", json{{"login", login}, {"password", password}}.dump(),
                      "application/json");
        EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
        if (!res) {
            return {};
        }
        const std::string cookie = res->get_header_value("Set-Cookie");
        return cookie.substr(0, cookie.find(';'));
    }

    // A session of `login` kept for the suite.
    std::string cookie(const std::string& login) {
        std::string& kept = suite_->cookies[login];
        if (kept.empty()) {
            kept = sign_in(login, login == "admin" ? ADMIN_PASSWORD
                                  : login == "kim" ? KIM_PASSWORD
                                                   : LEE_PASSWORD);
        }
        return kept;
    }

    // A player of this test: the suite's server holds every test's, so each one's note
    // tells it apart from another of the same name.
    std::int64_t new_player(const std::string& name, const std::vector<std::string>& caregivers) {
        auto http = client();
        const std::string note =
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
                .substr(0, 30) +
            " " + std::to_string(++suite_->players_made);
        const auto made =
            http.Post("/api/v1/players", with_origin(cookie("admin")),
                      json{{"name", name}, {"note", note}}.dump(), "application/json");
        EXPECT_EQ(made ? made->status : 0, 201);
        const std::int64_t id = json::parse(made->body)["id"];
        const auto assigned = http.Put("/api/v1/players/" + std::to_string(id) + "/caregivers",
                                       with_origin(cookie("admin")),
                                       json{{"logins", caregivers}}.dump(), "application/json");
        EXPECT_EQ(assigned ? assigned->status : 0, 200);
        return id;
    }

    std::string pair_tablet(const ServerProcess* server = nullptr) {
        auto http = client(server);
        const httplib::Headers headers = {
            {"Cookie", cookie("admin")},
            {"Origin", (server ? server : suite_->server.get())->origin()}};
        const auto code = http.Post("/api/v1/pair-codes", headers, "", "application/json");
        EXPECT_EQ(code ? code->status : 0, 201);
        const auto paired =
            http.Post("/api/v1/devices", json{{"code", json::parse(code->body)["code"]}}.dump(),
                      "application/json");
        EXPECT_EQ(paired ? paired->status : 0, 201);
        return json::parse(paired->body)["device_token"].get<std::string>();
    }

    // A device paired with a code made as `code_body` says (a resident's, a label).
    std::string pair_device(const json& code_body) {
        auto http = client();
        const auto code = http.Post("/api/v1/pair-codes", with_origin(cookie("admin")),
                                    code_body.dump(), "application/json");
        EXPECT_EQ(code ? code->status : 0, 201) << (code ? code->body : "");
        const auto paired =
            http.Post("/api/v1/devices", json{{"code", json::parse(code->body)["code"]}}.dump(),
                      "application/json");
        EXPECT_EQ(paired ? paired->status : 0, 201);
        return json::parse(paired->body)["device_token"].get<std::string>();
    }

    json device_players(const std::string& token) {
        auto http = client();
        const auto res = http.Get("/api/v1/players", {{"Authorization", "Bearer " + token}});
        EXPECT_TRUE(res && res->status == 200);
        return res ? json::parse(res->body) : json::array();
    }

    httplib::Result send(const std::string& token, const json& records,
                         const ServerProcess* server = nullptr) {
        auto http = client(server);
        return http.Post("/api/v1/records", {{"Authorization", "Bearer " + token}},
                         json{{"records", records}}.dump(), "application/json");
    }

    std::string csv(const std::string& cookie, std::int64_t player, const char* file,
                    const ServerProcess* server = nullptr) {
        auto http = client(server);
        const auto res = http.Get("/api/v1/players/" + std::to_string(player) + "/" + file,
                                  {{"Cookie", cookie}});
        EXPECT_TRUE(res && res->status == 200);
        return res ? res->body : std::string();
    }

    Suite* suite_ = nullptr;
    std::string database_;
    std::int64_t kims_player_ = 0;
};

TEST_P(Api, HealthAndThePageAreServedWithoutSignIn) {
    auto http = client();
    const auto health = http.Get("/api/v1/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(json::parse(health->body),
              json({{"server", "byeorisom"}, {"api", 1}, {"database", true}}));
    const auto page = http.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<canvas"), std::string::npos);
    const auto outside = http.Get("/../CMakeLists.txt");
    EXPECT_TRUE(outside && outside->body.find("cmake_minimum_required") == std::string::npos);
}

TEST_P(Api, ATabletPairsOnceAndListsThePlayersWhoPlayThere) {
    auto http = client();
    const auto wrong = http.Post("/api/v1/devices", R"({"code":"000000"})", "application/json");
    EXPECT_EQ(wrong->status, 401);
    EXPECT_EQ(json::parse(wrong->body)["error"], "연결 번호가 맞지 않거나 시간이 지났습니다.");

    const std::string code =
        testing::run_cli({"pair-code", "--database", database_}).out.substr(0, 6);
    const auto first =
        http.Post("/api/v1/devices", json{{"code", code}}.dump(), "application/json");
    EXPECT_EQ(first->status, 201);
    const auto again =
        http.Post("/api/v1/devices", json{{"code", code}}.dump(), "application/json");
    EXPECT_EQ(again->status, 401) << "a code pairs one tablet";

    const std::string token = json::parse(first->body)["device_token"];
    const std::string admin = cookie("admin");
    const auto archived = http.Post("/api/v1/players", with_origin(admin), R"({"name":"가나다"})",
                                    "application/json");
    ASSERT_EQ(archived->status, 201);
    const std::int64_t archived_id = json::parse(archived->body)["id"];
    const std::int64_t other = new_player("박민수", {});
    EXPECT_EQ(http.Patch("/api/v1/players/" + std::to_string(archived_id), with_origin(admin),
                         R"({"archived":true})", "application/json")
                  ->status,
              200);

    const auto players = http.Get("/api/v1/players", {{"Authorization", "Bearer " + token}});
    const json list = json::parse(players->body);
    std::vector<std::int64_t> ids;
    std::vector<std::string> names;
    for (const json& player : list) {
        ids.push_back(player["id"]);
        names.push_back(player["name"]);
        EXPECT_EQ(player.size(), 5u)
            << "a tablet sees ids, names, notes, 천천히 보기 and the level to go on from only: "
            << player.dump();
        EXPECT_EQ(player["slow_feedback"], false) << player.dump();
    }
    for (const std::int64_t id : {kims_player_, other}) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << list.dump();
    }
    EXPECT_EQ(std::find(ids.begin(), ids.end(), archived_id), ids.end()) << "archived";
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << list.dump();

    // 천천히 보기, set on the dashboard, is what the tablet then reads for that player alone.
    const std::string path = "/api/v1/players/" + std::to_string(other);
    const auto set =
        http.Patch(path, with_origin(admin), R"({"slow_feedback":true})", "application/json");
    ASSERT_EQ(set->status, 200) << set->body;
    EXPECT_EQ(json::parse(set->body)["slow_feedback"], true) << set->body;
    const auto bad =
        http.Patch(path, with_origin(admin), R"({"slow_feedback":"yes"})", "application/json");
    EXPECT_EQ(bad->status, 400) << bad->body;
    EXPECT_EQ(json::parse(bad->body)["error"], "'slow_feedback' 값은 true 또는 false여야 합니다.");
    const json after =
        json::parse(http.Get("/api/v1/players", {{"Authorization", "Bearer " + token}})->body);
    for (const json& player : after) {
        EXPECT_EQ(player["slow_feedback"], player["id"] == other) << after.dump();
    }
}

TEST_P(Api, RecordsAreKeptOnceWholeAndGivenBackAsTheGameWritesThem) {
    const std::string token = pair_tablet();
    const json later = session_records(1, kims_player_, "2026-12-16T10:00:00");
    const json earlier = session_records(2, kims_player_, "2026-12-15T09:30:00");

    auto first = send(token, later);
    ASSERT_EQ(first->status, 200) << first->body;
    EXPECT_EQ(json::parse(first->body), json({{"stored", 4}, {"duplicates", 0}}));
    auto again = send(token, later);
    EXPECT_EQ(json::parse(again->body), json({{"stored", 0}, {"duplicates", 4}}));

    // One bad line refuses the whole batch, with the reason.
    json mixed = earlier;
    mixed.push_back(
        {{"id", hex_id(kims_player_, 3) + "-s"},
         {"player", kims_player_},
         {"file", SESSIONS},
         {"text", "vantel_55_medication_prospective,completed,2026-12-16T10:00:00\r\n"}});
    const auto refused = send(token, mixed);
    EXPECT_EQ(refused->status, 422);
    EXPECT_NE(json::parse(refused->body)["error"].get<std::string>().find("기록 5"),
              std::string::npos)
        << refused->body;
    EXPECT_EQ(send(token, earlier)->body, json({{"stored", 4}, {"duplicates", 0}}).dump())
        << "nothing of the refused batch was kept";

    const std::string kim = cookie("kim");
    EXPECT_EQ(csv(kim, kims_player_, "sessions.csv"), file_header(RecordFile::sessions) +
                                                          session_line("2026-12-15T09:30:00", 2) +
                                                          session_line("2026-12-16T10:00:00", 1));
    std::string answers = file_header(RecordFile::answers);
    for (const char* started : {"2026-12-15T09:30:00", "2026-12-16T10:00:00"}) {
        for (int a = 1; a <= 3; ++a) {
            answers += answer_line(started, a);
        }
    }
    const std::string got = csv(kim, kims_player_, "answers.csv");
    EXPECT_EQ(got, answers);
    EXPECT_TRUE(got.starts_with("\xEF\xBB\xBF"));
}

TEST_P(Api, RecordBatchesThatCannotBeStoredAreRefusedWithTheirReason) {
    const std::string token = pair_tablet();
    const json good = session_records(1, kims_player_, "2026-12-16T10:00:00", 0)[0];
    struct Case {
        json records;
        int status;
        std::string reason_part;
    };
    json too_many = json::array();
    for (int i = 0; i < 501; ++i) {
        too_many.push_back(good);
    }
    const std::vector<Case> cases = {
        {json::array({changed(good, "player", 9999)}), 422, "9999"},
        {json::array({changed(good, "file", "../../etc/passwd")}), 422, "file"},
        {json::array({changed(good, "id", "1-s")}), 422, "id"},
        {json::array({changed(good, "id", hex_id(kims_player_, 1) + "-a1")}), 422, "id"},
        {json::array({changed(good, "text", "x,y\r\n")}), 422, "12개"},
        {json::array({changed(good, "player", "3")}), 422, "player"},
        {json::array({changed(good, "text", nullptr), good}), 422, "기록 1"},
        {too_many, 422, "500"},
    };
    for (const Case& c : cases) {
        const auto res = send(token, c.records);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.records.dump().substr(0, 200);
        EXPECT_NE(res->body.find(c.reason_part), std::string::npos)
            << "expected a reason naming " << c.reason_part << ", got " << res->body;
    }
    const std::string kim = cookie("kim");
    EXPECT_EQ(csv(kim, kims_player_, "sessions.csv"), file_header(RecordFile::sessions));
}

TEST_P(Api, EachCallerReachesOnlyWhatIsTheirs) {
    const std::string token = pair_tablet();
    // Signed in afresh: this test signs out at its end.
    const std::string kim = sign_in("kim", KIM_PASSWORD);
    const std::string lee = cookie("lee");
    const std::string player = "/api/v1/players/" + std::to_string(kims_player_);
    auto http = client();

    struct Endpoint {
        std::string method;
        std::string path;
        std::string body;
    };
    const std::vector<Endpoint> caregiver_endpoints = {
        {"GET", "/api/v1/me", ""},
        {"GET", player + "/sessions.csv", ""},
        {"GET", player + "/answers.csv", ""},
        {"PUT", player + "/medicines", R"({"medicines":[]})"},
        {"POST", "/api/v1/players", R"({"name":"x"})"},
        {"PATCH", player, R"({"name":"x"})"},
        {"PUT", player + "/caregivers", R"({"logins":[]})"},
        {"GET", "/api/v1/caregivers", ""},
        {"POST", "/api/v1/pair-codes", ""},
        {"GET", "/api/v1/devices", ""},
        {"DELETE", "/api/v1/devices/1", ""},
        {"POST", "/api/v1/logout", ""},
    };
    const auto call = [&](const Endpoint& e, const httplib::Headers& headers) {
        httplib::Request req;
        req.method = e.method;
        req.path = e.path;
        req.headers = headers;
        req.body = e.body;
        if (!e.body.empty()) {
            req.set_header("Content-Type", "application/json");
        }
        const auto res = http.send(req);
        return res ? res->status : 0;
    };
    for (const Endpoint& e : caregiver_endpoints) {
        EXPECT_EQ(call(e, {{"Origin", server().origin()}}), 401)
            << "no session: " << e.method << ' ' << e.path;
        EXPECT_EQ(call(e, {{"Authorization", "Bearer " + token}, {"Origin", server().origin()}}),
                  403)
            << "a tablet: " << e.method << ' ' << e.path;
    }
    for (const Endpoint& e :
         std::vector<Endpoint>(caregiver_endpoints.begin() + 1, caregiver_endpoints.begin() + 4)) {
        EXPECT_EQ(call(e, with_origin(lee)), 404) << "another caregiver's player: " << e.path;
        EXPECT_EQ(call(e, with_origin(kim)), 200) << "their own player: " << e.path;
    }
    for (const Endpoint& e :
         std::vector<Endpoint>(caregiver_endpoints.begin() + 4, caregiver_endpoints.end() - 1)) {
        EXPECT_EQ(call(e, with_origin(kim)), 403) << "not an admin: " << e.method << ' ' << e.path;
    }
    // A session cookie alone is no proof the request came from this server's pages.
    const Endpoint medicines = caregiver_endpoints[3];
    EXPECT_EQ(call(medicines, {{"Cookie", kim}}), 403) << "no Origin";
    EXPECT_EQ(call(medicines, {{"Cookie", kim}, {"Origin", "http://evil.example"}}), 403);

    // Lee's list does not show Kim's player; a caregiver's cookie cannot add records.
    const json lees = json::parse(http.Get("/api/v1/players", {{"Cookie", lee}})->body);
    for (const json& player : lees) {
        EXPECT_NE(player["id"], kims_player_) << lees.dump();
    }
    EXPECT_EQ(call({"POST", "/api/v1/records", R"({"records":[]})"}, with_origin(kim)), 403);

    // A revoked tablet is turned away on its next send and list.
    const std::string admin = cookie("admin");
    const json devices = json::parse(http.Get("/api/v1/devices", {{"Cookie", admin}})->body);
    ASSERT_FALSE(devices.empty());
    // The newest tablet is this test's.
    EXPECT_EQ(devices.back()["revoked"], false);
    EXPECT_EQ(
        call({"DELETE", "/api/v1/devices/" + devices.back()["id"].dump(), ""}, with_origin(admin)),
        204);
    EXPECT_EQ(send(token, session_records(1, kims_player_, "2026-12-16T10:00:00"))->status, 401);
    EXPECT_EQ(http.Get("/api/v1/players", {{"Authorization", "Bearer " + token}})->status, 401);
    EXPECT_EQ(http.Get("/api/v1/players", {{"Authorization", "Bearer nonsense"}})->status, 401);

    // Signing out ends the session.
    EXPECT_EQ(call({"POST", "/api/v1/logout", ""}, with_origin(kim)), 204);
    EXPECT_EQ(call({"GET", "/api/v1/me", ""}, {{"Cookie", kim}}), 401);
}

// Every route of the server's own table, tried with every kind of caller: nobody, a
// revoked tablet, a tablet, a caregiver and an admin, each from this server's pages, from
// another site and with no Origin. Bodies are empty, so a caller let through gets the
// handler's own answer (mostly 400) and nothing is changed.
TEST_P(Api, EveryRouteAnswersEachKindOfCallerAsItsRowSays) {
    enum class Kind { nobody, revoked_tablet, tablet, caregiver, admin };
    enum class From { other_site, no_origin, own_pages };
    const std::string token = pair_tablet();
    const std::string revoked = pair_tablet();
    const std::string admin = sign_in("admin", ADMIN_PASSWORD);
    const std::string kim = sign_in("kim", KIM_PASSWORD);
    auto http = client();
    const json devices = json::parse(http.Get("/api/v1/devices", {{"Cookie", admin}})->body);
    ASSERT_EQ(
        http.Delete("/api/v1/devices/" + devices.back()["id"].dump(), with_origin(admin))->status,
        204);

    // 0: let through to the handler.
    const auto expected = [](const RouteRule& rule, Kind kind, From from) {
        const bool cookie = kind == Kind::caregiver || kind == Kind::admin;
        const bool tablet_may =
            rule.callers == Callers::device || rule.callers == Callers::device_or_caregiver;
        if (rule.callers == Callers::anyone) {
            return rule.change == Change::sign_in && from == From::other_site ? 403 : 0;
        }
        if (kind == Kind::nobody || kind == Kind::revoked_tablet) {
            return 401;
        }
        if (kind == Kind::tablet) {
            return tablet_may ? 0 : 403;
        }
        if (rule.callers == Callers::device) {
            return 403;
        }
        if (cookie && rule.change == Change::state && from != From::own_pages) {
            return 403;
        }
        return rule.callers == Callers::admin && kind != Kind::admin ? 403 : 0;
    };

    std::vector<RouteRule> rules = RecordsServer::routes();
    // Signing out ends the sessions this test uses: tried last.
    std::stable_partition(rules.begin(), rules.end(),
                          [](const RouteRule& rule) { return rule.path != "/api/v1/logout"; });
    int tried = 0;
    for (const RouteRule& rule : rules) {
        std::string path(rule.path);
        const std::string id =
            path.starts_with("/api/v1/players/") ? std::to_string(kims_player_) : "987654321";
        for (std::size_t at; (at = path.find("(\\d+)")) != std::string::npos;) {
            path.replace(at, 5, id);
        }
        for (std::size_t at; (at = path.find("\\.")) != std::string::npos;) {
            path.erase(at, 1);
        }
        for (const From from : {From::other_site, From::no_origin, From::own_pages}) {
            for (const Kind kind :
                 {Kind::nobody, Kind::revoked_tablet, Kind::tablet, Kind::caregiver, Kind::admin}) {
                httplib::Request req;
                req.method = std::string(rule.method);
                req.path = path;
                if (from != From::no_origin) {
                    req.set_header("Origin", from == From::own_pages ? server().origin()
                                                                     : "http://evil.example");
                }
                if (kind == Kind::tablet || kind == Kind::revoked_tablet) {
                    req.set_header("Authorization",
                                   "Bearer " + (kind == Kind::tablet ? token : revoked));
                } else if (kind != Kind::nobody) {
                    req.set_header("Cookie", kind == Kind::admin ? admin : kim);
                }
                const auto res = http.send(req);
                ASSERT_TRUE(res) << rule.method << ' ' << path;
                const int want = expected(rule, kind, from);
                const std::string what = std::string(rule.method) + ' ' + path + " caller " +
                                         std::to_string(static_cast<int>(kind)) + " from " +
                                         std::to_string(static_cast<int>(from)) + ": " + res->body;
                if (want == 0) {
                    EXPECT_NE(res->status, 401) << what;
                    EXPECT_NE(res->status, 403) << what;
                } else {
                    EXPECT_EQ(res->status, want) << what;
                }
                ++tried;
            }
        }
    }
    EXPECT_EQ(tried, static_cast<int>(rules.size()) * 15);
    EXPECT_EQ(http.Get("/api/v1/me", {{"Cookie", kim}})->status, 401) << "signed out at the end";
}

TEST_P(Api, TheSessionCookieIsHttpOnlyStrictAndSecureBehindHttps) {
    auto http = client();
    const std::string body = json{{"login", "kim"}, {"password", KIM_PASSWORD}}.dump();
    const std::string plain =
        http.Post("/api/v1/login", body, "application/json")->get_header_value("Set-Cookie");
    for (const char* flag : {"HttpOnly", "SameSite=Strict", "Path=/"}) {
        EXPECT_NE(plain.find(flag), std::string::npos) << plain;
    }
    EXPECT_EQ(plain.find("Secure"), std::string::npos) << plain;
    const std::string proxied =
        http.Post("/api/v1/login", {{"X-Forwarded-Proto", "https"}}, body, "application/json")
            ->get_header_value("Set-Cookie");
    EXPECT_NE(proxied.find("; Secure"), std::string::npos) << proxied;
    const std::string me =
        http.Get("/api/v1/me", {{"Cookie", plain.substr(0, plain.find(';'))}})->body;
    EXPECT_EQ(json::parse(me), json({{"login", "kim"}, {"admin", false}}));
}

TEST_P(Api, WrongPasswordsSlowGuessingAndLockOnlyTheLoginFromThatAddress) {
    auto http = client();
    // Each attempt names its address the way a reverse proxy on this computer does.
    const auto attempt = [&](const std::string& login, const std::string& password,
                             const std::string& address) {
        const auto res =
            http.Post("/api/v1/login", {{"X-Forwarded-For", "10.0.0.1, " + address}},
                      json{{"login", login}, {"password", password}}.dump(), "application/json");
        return std::pair{res->status, json::parse(res->body)};
    };
    // An unknown login and a wrong password get the same answer.
    const auto unknown = attempt("nobody", "whatever-1", "198.51.100.1");
    const auto wrong = attempt("park", "whatever-2", "198.51.100.2");
    EXPECT_EQ(unknown, wrong);
    EXPECT_EQ(wrong.first, 401);
    EXPECT_EQ(wrong.second["error"], "아이디 또는 비밀번호가 맞지 않습니다.");

    // Wrong passwords for one login from many addresses: each answered, and the owner
    // signs in from yet another.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(attempt("park", "wrong", "198.51.100." + std::to_string(10 + i)).first, 401);
    }
    EXPECT_EQ(attempt("park", PARK_PASSWORD, "198.51.100.99").first, 200);

    // Five failures from one address lock that login there, and only there.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(attempt("park", "wrong", "203.0.113.5").first, 401);
    }
    const auto locked = attempt("park", PARK_PASSWORD, "203.0.113.5");
    EXPECT_EQ(locked.first, 429) << "locked even for the right password";
    EXPECT_NE(locked.second["error"].get<std::string>().find("15분"), std::string::npos);
    EXPECT_EQ(attempt("park", PARK_PASSWORD, "203.0.113.6").first, 200);

    // Fifteen minutes later, as the database sees it.
    const auto connection = connect(database_);
    connection->run("UPDATE sign_in_failures SET at = at - 901");
    EXPECT_EQ(attempt("park", PARK_PASSWORD, "203.0.113.5").first, 200);
}

TEST_P(Api, AHostileNameIsStoredAndGivenBackLiterally) {
    const std::string hostile = "'); DROP TABLE records;--<script>alert(1)</script>";
    const std::string admin = cookie("admin");
    auto http = client();
    const auto made = http.Post("/api/v1/players", with_origin(admin),
                                json{{"name", hostile}}.dump(), "application/json");
    ASSERT_EQ(made->status, 201);
    const std::int64_t id = json::parse(made->body)["id"];
    const std::string token = pair_tablet();
    ASSERT_EQ(send(token, session_records(7, id, "2026-12-16T10:00:00"))->status, 200);

    const json tablet =
        json::parse(http.Get("/api/v1/players", {{"Authorization", "Bearer " + token}})->body);
    const auto by_id = [id](const json& list) {
        for (const json& player : list) {
            if (player["id"] == id) {
                return player;
            }
        }
        return json();
    };
    EXPECT_EQ(by_id(tablet)["name"], hostile) << tablet.dump();
    const json dashboard = json::parse(http.Get("/api/v1/players", {{"Cookie", admin}})->body);
    EXPECT_EQ(by_id(dashboard)["name"], hostile);
    EXPECT_EQ(by_id(dashboard)["last_session"], "2026-12-16T10:00:00");
    EXPECT_NE(csv(admin, id, "sessions.csv").find(session_line("2026-12-16T10:00:00", 7)),
              std::string::npos);
}

TEST_P(Api, OversizedAndBrokenBodiesAreRefusedWhileRecordsKeepArriving) {
    const std::string token = pair_tablet();
    auto http = client();
    const auto huge = http.Post("/api/v1/records", {{"Authorization", "Bearer " + token}},
                                std::string(2 * 1024 * 1024, ' '), "application/json");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    EXPECT_FALSE(json::parse(huge->body)["error"].get<std::string>().empty());

    const auto broken = http.Post("/api/v1/records", {{"Authorization", "Bearer " + token}},
                                  R"({"records": [)", "application/json");
    EXPECT_EQ(broken->status, 400);
    EXPECT_NE(json::parse(broken->body)["error"].get<std::string>().find("JSON"),
              std::string::npos);

    EXPECT_EQ(send(token, session_records(1, kims_player_, "2026-12-16T10:00:00"))->status, 200);
}

TEST_P(Api, MedicineListsAreCheckedAndReadByTheTablet) {
    const std::string token = pair_tablet();
    const std::string kim = cookie("kim");
    const std::string path = "/api/v1/players/" + std::to_string(kims_player_) + "/medicines";
    auto http = client();
    EXPECT_EQ(json::parse(http.Get(path, {{"Authorization", "Bearer " + token}})->body),
              json({{"medicines", json::array()}}));

    const json list = {{"medicines",
                        {{{"name", " 혈압약 "}, {"time", "아침"}, {"rule", "식후"}},
                         {{"name", "수면제"}, {"time", "밤"}, {"rule", "자기 전"}}}}};
    const auto saved = http.Put(path, with_origin(kim), list.dump(), "application/json");
    ASSERT_EQ(saved->status, 200) << saved->body;
    const json read = json::parse(http.Get(path, {{"Authorization", "Bearer " + token}})->body);
    EXPECT_EQ(read["medicines"][0]["name"], "혈압약") << "kept trimmed";
    EXPECT_EQ(read["medicines"].size(), 2u);

    const json one = {{"medicines", {{{"name", "혈압약"}, {"time", "아침"}, {"rule", "식후"}}}}};
    const auto refused = http.Put(path, with_origin(kim), one.dump(), "application/json");
    EXPECT_EQ(refused->status, 422);
    EXPECT_FALSE(json::parse(refused->body)["error"].get<std::string>().empty());
    EXPECT_EQ(
        http.Put(path, {{"Authorization", "Bearer " + token}}, list.dump(), "application/json")
            ->status,
        403)
        << "a tablet reads the list, never writes it";
}

TEST_P(Api, NoSecretIsKeptInTheClearOrLogged) {
    const std::string token = pair_tablet();
    const std::string kim = cookie("kim");
    const std::string session = kim.substr(kim.find('=') + 1);
    ASSERT_EQ(send(token, session_records(1, kims_player_, "2026-12-16T10:00:00"))->status, 200);
    csv(kim, kims_player_, "sessions.csv");

    const std::string log = server().log();
    for (const std::string& secret : {token, session, std::string(KIM_PASSWORD),
                                      std::string("김영희"), std::string("혈압약")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds " << secret;
    }
    if (GetParam() != Backend::sqlite) {
        return;
    }
    std::string bytes;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        bytes += testing::read_file(database_.substr(7) + suffix);
    }
    ASSERT_NE(bytes.find("김영희"), std::string::npos) << "the files were read";
    for (const std::string& secret :
         {token, session, std::string(KIM_PASSWORD), std::string(ADMIN_PASSWORD)}) {
        EXPECT_EQ(bytes.find(secret), std::string::npos)
            << "the database holds a secret in the clear";
    }
}

// A tablet's outbox as the page runs it: each batch sent again until acknowledged.
void send_until_acknowledged(int port, const std::string& token, const json& records) {
    for (int attempt = 0; attempt < 600; ++attempt) {
        httplib::Client http("127.0.0.1", port);
        http.set_connection_timeout(1);
        http.set_read_timeout(5);
        const auto res = http.Post("/api/v1/records", {{"Authorization", "Bearer " + token}},
                                   json{{"records", records}}.dump(), "application/json");
        if (res && res->status == 200) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "a batch was never acknowledged";
}

TEST_P(Api, ServerKilledWhileTabletsSendLosesNothingAndKeepsNothingTwice) {
    const std::string token = pair_tablet();
    const int port = server().port();
    constexpr int TABLETS = 3;
    constexpr int SESSIONS_EACH = 15;
    std::atomic<int> acknowledged = 0;
    std::vector<std::thread> tablets;
    for (int t = 0; t < TABLETS; ++t) {
        tablets.emplace_back([&, t] {
            for (int s = 0; s < SESSIONS_EACH; ++s) {
                const int session = t * 100 + s;
                send_until_acknowledged(
                    port, token,
                    session_records(session, kims_player_,
                                    "2026-12-16T" + std::to_string(10 + t) + ":" +
                                        (s < 10 ? "0" : "") + std::to_string(s) + ":00"));
                ++acknowledged;
            }
        });
    }
    while (acknowledged < 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server().kill_hard();
    suite_->server = std::make_unique<ServerProcess>(database_, port);
    for (std::thread& tablet : tablets) {
        tablet.join();
    }
    const std::string kim = cookie("kim");
    const std::string sessions = csv(kim, kims_player_, "sessions.csv");
    const std::string answers = csv(kim, kims_player_, "answers.csv");
    int session_lines = 0;
    for (std::size_t at = 0; (at = sessions.find("\r\n", at)) != std::string::npos; at += 2) {
        ++session_lines;
    }
    EXPECT_EQ(session_lines, 1 + TABLETS * SESSIONS_EACH);
    for (int t = 0; t < TABLETS; ++t) {
        for (int s = 0; s < SESSIONS_EACH; ++s) {
            const std::string line =
                session_line("2026-12-16T" + std::to_string(10 + t) + ":" + (s < 10 ? "0" : "") +
                                 std::to_string(s) + ":00",
                             t * 100 + s);
            const std::size_t first = sessions.find(line);
            EXPECT_NE(first, std::string::npos) << "lost: " << line;
            EXPECT_EQ(sessions.find(line, first + 1), std::string::npos) << "twice: " << line;
        }
    }
    EXPECT_EQ(answers.size(),
              file_header(RecordFile::answers).size() +
                  TABLETS * SESSIONS_EACH * 3 * answer_line("2026-12-16T10:00:00", 1).size());
}

TEST_P(Api, ManyTabletsAtOnceAreEachAnsweredForTheirOwnBatch) {
    const std::string token = pair_tablet();
    constexpr int TABLETS = 12;
    constexpr int SESSIONS_EACH = 8;
    // Tablets 2k and 2k+1 send the same sessions at the same time, as after a lost answer;
    // every fourth batch of tablet 0 also names a player that does not exist.
    std::vector<std::vector<json>> answers(TABLETS, std::vector<json>(SESSIONS_EACH));
    std::vector<std::vector<int>> statuses(TABLETS, std::vector<int>(SESSIONS_EACH));
    std::vector<std::thread> tablets;
    for (int t = 0; t < TABLETS; ++t) {
        tablets.emplace_back([&, t] {
            for (int s = 0; s < SESSIONS_EACH; ++s) {
                json batch = session_records(
                    t / 2 * 100 + s, kims_player_,
                    "2026-12-17T1" + std::to_string(t / 2) + ":0" + std::to_string(s) + ":00");
                if (t == 0 && s % 4 == 0) {
                    batch.push_back(changed(batch[1], "player", kims_player_ + 1000));
                    batch.back()["id"] = hex_id(kims_player_ + 1000, s);
                }
                const auto res = send(token, batch);
                statuses[t][s] = res ? res->status : 0;
                answers[t][s] = res ? json::parse(res->body, nullptr, false) : json();
            }
        });
    }
    for (std::thread& tablet : tablets) {
        tablet.join();
    }
    for (int pair = 0; pair < TABLETS / 2; ++pair) {
        for (int s = 0; s < SESSIONS_EACH; ++s) {
            const bool refused = pair == 0 && s % 4 == 0;
            const json& first = answers[2 * pair][s];
            const json& second = answers[2 * pair + 1][s];
            EXPECT_EQ(statuses[2 * pair][s], refused ? 422 : 200) << pair << "/" << s;
            ASSERT_EQ(statuses[2 * pair + 1][s], 200) << pair << "/" << s;
            if (refused) {
                EXPECT_EQ(second, (json{{"stored", 4}, {"duplicates", 0}}));
                continue;
            }
            EXPECT_EQ(first.value("stored", 0) + second.value("stored", 0), 4) << first << second;
            EXPECT_EQ(first.value("duplicates", 0) + second.value("duplicates", 0), 4);
        }
    }
    const std::string sessions = csv(cookie("kim"), kims_player_, "sessions.csv");
    int lines = 0;
    for (std::size_t at = 0; (at = sessions.find("\r\n", at)) != std::string::npos; at += 2) {
        ++lines;
    }
    EXPECT_EQ(lines, 1 + TABLETS / 2 * SESSIONS_EACH);
}

TEST_P(Api, TwoServerProcessesOnOneDatabaseServeInterchangeably) {
    const ServerProcess other(database_);
    ASSERT_NE(other.port(), 0);
    // Signed in on one, pairing on the other, records through both.
    const std::string kim = sign_in("kim", KIM_PASSWORD, suite_->server.get());
    const std::string token = pair_tablet(&other);
    const json batch = session_records(1, kims_player_, "2026-12-16T10:00:00");
    EXPECT_EQ(json::parse(send(token, batch, suite_->server.get())->body)["stored"], 4);
    EXPECT_EQ(json::parse(send(token, batch, &other)->body)["duplicates"], 4);
    EXPECT_EQ(send(token, session_records(2, kims_player_, "2026-12-16T11:00:00"), &other)->status,
              200);
    EXPECT_EQ(csv(kim, kims_player_, "sessions.csv", &other),
              csv(kim, kims_player_, "sessions.csv", suite_->server.get()));
    EXPECT_EQ(csv(kim, kims_player_, "sessions.csv", &other),
              file_header(RecordFile::sessions) + session_line("2026-12-16T10:00:00", 1) +
                  session_line("2026-12-16T11:00:00", 2));
}

json by_id(const json& list, std::int64_t id) {
    for (const json& item : list) {
        if (item["id"] == id) {
            return item;
        }
    }
    return json();
}

// Answers of one session that finish levels `first`..`last` (five questions each).
json level_answers(std::int64_t player, int session, const std::string& started_at, int first,
                   int last) {
    json records = json::array();
    int n = 0;
    for (int level = first; level <= last; ++level) {
        for (int question = 1; question <= 5; ++question) {
            records.push_back(
                {{"id", hex_id(player, session) + "-a" + std::to_string(++n)},
                 {"player", player},
                 {"file", ANSWERS},
                 {"text", started_at + "," + std::to_string(level) + "," +
                              std::to_string(question) + ",time,혈압약,아침,아침,1,1500\r\n"}});
        }
    }
    return records;
}

TEST_P(Api, AHomeDeviceReachesItsOwnResidentOnlyAndACentreTabletTheActiveOnes) {
    const std::int64_t other = new_player("이순자", {"kim"});
    const std::int64_t archived = new_player("최옥순", {});
    auto http = client();
    const std::string admin = cookie("admin");
    ASSERT_EQ(http.Patch("/api/v1/players/" + std::to_string(archived), with_origin(admin),
                         R"({"archived":true})", "application/json")
                  ->status,
              200);
    const std::string home =
        pair_device({{"player", kims_player_}, {"label", "김영희 님 댁 휴대폰"}});
    const std::string centre = pair_device(json::object({{"label", "1층 태블릿 2"}}));

    const json homes = device_players(home);
    ASSERT_EQ(homes.size(), 1u) << homes.dump();
    EXPECT_EQ(homes[0]["id"], kims_player_);
    EXPECT_FALSE(by_id(device_players(centre), other).is_null());

    struct Case {
        const std::string* token;
        std::int64_t player;
        int status;
    };
    const auto medicines = [&](std::int64_t player, const std::string& token) {
        return http
            .Get("/api/v1/players/" + std::to_string(player) + "/medicines",
                 {{"Authorization", "Bearer " + token}})
            ->status;
    };
    for (const Case& c : std::vector<Case>{{&home, kims_player_, 200},
                                           {&home, other, 404},
                                           {&home, 999999, 404},
                                           {&centre, other, 200},
                                           {&centre, archived, 404},
                                           {&centre, 999999, 404}}) {
        EXPECT_EQ(medicines(c.player, *c.token), c.status)
            << (c.token == &home ? "home" : "centre") << " reads the medicines of " << c.player;
    }

    // A record for another resident is refused whole and kept nowhere.
    json mixed = session_records(1, kims_player_, "2026-12-16T10:00:00", 1);
    mixed.push_back(session_records(2, other, "2026-12-16T11:00:00", 0)[0]);
    const auto refused = send(home, mixed);
    EXPECT_EQ(refused->status, 403) << refused->body;
    EXPECT_FALSE(json::parse(refused->body)["error"].get<std::string>().empty());
    EXPECT_EQ(csv(admin, other, "sessions.csv"), file_header(RecordFile::sessions));
    EXPECT_EQ(csv(admin, kims_player_, "sessions.csv"), file_header(RecordFile::sessions))
        << "nothing of the refused batch was kept";
    EXPECT_EQ(send(home, session_records(1, kims_player_, "2026-12-16T10:00:00", 1))->status, 200);
    EXPECT_EQ(send(centre, session_records(3, other, "2026-12-16T12:00:00", 1))->status, 200);

    // The dashboard tells the two devices apart, and an admin renames one.
    const json devices = json::parse(http.Get("/api/v1/devices", {{"Cookie", admin}})->body);
    ASSERT_GE(devices.size(), 2u);
    const json home_device = devices[devices.size() - 2];
    const json centre_device = devices.back();
    EXPECT_EQ(home_device["kind"], "home");
    EXPECT_EQ(home_device["label"], "김영희 님 댁 휴대폰");
    EXPECT_EQ(home_device["player"]["id"], kims_player_);
    EXPECT_EQ(centre_device["kind"], "centre");
    EXPECT_TRUE(centre_device["player"].is_null());
    EXPECT_FALSE(centre_device["last_seen"].is_null()) << "it was seen when it sent";
    const std::string path = "/api/v1/devices/" + centre_device["id"].dump();
    const auto renamed =
        http.Patch(path, with_origin(admin), R"({"label":" 2층 태블릿 1 "})", "application/json");
    ASSERT_EQ(renamed->status, 200) << renamed->body;
    EXPECT_EQ(json::parse(renamed->body)["label"], "2층 태블릿 1");
    EXPECT_EQ(http.Patch(path, with_origin(admin), json{{"label", std::string(41, 'x')}}.dump(),
                         "application/json")
                  ->status,
              422);
    EXPECT_EQ(http.Patch(path, with_origin(cookie("kim")), R"({"label":"x"})", "application/json")
                  ->status,
              403);
    EXPECT_EQ(http.Patch(path, {{"Authorization", "Bearer " + centre}}, R"({"label":"x"})",
                         "application/json")
                  ->status,
              403);
    EXPECT_EQ(http.Post("/api/v1/pair-codes", with_origin(admin), R"({"player":999999})",
                        "application/json")
                  ->status,
              404);

    // Pairing says what the device is for.
    const auto code =
        http.Post("/api/v1/pair-codes", with_origin(admin),
                  json{{"player", kims_player_}, {"label", "폰"}}.dump(), "application/json");
    const auto paired =
        http.Post("/api/v1/devices", json{{"code", json::parse(code->body)["code"]}}.dump(),
                  "application/json");
    EXPECT_EQ(json::parse(paired->body)["kind"], "home");
    EXPECT_EQ(json::parse(paired->body)["player"], kims_player_);
    EXPECT_EQ(json::parse(paired->body)["label"], "폰");

    // The command line makes a resident's code too, and refuses an unknown one.
    const testing::CliResult cli_code =
        testing::run_cli({"pair-code", "--player", std::to_string(other), "--label",
                          "이순자 님 댁 태블릿", "--database", database_});
    ASSERT_EQ(cli_code.status, 0) << cli_code.err;
    const auto cli_paired = http.Post(
        "/api/v1/devices", json{{"code", cli_code.out.substr(0, 6)}}.dump(), "application/json");
    ASSERT_EQ(cli_paired->status, 201);
    const json cli_list =
        device_players(json::parse(cli_paired->body)["device_token"].get<std::string>());
    ASSERT_EQ(cli_list.size(), 1u);
    EXPECT_EQ(cli_list[0]["id"], other);
    EXPECT_EQ(testing::run_cli({"pair-code", "--player", "999999", "--database", database_}).status,
              1);
    EXPECT_EQ(testing::run_cli({"pair-code", "--player", "x", "--database", database_}).status, 2);
}

TEST_P(Api, NamesThatReadTheSameAreRefusedUnlessANoteTellsThemApart) {
    auto http = client();
    const std::string admin = cookie("admin");
    const auto add = [&](const json& body) {
        const auto res =
            http.Post("/api/v1/players", with_origin(admin), body.dump(), "application/json");
        return std::pair{res->status, json::parse(res->body)};
    };
    const auto [first_status, first] = add({{"name", "정다운"}});
    ASSERT_EQ(first_status, 201) << first.dump();
    const std::int64_t first_id = first["id"];
    struct Case {
        json body;
        int status;
        std::string reason_part;
    };
    const std::vector<Case> cases = {
        {{{"name", "정다운"}}, 409, "메모"},
        {{{"name", "정\u200B다운"}}, 409, "번호 " + std::to_string(first_id)},
        {{{"name", "\u200F정다운\u2066"}}, 409, "같은 이름"},
        // The same syllables decomposed into their letters (NFD).
        {{{"name", "\u110C\u1165\u11BC\u1103\u1161\u110B\u116E\u11AB"}}, 409, "같은 이름"},
        {{{"name", " 정다운\u3000"}}, 409, "같은 이름"},
        // Fillers that draw nothing: the Hangul filler, the blank braille cell.
        {{{"name", "정다운\u3164"}}, 409, "같은 이름"},
        {{{"name", "\u2800정다운\u2800"}}, 409, "같은 이름"},
        {{{"name", "정다운"}, {"note", "3반"}}, 201, ""},
        {{{"name", "정다운"}, {"note", " 3반\u200B"}}, 409, "메모"},
        {{{"name", "정다운"}, {"note", "1950년생"}}, 201, ""},
        {{{"name", "정다운"}, {"note", std::string(41, 'x')}}, 422, "40자"},
        {{{"name", "정\n다운"}, {"note", "4반"}}, 422, "줄바꿈"},
        {{{"name", "\u200B"}}, 422, "1자"},
    };
    for (const Case& c : cases) {
        const auto [status, body] = add(c.body);
        EXPECT_EQ(status, c.status) << c.body.dump();
        if (!c.reason_part.empty()) {
            EXPECT_NE(body.value("error", std::string()).find(c.reason_part), std::string::npos)
                << c.body.dump() << " → " << body.dump();
        }
    }
    // A name is kept as it reads, and a rename meets the same rule.
    const auto [plain_status, plain] = add({{"name", "한\u200B결"}});
    ASSERT_EQ(plain_status, 201);
    EXPECT_EQ(plain["name"], "한결");
    const std::string plain_path = "/api/v1/players/" + plain["id"].dump();
    const auto rename = http.Patch(plain_path, with_origin(admin),
                                   R"({"name":"정다운","note":"3반"})", "application/json");
    EXPECT_EQ(rename->status, 409) << rename->body;
    EXPECT_EQ(http.Patch(plain_path, with_origin(admin), R"({"name":"정다운","note":"5반"})",
                         "application/json")
                  ->status,
              200);
    EXPECT_EQ(
        http.Patch(plain_path, with_origin(admin), R"({"note":"5반"})", "application/json")->status,
        200)
        << "a player is no clash with itself";

    // The command line holds to the same rule and limits.
    const auto cli = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "add-player");
        args.insert(args.end(), {"--database", database_});
        return testing::run_cli(args);
    };
    const testing::CliResult twice = cli({"정\u200D다운"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("메모"), std::string::npos) << twice.err;
    EXPECT_EQ(cli({"정다운", "--note", "1950년생"}).status, 1);
    EXPECT_EQ(cli({"정다운", "--note", std::string(41, 'x')}).status, 2);
    EXPECT_EQ(cli({std::string(101, 'x')}).status, 2);
    const testing::CliResult noted = cli({"정다운", "--note", "2층"});
    ASSERT_EQ(noted.status, 0) << noted.err;

    // On a tablet the five of one name are five buttons that read differently.
    std::vector<std::string> shown;
    for (const json& player : device_players(pair_tablet())) {
        if (player["name"] == "정다운") {
            shown.push_back(player["note"].get<std::string>());
        }
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"", "1950년생", "2층", "3반", "5반"}));
}

TEST_P(Api, ARecordIdBelongsToItsPlayerAndTextAndARecoveredCopyGivesWay) {
    const std::int64_t other = new_player("이순자", {"kim"});
    const std::string first_tablet = pair_tablet();
    const std::string second_tablet = pair_tablet();
    const std::string admin = cookie("admin");
    const json mine = session_records(1, kims_player_, "2026-12-16T10:00:00", 0)[0];

    ASSERT_EQ(send(first_tablet, json::array({mine}))->status, 200);
    const std::string kept = csv(admin, kims_player_, "sessions.csv");
    struct Case {
        std::string what;
        json record;
        int status;
    };
    const std::vector<Case> conflicts = {
        {"another player", changed(mine, "player", other), 409},
        {"another text", changed(mine, "text", session_line("2026-12-16T10:00:00", 99)), 409},
        {"a recovered copy the record already replaced",
         changed(changed(changed(mine, "recovered", true), "at", 5), "seq", 1), 200},
        {"the same again", mine, 200},
    };
    for (const Case& c : conflicts) {
        const auto res = send(second_tablet, json::array({c.record}));
        EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
        if (c.status == 409) {
            EXPECT_NE(json::parse(res->body)["error"].get<std::string>().find("기록 1"),
                      std::string::npos)
                << res->body;
        }
    }
    EXPECT_EQ(csv(admin, kims_player_, "sessions.csv"), kept) << "the first record is unchanged";
    EXPECT_EQ(csv(admin, other, "sessions.csv"), file_header(RecordFile::sessions));

    // A recovered stopped copy, a later copy, then the session's own record: each replaces
    // the one before, and an earlier copy coming late replaces nothing.
    const std::string started = "2026-12-17T09:00:00";
    const json own = session_records(2, kims_player_, started, 0)[0];
    const auto copy = [&](int duration, std::int64_t at, std::int64_t seq) {
        std::string line = "vantel_55_medication_prospective,stopped," + started + "," + started +
                           "," + std::to_string(duration) + ",ko,0,1,0,0,0,1\r\n";
        return json{{"id", own["id"]}, {"player", kims_player_}, {"file", SESSIONS},
                    {"text", line},    {"recovered", true},      {"at", at},
                    {"seq", seq}};
    };
    const auto sessions_of_day = [&] {
        const std::string file = csv(admin, kims_player_, "sessions.csv");
        return file.substr(kept.size());
    };
    ASSERT_EQ(send(first_tablet, json::array({copy(10, 1000, 1)}))->status, 200);
    EXPECT_EQ(sessions_of_day(), copy(10, 1000, 1)["text"]);
    ASSERT_EQ(send(first_tablet, json::array({copy(20, 1000, 2)}))->status, 200);
    EXPECT_EQ(sessions_of_day(), copy(20, 1000, 2)["text"]);
    ASSERT_EQ(send(first_tablet, json::array({copy(5, 900, 9)}))->status, 200);
    EXPECT_EQ(sessions_of_day(), copy(20, 1000, 2)["text"]) << "an earlier copy replaces nothing";
    const auto replaced = send(first_tablet, json::array({own}));
    ASSERT_EQ(replaced->status, 200);
    EXPECT_EQ(json::parse(replaced->body)["stored"], 1);
    EXPECT_EQ(sessions_of_day(), own["text"]) << "the session's own record, once";
    EXPECT_EQ(send(first_tablet, json::array({copy(30, 2000, 1)}))->status, 200);
    EXPECT_EQ(sessions_of_day(), own["text"]) << "no copy replaces the session's own record";
    EXPECT_EQ(send(first_tablet, json::array({changed(own, "recovered", "yes")}))->status, 422);
}

TEST_P(Api, EachResidentResumesFromTheirOwnLevelOnEveryDevice) {
    const std::int64_t never = new_player("이순자", {});
    const std::string centre = pair_tablet();
    const std::string home = pair_device(json::object({{"player", kims_player_}}));
    EXPECT_EQ(by_id(device_players(centre), kims_player_)["resume_level"], 0);

    // Levels 1 to 3 one day, 4 the next and half of 5 before 메인으로.
    ASSERT_EQ(send(centre, level_answers(kims_player_, 1, "2026-12-16T10:00:00", 1, 3))->status,
              200);
    json next = level_answers(kims_player_, 2, "2026-12-17T10:00:00", 4, 5);
    next.erase(next.end() - 2, next.end());
    ASSERT_EQ(send(centre, next)->status, 200);

    EXPECT_EQ(device_players(home)[0]["resume_level"], 5) << device_players(home).dump();
    EXPECT_EQ(by_id(device_players(centre), kims_player_)["resume_level"], 5);
    EXPECT_EQ(by_id(device_players(centre), never)["resume_level"], 0);

    // The last level finished offers nothing more.
    ASSERT_EQ(send(home, level_answers(kims_player_, 3, "2026-12-18T10:00:00", 20, 20))->status,
              200);
    EXPECT_EQ(device_players(home)[0]["resume_level"], 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, Api, ::testing::Values(Backend::sqlite, Backend::postgres),
                         testing::backend_name);

}  // namespace
}  // namespace byeorisom::server
