// The records server under a room of tablets: pairs N simulated tablets through the API,
// has each send S sessions with their answers at once (a batch per session, some sent twice
// as a retrying outbox would), then reads every player's files back and checks that each
// record is there exactly once. Prints records per second and request latencies as JSON.
//   server_load --port P --admin-password PW [--tablets 200] [--sessions 20] [--answers 10]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* SESSIONS = "vantel_55_medication_prospective_sessions.csv";
constexpr const char* ANSWERS = "vantel_55_medication_prospective_answers.csv";
constexpr int PLAYERS = 20;
// One batch in this many is sent a second time, as after a lost acknowledgement.
constexpr int RESEND_EVERY = 10;

struct Options {
    int port = 0;
    std::string admin_password;
    int tablets = 200;
    int sessions = 20;
    int answers = 10;
};

std::string two(int n) {
    char text[4];
    std::snprintf(text, sizeof text, "%02d", n % 60);
    return text;
}

std::string hex_id(int tablet, int session) {
    char text[40];
    std::snprintf(text, sizeof text, "%024x%08x", static_cast<unsigned>(tablet),
                  static_cast<unsigned>(session));
    return text;
}

// The lines of one session: unique by their score and answer times.
std::pair<std::string, std::vector<std::string>> session_lines(const Options& o, int tablet,
                                                               int session) {
    const std::string started = "2026-12-" + two(1 + session % 28) + "T" + two(8 + tablet % 12) +
                                ":" + two(tablet) + ":" + two(session);
    const std::string line = "vantel_55_medication_prospective,completed," + started + "," +
                             started + ",600,ko,2," + std::to_string(o.answers) + ",0,0,0," +
                             std::to_string(tablet * 1000 + session) + "\r\n";
    std::vector<std::string> answers;
    for (int a = 1; a <= o.answers; ++a) {
        answers.push_back(started + "," + std::to_string(1 + a % 20) + "," + std::to_string(a) +
                          ",time,혈압약,아침,아침,1," +
                          std::to_string(tablet * 100000 + session * 100 + a) + "\r\n");
    }
    return {line, answers};
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

int run(const Options& o) {
    httplib::Client admin("127.0.0.1", o.port);
    admin.set_read_timeout(60);
    const std::string origin = "http://127.0.0.1:" + std::to_string(o.port);
    const auto login =
        admin.Post("/api/v1/login", json{{"login", "admin"}, {"password", o.admin_password}}.dump(),
                   "application/json");
    if (!login || login->status != 200) {
        std::cerr << "server_load: admin sign-in failed\n";
        return 1;
    }
    const std::string set_cookie = login->get_header_value("Set-Cookie");
    const httplib::Headers session = {{"Cookie", set_cookie.substr(0, set_cookie.find(';'))},
                                      {"Origin", origin}};

    std::vector<std::int64_t> players;
    for (int p = 0; p < PLAYERS; ++p) {
        const auto made =
            admin.Post("/api/v1/players", session,
                       json{{"name", "부하 " + std::to_string(p)}}.dump(), "application/json");
        players.push_back(json::parse(made->body)["id"].get<std::int64_t>());
    }
    std::vector<std::string> tokens;
    for (int t = 0; t < o.tablets; ++t) {
        const auto code = admin.Post("/api/v1/pair-codes", session, "", "application/json");
        httplib::Client tablet("127.0.0.1", o.port);
        const auto paired =
            tablet.Post("/api/v1/devices", json{{"code", json::parse(code->body)["code"]}}.dump(),
                        "application/json");
        if (!paired || paired->status != 201) {
            std::cerr << "server_load: pairing failed\n";
            return 1;
        }
        tokens.push_back(json::parse(paired->body)["device_token"].get<std::string>());
    }

    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(o.tablets));
    std::atomic<long> stored = 0, duplicates = 0, retries = 0;
    std::vector<std::thread> threads;
    const Clock::time_point start = Clock::now();
    for (int t = 0; t < o.tablets; ++t) {
        threads.emplace_back([&, t] {
            const std::int64_t player = players[static_cast<std::size_t>(t % PLAYERS)];
            for (int s = 0; s < o.sessions; ++s) {
                const auto [line, answers] = session_lines(o, t, s);
                json records = json::array();
                records.push_back({{"id", hex_id(t, s) + "-s"},
                                   {"player", player},
                                   {"file", SESSIONS},
                                   {"text", line}});
                for (std::size_t a = 0; a < answers.size(); ++a) {
                    records.push_back({{"id", hex_id(t, s) + "-a" + std::to_string(a + 1)},
                                       {"player", player},
                                       {"file", ANSWERS},
                                       {"text", answers[a]}});
                }
                const std::string body = json{{"records", records}}.dump();
                const int sends = (t * o.sessions + s) % RESEND_EVERY == 0 ? 2 : 1;
                for (int send = 0; send < sends; ++send) {
                    for (;;) {
                        httplib::Client http("127.0.0.1", o.port);
                        http.set_read_timeout(60);
                        const Clock::time_point sent = Clock::now();
                        const auto res = http.Post(
                            "/api/v1/records",
                            {{"Authorization", "Bearer " + tokens[static_cast<std::size_t>(t)]}},
                            body, "application/json");
                        if (res && res->status == 200) {
                            latencies[static_cast<std::size_t>(t)].push_back(
                                std::chrono::duration<double, std::milli>(Clock::now() - sent)
                                    .count());
                            const json answer = json::parse(res->body);
                            stored += answer["stored"].get<long>();
                            duplicates += answer["duplicates"].get<long>();
                            break;
                        }
                        ++retries;
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    // Every player's two files: each expected line exactly once, nothing else.
    std::map<std::string, int> seen;
    long lines_read = 0;
    for (const std::int64_t player : players) {
        for (const char* file : {"sessions.csv", "answers.csv"}) {
            const auto res =
                admin.Get("/api/v1/players/" + std::to_string(player) + "/" + file, session);
            std::string body = res ? res->body : std::string();
            std::size_t at = body.find("\r\n") + 2;  // after the header
            for (std::size_t end; (end = body.find("\r\n", at)) != std::string::npos;
                 at = end + 2) {
                ++seen[body.substr(at, end + 2 - at)];
                ++lines_read;
            }
        }
    }
    long missing = 0, twice = 0;
    for (int t = 0; t < o.tablets; ++t) {
        for (int s = 0; s < o.sessions; ++s) {
            const auto [line, answers] = session_lines(o, t, s);
            std::vector<std::string> all = answers;
            all.push_back(line);
            for (const std::string& expected : all) {
                const int count = seen[expected];
                missing += count == 0;
                twice += count > 1;
            }
        }
    }
    const long expected = static_cast<long>(o.tablets) * o.sessions * (1 + o.answers);
    std::vector<double> all;
    for (const auto& list : latencies) {
        all.insert(all.end(), list.begin(), list.end());
    }
    const json result = {{"tablets", o.tablets},
                         {"sessions_per_tablet", o.sessions},
                         {"records_expected", expected},
                         {"records_stored", stored.load()},
                         {"duplicates_acknowledged", duplicates.load()},
                         {"retries", retries.load()},
                         {"seconds", seconds},
                         {"records_per_second", static_cast<double>(stored.load()) / seconds},
                         {"requests", all.size()},
                         {"p50_ms", percentile(all, 0.50)},
                         {"p99_ms", percentile(all, 0.99)},
                         {"lines_read_back", lines_read},
                         {"missing", missing},
                         {"stored_twice", twice},
                         {"exactly_once", missing == 0 && twice == 0 && lines_read == expected &&
                                              stored.load() == expected}};
    std::cout << result.dump(2) << '\n';
    return result["exactly_once"].get<bool>() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--port") {
            o.port = std::stoi(value);
        } else if (flag == "--admin-password") {
            o.admin_password = value;
        } else if (flag == "--tablets") {
            o.tablets = std::stoi(value);
        } else if (flag == "--sessions") {
            o.sessions = std::stoi(value);
        } else if (flag == "--answers") {
            o.answers = std::stoi(value);
        } else {
            std::cerr << "server_load: unknown flag " << flag << '\n';
            return 2;
        }
    }
    if (o.port == 0 || o.admin_password.empty()) {
        std::cerr << "usage: server_load --port P --admin-password PW [--tablets N] [--sessions S]"
                     " [--answers A]\n";
        return 2;
    }
    return run(o);
}
