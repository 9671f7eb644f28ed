// Accounts, access records and a resident's data over HTTP on the real server, with SQLite
// and PostgreSQL: control characters refused before any lookup, the owner signing in while
// a guesser is locked out, password changes, resets and disabling that end sessions at
// once, sessions that idle out, the access records of a view and a download, a resident
// exported and deleted, record fields the game could not write, and a backup taken while
// twenty tablets send.
#include <httplib.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "local_time.hpp"
#include "record_lines.hpp"
#include "server_process.hpp"
#include "sign_in_limits.hpp"

namespace byeorisom::server {
namespace {

using nlohmann::json;
using testing::Backend;
using testing::ServerProcess;

constexpr const char* SESSIONS = "vantel_55_medication_prospective_sessions.csv";
constexpr const char* ANSWERS = "vantel_55_medication_prospective_answers.csv";

// The score is the last of the twelve fields, and callers pass the session number for it, so two
// sessions that start at the same time still give different lines. The start time fills both time
// fields. The line ends in CRLF.
std::string session_line(const std::string& started_at, int score) {
    return "vantel_55_medication_prospective,completed," + started_at + "," + started_at +
           ",60,ko,1,5,0,0,0," + std::to_string(score) + "\r\n";
}

// Builds a nine-field answer line. The medicine is inserted as given, with no CSV quoting, so a
// caller that wants a quoted field must pass the quotes itself, doubled inside; the refusal test
// relies on this to place odd bytes in that field.
std::string answer_line(const std::string& started_at, const std::string& medicine) {
    return started_at + ",1,1,time," + medicine + ",아침,아침,1,1500\r\n";
}

// Two zero-padded groups of sixteen hex digits, so the result is always 32 characters and fits the
// buffer with its NUL. Player 3 and session 10 give fifteen zeros and a 3, then fifteen zeros and
// an a. The casts match what the format letters expect.
std::string hex_id(std::int64_t player, int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016x", static_cast<unsigned long long>(player),
                  static_cast<unsigned>(n));
    return text;
}

// One played session as a tablet sends it: a session record and its first answer, sharing the hex
// prefix and told apart by "-s" and "-a1". The pair of player and session must be new for each
// batch, or the ids repeat.
json session_records(int session, std::int64_t player, const std::string& started_at) {
    return json::array({{{"id", hex_id(player, session) + "-s"},
                         {"player", player},
                         {"file", SESSIONS},
                         {"text", session_line(started_at, session)}},
                        {{"id", hex_id(player, session) + "-a1"},
                         {"player", player},
                         {"file", ANSWERS},
                         {"text", answer_line(started_at, "혈압약")}}});
}

// A server of its own for each test: the tests change passwords and lock accounts.
class Accounts : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        // An empty name means there is no PostgreSQL to test against. Skipping inside SetUp also
        // keeps the test body from running, which matters because server_ is still null at that
        // point.
        database_ = testing::empty_database(GetParam(), folder_);
        if (database_.empty()) {
            GTEST_SKIP() << "BYEORISOM_TEST_POSTGRES_URL is not set (run through with_postgres.sh)";
        }
        // The accounts are made through the command line before the server starts, since adding
        // one over HTTP would already need an admin session. "admin" is the one account that gets
        // the flag, which later lets a test treat it as the sole admin.
        for (const auto& [login, admin] : {std::pair{"admin", true}, std::pair{"kim", false},
                                           std::pair{"lee", false}, std::pair{"park", false}}) {
            std::vector<std::string> args = {"add-caregiver", login, "--database", database_};
            if (admin) {
                args.push_back("--admin");
            }
            // The password goes in on standard input, ended by a newline as if typed. A failure
            // here is fatal, so no test body runs with an account short.
            ASSERT_EQ(testing::run_cli(args, password(login) + "\n").status, 0);
        }
        server_ = std::make_unique<ServerProcess>(database_);
        ASSERT_NE(server_->port(), 0);
    }

    // Derived from the login, so tests need no table of passwords: "kim" has "kim-password-5521".
    // It holds until a test changes or resets that account's password.
    static std::string password(const std::string& login) { return login + "-password-5521"; }

    // A fresh client for each call keeps no connection or header from an earlier request. The read
    // timeout is a minute, so a slow answer under load does not look like a missing one.
    httplib::Client client() const {
        httplib::Client http("127.0.0.1", server_->port());
        http.set_read_timeout(60);
        return http;
    }

    // All requests come from the loopback interface, so the forwarded header is what makes tries
    // look like different places. Failures are counted by that address, and tests that do not care
    // about it share the default. The result is empty when the server gave no answer.
    httplib::Result attempt(const std::string& login, const std::string& password,
                            const std::string& address = "192.0.2.1") {
        return client().Post("/api/v1/login", {{"X-Forwarded-For", address}},
                             json{{"login", login}, {"password", password}}.dump(),
                             "application/json");
    }

    // The session cookie of a new sign-in (`name=value`).
    std::string sign_in(const std::string& login, const std::string& password,
                        const std::string& address = "192.0.2.1") {
        // The checks do not stop the test, because a function that returns a value cannot use the
        // ASSERT macros. After a failed sign-in the returned cookie is empty, and the requests
        // that use it then fail in their own checks.
        const auto res = attempt(login, password, address);
        EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
        const std::string cookie = res ? res->get_header_value("Set-Cookie") : "";
        // Cuts the attributes off, since a client sends back the name and value alone. Without a
        // semicolon, find gives npos and the whole text is kept.
        return cookie.substr(0, cookie.find(';'));
    }

    // Headers for signed-in requests that change something: the session and the server's own
    // origin, as a browser on its page would send. The plain reads in these tests send the cookie
    // by itself.
    httplib::Headers as(const std::string& cookie) const {
        return {{"Cookie", cookie}, {"Origin", server_->origin()}};
    }

    // Maps a missing answer to 0, which matches no HTTP status, so a comparison fails with a
    // readable number where reading the empty result would be undefined.
    static int status(const httplib::Result& res) { return res ? res->status : 0; }

    // Asks the database over a connection of its own, past the server, so a test can tell what was
    // stored from what the server says. The first cell of the first row arrives as text, and NULL
    // counts as 0.
    std::int64_t count(const std::string& sql, const std::vector<Value>& params = {}) {
        return std::stoll(connect(database_)->run(sql, params).rows.at(0)[0].value_or("0"));
    }

    // Two requests: the first creates the resident, the second sets the whole list of caregivers
    // who may see them. An empty list is valid and leaves the resident unassigned, which one test
    // uses to show that a refused assignment adds no row.
    std::int64_t new_player(const std::string& admin, const std::string& name,
                            const std::vector<std::string>& caregivers) {
        auto http = client();
        const auto made = http.Post("/api/v1/players", as(admin), json{{"name", name}}.dump(),
                                    "application/json");
        EXPECT_EQ(status(made), 201);
        const std::int64_t id = json::parse(made->body)["id"];
        EXPECT_EQ(
            status(http.Put("/api/v1/players/" + std::to_string(id) + "/caregivers", as(admin),
                            json{{"logins", caregivers}}.dump(), "application/json")),
            200);
        return id;
    }

    // The admin session is needed for the code alone. The exchange for a token carries no cookie,
    // as a tablet has none; from then on the returned token is what identifies the tablet in
    // send().
    std::string pair_tablet(const std::string& admin) {
        auto http = client();
        const auto code = http.Post("/api/v1/pair-codes", as(admin), "", "application/json");
        const auto paired =
            http.Post("/api/v1/devices", json{{"code", json::parse(code->body)["code"]}}.dump(),
                      "application/json");
        EXPECT_EQ(status(paired), 201);
        return json::parse(paired->body)["device_token"];
    }

    httplib::Result send(const std::string& token, const json& records) {
        return client().Post("/api/v1/records", {{"Authorization", "Bearer " + token}},
                             json{{"records", records}}.dump(), "application/json");
    }

    // Fetches the list anew on each call, so a test sees the row as it is after its last change. A
    // login that is not listed gives JSON null.
    json caregiver_row(const std::string& admin, const std::string& login) {
        for (const json& row :
             json::parse(client().Get("/api/v1/caregivers", {{"Cookie", admin}})->body)) {
            if (row["login"] == login) {
                return row;
            }
        }
        return json();
    }

    // Members are destroyed in reverse order, so the server process goes before the folder that
    // was handed to empty_database(). Moving server_ above folder_ would remove the folder under a
    // running server.
    testing::TempFolder folder_;
    std::string database_;
    std::unique_ptr<ServerProcess> server_;
};

TEST_P(Accounts, ControlCharactersInASignInAreRefusedBeforeAnyLookupAndCountNothing) {
    // Built by count because a string made from a plain literal would end at the NUL, and the byte
    // under test would be lost.
    const std::string nul(1, '\0');
    // Apart from the tab case, each pair becomes park's real login and password if the control
    // character, or what follows it, is cut away. A server that trimmed or stopped at the NUL
    // would therefore answer 200. The last two cases are DEL and U+0085, which UTF-8 writes as two
    // bytes.
    const std::vector<std::pair<std::string, std::string>> attempts = {
        {"park" + nul + "zzz", password("park")},
        {"park", password("park") + nul},
        {"park\n", password("park")},
        {"park", "tab\there-password"},
        {"park\x7f", password("park")},
        {"park\xc2\x85", password("park")},
    };
    for (const auto& [login, typed] : attempts) {
        const auto res = attempt(login, typed);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << json(login).dump();
        EXPECT_NE(res->body.find("제어 문자"), std::string::npos) << res->body;
    }
    // Six tries were refused, while five counted failures are enough to lock a login at an
    // address. If these had been counted, the right password on the next line would meet 429.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sign_in_failures"), 0) << "no failure counted";
    EXPECT_EQ(status(attempt("park", password("park"))), 200);

    // Nor does a login with a NUL name park elsewhere: assigned, or as the records' filter.
    auto http = client();
    const std::string admin = sign_in("admin", password("admin"));
    const std::int64_t player = new_player(admin, "김영희", {});
    EXPECT_EQ(
        status(http.Put("/api/v1/players/" + std::to_string(player) + "/caregivers", as(admin),
                        json{{"logins", {"park" + nul + "zzz"}}}.dump(), "application/json")),
        400);
    // new_player() was given no caregivers, so a single row here could come from nothing but the
    // refused request.
    EXPECT_EQ(count("SELECT COUNT(*) FROM player_caregivers"), 0);
    EXPECT_EQ(status(http.Get("/api/v1/access-records?caregiver=park%00zzz", {{"Cookie", admin}})),
              400);
}

// Covers two limits that work side by side: a lock on one login from one address, and a growing
// wait on an address that fails with many logins. Each is shown to refuse even the right password,
// and then to let it through once released or over.
TEST_P(Accounts, TheOwnerSignsInFromElsewhereWhileTheGuesserIsLockedOut) {
    std::vector<int> statuses;
    for (int i = 0; i < 20; ++i) {
        statuses.push_back(status(attempt("admin", "guess-" + std::to_string(i), "203.0.113.9")));
    }
    // The first five failures are answered as wrong passwords and the other fifteen without a
    // verdict on the password. The counts alone are compared, not the order.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 401), 5);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), 15);
    // The right password gets the same 429, so the answer tells nothing about whether a guess was
    // correct. The sign-in on the next line works because the lock covers the login together with
    // the address.
    EXPECT_EQ(status(attempt("admin", password("admin"), "203.0.113.9")), 429);
    const std::string admin = sign_in("admin", password("admin"), "198.51.100.7");

    // The admin sees the lock and releases it.
    EXPECT_EQ(caregiver_row(admin, "admin")["locked_from"], json::array({"203.0.113.9"}));
    const std::string id = caregiver_row(admin, "admin")["id"].dump();
    // Releasing needs the account's id rather than its login. It clears the address from the list
    // and lets the next try from there be judged on its password again.
    EXPECT_EQ(status(client().Delete("/api/v1/caregivers/" + id + "/sign-in-lock", as(admin))),
              204);
    EXPECT_EQ(caregiver_row(admin, "admin")["locked_from"], json::array());
    EXPECT_EQ(status(attempt("admin", password("admin"), "203.0.113.9")), 200);

    // Guessing many logins from one address waits between tries, told how long.
    for (int i = 0; i < 5; ++i) {
        // A different login each time leaves each login with one failure, far from its own lock,
        // while the address collects all five. None of these logins exists, yet the answer is the
        // 401 of a wrong password.
        EXPECT_EQ(status(attempt("guess" + std::to_string(i), "wrong-one", "203.0.113.20")), 401);
    }
    // Five more failures there, as the database sees them: the wait has grown to its longest.
    const std::string address_key = sign_in_keys("", "203.0.113.20").address;
    // Copies the address's rows with their times, turning five failures into ten. Sending five
    // more requests instead would run into the wait that the first five already caused.
    connect(database_)->run(
        "INSERT INTO sign_in_failures (key_hash, at) SELECT key_hash, at FROM sign_in_failures "
        "WHERE key_hash = $1",
        {address_key});
    // kim has no failure of her own, so a refusal with her right password can come from the
    // address alone.
    const auto waiting = attempt("kim", password("kim"), "203.0.113.20");
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->status, 429);
    const std::string retry = waiting->get_header_value("Retry-After");
    ASSERT_FALSE(retry.empty());
    EXPECT_GE(std::stoi(retry), 10) << "seconds, not minutes: the owner is slowed, not shut out";
    EXPECT_LE(std::stoi(retry), SignInLimits{}.longest_wait_seconds);
    // The message must name the same number as the Retry-After header, followed by the Korean word
    // for seconds, so that a person and a client are told the same wait.
    EXPECT_NE(json::parse(waiting->body)["error"].get<std::string>().find(retry + "초"),
              std::string::npos)
        << waiting->body;
    // The wait over (as the database sees it), the right password goes through.
    connect(database_)->run("UPDATE sign_in_failures SET at = at - 21 WHERE key_hash = $1",
                            {address_key});
    // The rows are still there, merely 21 seconds older, so this shows that the wait ends by time
    // and needs no admin to release it.
    EXPECT_EQ(status(attempt("kim", password("kim"), "203.0.113.20")), 200);
}

TEST_P(Accounts, PasswordsChangeResetAndDisableEndingTheirSessionsAtOnce) {
    auto http = client();
    const std::string admin = sign_in("admin", password("admin"));
    const std::string kim = sign_in("kim", password("kim"));
    // A second session of the same account, never used to make a change, so that its end can be
    // blamed on the change made through the first.
    const std::string kim_elsewhere = sign_in("kim", password("kim"));
    const auto change = [&](const std::string& cookie, const std::string& current,
                            const std::string& fresh) {
        return http.Post("/api/v1/me/password", as(cookie),
                         json{{"current", current}, {"new", fresh}}.dump(), "application/json");
    };

    // A wrong current password gives 403, not 401: the session stays open, and the tries below go
    // on using it.
    EXPECT_EQ(status(change(kim, "not-my-password", "a-new-one-5521x")), 403);
    // One example for each way to be refused: too short, a common word, digits in a run, blanks,
    // letters in a run, and 129 characters. The original password is still accepted as the current
    // one after them, so none of them took effect.
    for (const std::string& weak :
         {std::string("비밀번"), std::string("password"), std::string("1234567890"),
          std::string(10, ' '), std::string("abcdefghij"), std::string(129, 'x')}) {
        const auto refused = change(kim, password("kim"), weak);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 422) << weak;
        const std::string reason = json::parse(refused->body)["error"];
        EXPECT_TRUE(reason.find("비밀번호") != std::string::npos) << weak << ": " << reason;
    }
    EXPECT_EQ(status(change(kim, password("kim"), "비밀번호는열글자입니다")), 204)
        << "ten characters, thirty bytes";
    // The current password given here is the one just set, so the 401 cannot be about the
    // password; it comes from the session that the previous change ended.
    const auto changed = change(kim, "비밀번호는열글자입니다", "kim-new-password-8830");
    ASSERT_EQ(status(changed), 401) << "the change ended this session too";
    EXPECT_EQ(status(http.Get("/api/v1/me", {{"Cookie", kim_elsewhere}})), 401);
    EXPECT_EQ(status(attempt("kim", password("kim"))), 401);
    // Signing in with the first new password also proves that the refused second change stored
    // nothing.
    sign_in("kim", "비밀번호는열글자입니다");

    // A reset: a temporary password, shown once, that only opens the way to a new one.
    const std::string lee = sign_in("lee", password("lee"));
    const std::string lee_id = caregiver_row(admin, "lee")["id"].dump();
    const auto reset =
        http.Post("/api/v1/caregivers/" + lee_id + "/password-reset", as(admin), "", "text/plain");
    ASSERT_EQ(status(reset), 200) << reset->body;
    const std::string temporary = json::parse(reset->body)["temporary_password"];
    EXPECT_GE(temporary.size(), 10u);
    // The reset itself ends lee's open session, before anyone has used the temporary password.
    EXPECT_EQ(status(http.Get("/api/v1/me", {{"Cookie", lee}})), 401);
    const std::string lee_temporary = sign_in("lee", temporary);
    EXPECT_EQ(
        json::parse(
            http.Get("/api/v1/me", {{"Cookie", lee_temporary}})->body)["must_change_password"],
        true);
    // The temporary session may read its own account and change the password, but the residents
    // stay closed to it with 403. That status differs from the 401 of an ended session, so a page
    // can tell the two apart.
    EXPECT_EQ(status(http.Get("/api/v1/players", {{"Cookie", lee_temporary}})), 403);
    EXPECT_EQ(status(change(lee_temporary, temporary, "lee-own-password-2291")), 204);
    // Changing the password ended the temporary session as well, so a new sign-in is needed before
    // the residents can be read.
    const std::string lee_own = sign_in("lee", "lee-own-password-2291");
    EXPECT_EQ(status(http.Get("/api/v1/players", {{"Cookie", lee_own}})), 200);
    EXPECT_EQ(status(attempt("lee", temporary)), 401) << "a temporary password works once";

    // Disabled: the open session gets 401 at once; enabled again, a new sign-in works.
    const std::string park = sign_in("park", password("park"));
    const std::string park_id = caregiver_row(admin, "park")["id"].dump();
    const auto disabled = http.Patch("/api/v1/caregivers/" + park_id, as(admin),
                                     R"({"disabled":true})", "application/json");
    ASSERT_EQ(status(disabled), 200);
    EXPECT_EQ(json::parse(disabled->body)["disabled"], true);
    EXPECT_EQ(status(http.Get("/api/v1/me", {{"Cookie", park}})), 401);
    const auto refused = attempt("park", password("park"));
    // The password is right, so the answer is 403 with a text that says the account is stopped,
    // where a wrong password would give 401.
    EXPECT_EQ(status(refused), 403);
    EXPECT_NE(refused->body.find("멈춘 계정"), std::string::npos);
    EXPECT_EQ(status(http.Patch("/api/v1/caregivers/" + park_id, as(admin), R"({"disabled":false})",
                                "application/json")),
              200);
    sign_in("park", password("park"));

    // An admin cannot shut themselves out; the list shows each last sign-in.
    const std::string admin_id = caregiver_row(admin, "admin")["id"].dump();
    // Refused with 422 even though the caller is an admin, because the account named is the
    // caller's own. The request after it still works with the same admin session.
    EXPECT_EQ(status(http.Patch("/api/v1/caregivers/" + admin_id, as(admin), R"({"disabled":true})",
                                "application/json")),
              422);
    EXPECT_TRUE(caregiver_row(admin, "park")["last_sign_in"].is_string());
}

// A session left open is no way around the sign-in limits: the current password asked
// before a change is guessed no faster, and its failures count for the sign-in too.
TEST_P(Accounts, GuessingTheCurrentPasswordIsLimitedAsSigningInIs) {
    const std::string kim = sign_in("kim", password("kim"), "192.0.2.70");
    const auto change = [&](const std::string& current, const std::string& address) {
        // The same cookie is sent with a chosen forwarded address, so one open session can appear
        // to be used from two places.
        httplib::Headers headers = as(kim);
        headers.emplace("X-Forwarded-For", address);
        return client().Post("/api/v1/me/password", headers,
                             json{{"current", current}, {"new", "kim-new-password-4417"}}.dump(),
                             "application/json");
    };
    // Five wrong current passwords give 403 and leave the session open. The sixth request has the
    // right one and still gets 429, the same threshold as at the sign-in.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(status(change("guess-" + std::to_string(i), "192.0.2.70")), 403) << i;
    }
    EXPECT_EQ(status(change(password("kim"), "192.0.2.70")), 429) << "locked from there";
    EXPECT_EQ(status(attempt("kim", password("kim"), "192.0.2.70")), 429) << "the same lock";
    EXPECT_EQ(status(change(password("kim"), "192.0.2.71")), 204) << "the owner elsewhere";
}

TEST_P(Accounts, TheCommandLineLetsALockedOutSoleAdminBackIn) {
    // Five failures, enough to lock this login at this address; the answers are not needed here
    // because the 429 is asserted before the reset.
    for (int i = 0; i < 5; ++i) {
        attempt("admin", "forgotten-" + std::to_string(i), "192.0.2.50");
    }
    // Opened before the reset and from an address that is not locked, so that the reset can later
    // be seen to end it.
    const std::string old_session = sign_in("admin", password("admin"), "192.0.2.51");
    ASSERT_EQ(status(attempt("admin", password("admin"), "192.0.2.50")), 429);
    const auto reset = testing::run_cli({"reset-password", "admin", "--database", database_},
                                        "admin-remembered-7710\n");
    ASSERT_EQ(reset.status, 0) << reset.err;
    // The same address was locked a moment ago, so the reset must have cleared the login's
    // failures as well as set the password.
    EXPECT_EQ(status(attempt("admin", "admin-remembered-7710", "192.0.2.50")), 200);
    EXPECT_EQ(status(client().Get("/api/v1/me", {{"Cookie", old_session}})), 401);
    EXPECT_EQ(
        testing::run_cli({"reset-password", "admin", "--database", database_}, "password\n").status,
        1)
        << "the password rules hold on the command line";

    // The command works on the database while the server runs, and the very next request sees it:
    // the server does not go on trusting a session it accepted earlier.
    const std::string kim = sign_in("kim", password("kim"));
    ASSERT_EQ(testing::run_cli({"disable-caregiver", "kim", "--database", database_}).status, 0);
    EXPECT_EQ(status(client().Get("/api/v1/me", {{"Cookie", kim}})), 401);
    EXPECT_EQ(testing::run_cli({"disable-caregiver", "nobody", "--database", database_}).status, 1);
    // With the sole admin disabled, no one could enable an account over HTTP any more, so the
    // command fails with status 1. The sign-in that follows shows the account was left as it was.
    EXPECT_EQ(testing::run_cli({"disable-caregiver", "admin", "--database", database_}).status, 1)
        << "the only admin, who could enable accounts again";
    EXPECT_EQ(status(attempt("admin", "admin-remembered-7710", "192.0.2.52")), 200);
}

TEST_P(Accounts, ASessionIdlesOutAfterThirtyMinutesAndUseKeepsItOpen) {
    auto http = client();
    const std::string kim = sign_in("kim", password("kim"));
    const auto me = http.Get("/api/v1/me", {{"Cookie", kim}});
    ASSERT_EQ(status(me), 200);
    EXPECT_EQ(me->get_header_value("X-Session-Idle-Seconds"), "1800");
    const auto database = connect(database_);
    // Moving the stored time back replaces waiting. The request after it sets the last use to now,
    // so the second shift leaves 29 minutes unused and not 58; if reading did not renew the time,
    // the second request would already fail.
    database->run("UPDATE sessions SET last_used = last_used - 29 * 60");
    EXPECT_EQ(status(http.Get("/api/v1/me", {{"Cookie", kim}})), 200) << "29 minutes";
    database->run("UPDATE sessions SET last_used = last_used - 29 * 60");
    EXPECT_EQ(status(http.Get("/api/v1/me", {{"Cookie", kim}})), 200)
        << "the last use started the idle time again";
    database->run("UPDATE sessions SET last_used = last_used - 31 * 60");
    EXPECT_EQ(status(http.Get("/api/v1/me", {{"Cookie", kim}})), 401) << "31 minutes unused";

    const std::string lee = sign_in("lee", password("lee"));
    // This session was just opened, so idling cannot be what ends it. Taking twelve hours off its
    // fixed end puts that end at the moment of sign-in, which shows that use cannot stretch a
    // session past it.
    database->run("UPDATE sessions SET expires_at = expires_at - 12 * 60 * 60");
    EXPECT_EQ(status(http.Get("/api/v1/me", {{"Cookie", lee}})), 401) << "12 hours after sign-in";

    // Over HTTPS the cookie is the host's own, and it is the one read.
    const auto secure =
        http.Post("/api/v1/login", {{"X-Forwarded-Proto", "https"}},
                  json{{"login", "kim"}, {"password", password("kim")}}.dump(), "application/json");
    const std::string cookie = secure->get_header_value("Set-Cookie");
    // Browsers accept a cookie with this prefix only if it is Secure, has the path "/" and names
    // no Domain. The next two checks cover the parts that would make a browser drop it without a
    // word.
    EXPECT_TRUE(cookie.starts_with("__Host-byeorisom_session=")) << cookie;
    EXPECT_NE(cookie.find("; Secure"), std::string::npos);
    EXPECT_EQ(cookie.find("Domain"), std::string::npos);
    EXPECT_EQ(status(http.Get("/api/v1/me", {{"Cookie", cookie.substr(0, cookie.find(';'))},
                                             {"X-Forwarded-Proto", "https"}})),
              200);
}

TEST_P(Accounts, AViewAndADownloadAreInTheAccessRecordsWithoutAnySecret) {
    auto http = client();
    const std::string admin = sign_in("admin", password("admin"));
    const std::string kim = sign_in("kim", password("kim"), "10.1.2.3");
    const std::int64_t player = new_player(admin, "김영희", {"kim"});
    const std::string token = pair_tablet(admin);
    // The records must be stored before the downloads, and they carry a medicine name and a status
    // that the last part of the test looks for in the access records.
    ASSERT_EQ(status(send(token, session_records(1, player, "2026-12-16T10:00:00"))), 200);
    const std::string base = "/api/v1/players/" + std::to_string(player);

    // Kim's page, behind the centre's reverse proxy.
    const httplib::Headers kims_page = {{"Cookie", kim}, {"X-Forwarded-For", "10.1.2.3"}};
    ASSERT_EQ(status(http.Get(base + "/sessions.csv", kims_page)), 200);
    EXPECT_EQ(status(http.Get(base + "/sessions.csv?reason=", kims_page)), 400)
        << "a download names its reason";
    const auto downloaded = http.Get(
        base + "/sessions.csv?reason=" + httplib::detail::encode_query_param("보호자 상담"),
        kims_page);
    ASSERT_EQ(status(downloaded), 200);

    const auto list =
        http.Get("/api/v1/access-records?player=" + std::to_string(player) + "&caregiver=kim",
                 {{"Cookie", admin}});
    ASSERT_EQ(status(list), 200);
    const json records = json::parse(list->body);
    // Three requests were made for this file but two rows are expected: the one without a reason
    // parameter is a view, the one with a reason is a download, and the one with an empty reason
    // was refused and left no row.
    ASSERT_EQ(records.size(), 2u) << records.dump();
    EXPECT_EQ(records[0]["action"], "download");
    // The stored reason starts with the name of the file taken, so the row says what left the
    // server as well as why. The list is newest first, which puts the download ahead of the view.
    EXPECT_EQ(records[0]["reason"], std::string(SESSIONS) + ": 보호자 상담");
    EXPECT_EQ(records[1]["action"], "view");
    for (const json& record : records) {
        EXPECT_EQ(record["address"], "10.1.2.3");
        EXPECT_EQ(record["player"], player);
        EXPECT_TRUE(is_record_time(record["at"].get<std::string>())) << record.dump();
    }
    EXPECT_EQ(status(http.Get("/api/v1/access-records?from=2026-13-01", {{"Cookie", admin}})), 400);
    // An end date before any record gives an empty list, where the impossible month above gives an
    // error.
    EXPECT_EQ(
        json::parse(http.Get("/api/v1/access-records?to=2000-01-01", {{"Cookie", admin}})->body)
            .size(),
        0u);
    EXPECT_EQ(status(http.Get("/api/v1/access-records", {{"Cookie", kim}})), 403);

    // The CSV download is itself recorded, and every action is there.
    const auto file = http.Get(
        "/api/v1/access-records.csv?reason=" + httplib::detail::encode_query_param("정기 점검"),
        {{"Cookie", admin}});
    ASSERT_EQ(status(file), 200);
    // The file opens with the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding of the Korean headings.
    EXPECT_TRUE(file->body.starts_with("\xEF\xBB\xBF시각,계정,주소,사용자 번호,한 일"));
    for (const char* label : {"로그인", "사용자 기록 보기", "기록 파일 내려받기", "사용자 추가",
                              "기기 연결 번호 만들기", "기기 연결", "접속기록 보기"}) {
        EXPECT_NE(file->body.find(label), std::string::npos) << label;
    }
    const json after =
        json::parse(http.Get("/api/v1/access-records?caregiver=admin", {{"Cookie", admin}})->body);
    // The download is looked for in second place because the list is newest first and the request
    // that fetches it is itself a recorded view.
    EXPECT_EQ(after[1]["action"], "download_access_records") << after.dump();
    EXPECT_EQ(after[1]["reason"], "정기 점검");

    // Nothing secret or recorded about the play itself.
    std::string stored;
    // Reads the text columns straight from the table, since the list or the CSV could leave out
    // something that is nevertheless stored. The bar keeps neighbouring cells from running
    // together into one word.
    for (const Row& row : connect(database_)
                              ->run("SELECT caregiver, address, action, reason FROM "
                                    "access_records")
                              .rows) {
        for (const auto& cell : row) {
            stored += cell.value_or("") + "|";
        }
    }
    for (const std::string& secret :
         {password("kim"), password("admin"), token, kim.substr(kim.find('=') + 1),
          std::string("김영희"), std::string("혈압약"), std::string("completed")}) {
        // For the cookie it is the part after the equals sign that is searched, the session's own
        // token. The resident's name must be missing too: rows point to a resident by number.
        EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
    }
}

TEST_P(Accounts, AResidentIsExportedWholeAndDeletedLeavingOnlyTheRecordOfIt) {
    auto http = client();
    const std::string admin = sign_in("admin", password("admin"));
    // The name carries markup on purpose, so the export can show that it writes names as text and
    // not as HTML.
    const std::int64_t kept = new_player(admin, "박<b>민수</b>", {"kim"});
    ASSERT_EQ(status(client().Patch("/api/v1/players/" + std::to_string(kept), as(admin),
                                    json{{"note", "3층 창가"}}.dump(), "application/json")),
              200);
    const std::int64_t gone = new_player(admin, "이순자", {"kim"});
    const std::string token = pair_tablet(admin);
    ASSERT_EQ(status(send(token, session_records(1, kept, "2026-12-16T10:00:00"))), 200);
    // The second resident has records of their own, which serve twice: they must not show up in
    // the first one's export, and they must go with the deletion while the others stay.
    ASSERT_EQ(status(send(token, session_records(2, gone, "2026-12-16T11:00:00"))), 200);
    const json medicines = {{"medicines",
                             {{{"name", "혈압약"}, {"time", "아침"}, {"rule", "식후"}},
                              {{"name", "수면제"}, {"time", "밤"}, {"rule", "자기 전"}}}}};
    ASSERT_EQ(status(http.Put("/api/v1/players/" + std::to_string(kept) + "/medicines", as(admin),
                              medicines.dump(), "application/json")),
              200);

    const std::string path = "/api/v1/players/" + std::to_string(kept) + "/export.html";
    EXPECT_EQ(status(http.Get(path, {{"Cookie", admin}})), 400) << "an export names its reason";
    const auto exported =
        http.Get(path + "?reason=" + httplib::detail::encode_query_param("본인 열람 요청"),
                 {{"Cookie", admin}});
    ASSERT_EQ(status(exported), 200);
    const std::string& page = exported->body;
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(page.find("박&lt;b&gt;민수&lt;/b&gt;"), std::string::npos) << "the name as text";
    EXPECT_EQ(page.find("<b>민수"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // The two record lines are searched for with their line ends, so the export has to hold them
    // exactly as the tablet sent them.
    for (const std::string& part :
         {std::string("수면제"), std::string("자기 전"), std::string("3층 창가"),
          session_line("2026-12-16T10:00:00", 1), answer_line("2026-12-16T10:00:00", "혈압약"),
          std::string(SESSIONS), std::string(ANSWERS), std::string("본인 열람 요청")}) {
        EXPECT_NE(page.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(page.find("이순자"), std::string::npos) << "nothing of another resident";

    const std::string gone_path = "/api/v1/players/" + std::to_string(gone);
    // The start of the name is not enough: the confirmation must match in full. The same request
    // with the whole name then finds the resident still there to delete.
    EXPECT_EQ(
        status(http.Delete(gone_path, as(admin), R"({"confirm_name":"이순"})", "application/json")),
        422);
    EXPECT_EQ(status(http.Delete(gone_path, as(admin), R"({"confirm_name":"이순자"})",
                                 "application/json")),
              204);
    EXPECT_EQ(status(http.Get(gone_path + "/sessions.csv", {{"Cookie", admin}})), 404);
    EXPECT_EQ(count("SELECT COUNT(*) FROM records WHERE player_id = $1", {gone}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM players WHERE id = $1", {gone}), 0);
    // The kept resident's session line and answer line, two rows in all, show that the deletion
    // was limited to one resident.
    EXPECT_EQ(count("SELECT COUNT(*) FROM records WHERE player_id = $1", {kept}), 2);
    const json left = json::parse(
        http.Get("/api/v1/access-records?player=" + std::to_string(gone), {{"Cookie", admin}})
            ->body);
    ASSERT_FALSE(left.empty());
    // The access records outlive the resident and can still be filtered by the old number. The
    // newest row is the deletion, and no row repeats the name.
    EXPECT_EQ(left[0]["action"], "delete_player");
    EXPECT_EQ(left.dump().find("이순자"), std::string::npos) << "not the data, only the deletion";
}

TEST_P(Accounts, RecordFieldsTheGameCouldNotWriteAreRefusedNamingTheField) {
    const std::string admin = sign_in("admin", password("admin"));
    const std::int64_t player = new_player(admin, "김영희", {"kim"});
    const std::string token = pair_tablet(admin);
    const std::string nul(1, '\0');
    struct Case {
        std::string file;
        std::string text;
        std::string field;
    };
    // Each line is well formed except for one field, so the error can name that field. The fields
    // hold a NUL, or begin with =, +, @ or -, which spreadsheet programs may read as the start of
    // a formula. The first is CSV-quoted, so the check has to look at the unquoted value.
    const std::vector<Case> cases = {
        {ANSWERS, answer_line("2026-12-16T10:00:00", "\"=HYPERLINK(\"\"x\"\")\""), "medicine"},
        {ANSWERS, answer_line("2026-12-16T10:00:00", "혈압" + nul + "약"), "medicine"},
        {ANSWERS, "2026-12-16T10:00:00,1,1,+time,혈압약,아침,아침,1,1500\r\n", "kind"},
        {ANSWERS, "2026-12-16T10:00:00,1,1,time,혈압약,@아침,아침,0,1500\r\n", "chosen"},
        {SESSIONS,
         "vantel_55_medication_prospective,completed,2026-12-16T10:00:00,"
         "2026-12-16T10:00:00,60,-ko,1,5,0,0,0,1\r\n",
         "language"},
        {SESSIONS,
         "vantel_55_medication_prospective,completed,2026-12-16T10:00:00,"
         "2026-12-16T10:00:00,60,ko" +
             nul + ",1,5,0,0,0,1\r\n",
         "language"},
    };
    for (const Case& c : cases) {
        // The suffix of the id has to fit the file, "-s" for sessions and "-a1" for answers, or
        // the refusal might be about the id. Reusing number 9 is harmless as long as nothing is
        // stored, which the last check confirms.
        const json record = {{"id", hex_id(player, 9) + (c.file == SESSIONS ? "-s" : "-a1")},
                             {"player", player},
                             {"file", c.file},
                             {"text", c.text}};
        const auto res = send(token, json::array({record}));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 422) << json(c.text).dump();
        EXPECT_NE(json::parse(res->body)["error"].get<std::string>().find(c.field),
                  std::string::npos)
            << json(c.text).dump() << ": " << res->body;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM records"), 0);
}

TEST_P(Accounts, ABackupTakenWhileTwentyTabletsSendHoldsEveryAcknowledgedRecord) {
    if (GetParam() != Backend::sqlite) {
        GTEST_SKIP() << "PostgreSQL is backed up with pg_dump";
    }
    const std::string admin = sign_in("admin", password("admin"));
    const std::int64_t player = new_player(admin, "김영희", {"kim"});
    constexpr int TABLETS = 20;
    std::vector<std::string> tokens;
    for (int t = 0; t < TABLETS; ++t) {
        // All tablets are paired before the first thread starts, so the threads merely read this
        // vector and it needs no lock.
        tokens.push_back(pair_tablet(admin));
    }
    std::mutex acknowledged_lock;
    std::set<std::string> acknowledged;
    std::atomic<bool> stop = false;
    std::atomic<int> batches = 0;
    std::vector<std::thread> tablets;
    for (int t = 0; t < TABLETS; ++t) {
        // The tablet's number is captured by value because the loop goes on changing t while the
        // thread runs. Everything else is shared by reference and must outlive the joins below.
        tablets.emplace_back([&, t] {
            httplib::Client http("127.0.0.1", server_->port());
            for (int s = 0; !stop; ++s) {
                // Gives each tablet ten thousand session numbers of its own: the fifth batch of
                // tablet 3 is 30004. Ids therefore do not collide unless one tablet sends more
                // than that.
                const int session = t * 10'000 + s;
                const json batch = session_records(session, player, "2026-12-16T10:00:00");
                const auto res =
                    http.Post("/api/v1/records", {{"Authorization", "Bearer " + tokens[t]}},
                              json{{"records", batch}}.dump(), "application/json");
                // Only an answer of 200 is a promise that the batch is stored, so nothing else is
                // noted. A batch that fails is not sent again; the loop goes on with the next
                // number.
                if (res && res->status == 200) {
                    const std::lock_guard lock(acknowledged_lock);
                    for (const json& record : batch) {
                        acknowledged.insert(record["id"]);
                    }
                    // Counted after the ids are in the set and while the lock is held, so whoever
                    // reads a count and then takes the lock finds at least that many batches
                    // there.
                    ++batches;
                }
            }
        });
    }
    // Until `count` batches are acknowledged, a minute at most.
    const auto acknowledged_at_least = [&](int count) {
        // The deadline keeps a server that stopped answering from hanging the test: the wait ends
        // and the result is false.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (batches < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return batches >= count;
    };
    // A check that does not stop the test, on purpose: leaving the function while the threads run
    // would destroy joinable threads and end the whole process. No ASSERT may stand between their
    // start and the joins.
    EXPECT_TRUE(acknowledged_at_least(40));
    std::set<std::string> before;
    {
        // The copy is taken before the backup starts. Ids acknowledged later may or may not be in
        // the backup, so they cannot be demanded of it.
        const std::lock_guard lock(acknowledged_lock);
        before = acknowledged;
    }
    const std::filesystem::path copy = folder_.path() / "backup.sqlite3";
    const auto backup = testing::run_cli({"backup", copy.string(), "--database", database_});
    // Read once the backup has returned, so the twenty batches waited for next were finished after
    // it and the live database must hold more rows than the copy.
    const int after_backup = batches;
    EXPECT_TRUE(acknowledged_at_least(after_backup + 20)) << "the tablets went on after the backup";
    stop = true;
    for (std::thread& tablet : tablets) {
        tablet.join();
    }
    ASSERT_EQ(backup.status, 0) << backup.err;
    struct stat info {};
    ASSERT_EQ(::stat(copy.c_str(), &info), 0);
    // Read and write for the owner and nothing for anyone else, as the copy holds the same
    // personal data as the live database.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Restored: the copy opens on its own and holds every record acknowledged before.
    const auto restored = connect("sqlite:" + copy.string());
    std::set<std::string> held;
    for (const Row& row : restored->run("SELECT id FROM records").rows) {
        held.insert(row[0].value_or(""));
    }
    // Checks that nothing is missing, not that the sets are equal, since batches acknowledged
    // during the backup may be in it too.
    for (const std::string& id : before) {
        EXPECT_TRUE(held.contains(id)) << "lost: " << id;
    }
    // The number the command reports must be the rows really found in the copy, not a count taken
    // from the live database, which was still growing.
    EXPECT_NE(backup.out.find("기록 " + std::to_string(held.size()) + "개"), std::string::npos)
        << backup.out;
    EXPECT_LT(held.size(), count("SELECT COUNT(*) FROM records")) << "the tablets went on";

    // A copy onto the live file itself is refused, and the live file stays as it was.
    const std::string live = database_.substr(std::string("sqlite:").size());
    // The threads have been joined, so this count can no longer change by itself and may be
    // compared exactly after the refused backup.
    const std::int64_t kept = count("SELECT COUNT(*) FROM records");
    const auto onto_itself = testing::run_cli({"backup", live, "--database", database_});
    EXPECT_EQ(onto_itself.status, 1) << onto_itself.out;
    EXPECT_NE(onto_itself.err.find("다른 곳"), std::string::npos) << onto_itself.err;
    EXPECT_EQ(count("SELECT COUNT(*) FROM records"), kept);
    // Beyond the unchanged count, the live file must still take a new batch through the running
    // server.
    EXPECT_EQ(status(send(tokens[0], session_records(99'999, player, "2026-12-17T10:00:00"))), 200);
}

TEST_P(Accounts, APasswordInThePostgresAddressIsWarnedAbout) {
    if (GetParam() != Backend::postgres) {
        GTEST_SKIP() << "an address with a password is PostgreSQL's";
    }
    // The address must have a user part before an "@" and no password yet. The first form turns
    // user@host into user:secret@host; the second appends a parameter, with "?" if it is the first
    // one and "&" otherwise.
    const std::string url = database_;
    // In the user part, or as libpq's own parameter: warned about, and never in the log.
    for (const std::string& with_password :
         {url.substr(0, url.find('@')) + ":secret" + url.substr(url.find('@')),
          url + (url.find('?') == std::string::npos ? "?" : "&") + "password=secret"}) {
        // A second server on the same database, beside the fixture's own. It has to start in spite
        // of the password, so the outcome is a warning and not a refusal.
        const ServerProcess warned(with_password);
        ASSERT_NE(warned.port(), 0);
        EXPECT_NE(warned.log().find("PGPASSWORD"), std::string::npos) << warned.log();
        EXPECT_EQ(warned.log().find("secret"), std::string::npos) << warned.log();
    }
    // The fixture's server got the address without a password, which shows that the warning
    // depends on the password and is not printed at each start.
    EXPECT_EQ(server_->log().find("PGPASSWORD"), std::string::npos) << "no password, no warning";
}

// Runs every test once for each database. Two of them skip one side by themselves: the backup test
// runs on SQLite alone and the address test on PostgreSQL alone.
INSTANTIATE_TEST_SUITE_P(Databases, Accounts, ::testing::Values(Backend::sqlite, Backend::postgres),
                         testing::backend_name);

}  // namespace
}  // namespace byeorisom::server
