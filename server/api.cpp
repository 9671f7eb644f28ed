// The API on cpp-httplib: one table of routes naming who may call each, one gate that finds
// who asks (a tablet's bearer token or a caregiver's session cookie) and checks the table
// before any handler runs, refusals answered with a status and a Korean reason, the
// database reached only through Storage. Logs carry the method, path and status only.
#include "api.hpp"

#include <httplib.h>

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <semaphore>
#include <sstream>

#include "commit_group.hpp"
#include "constants.hpp"
#include "database_watch.hpp"
#include "listener.hpp"
#include "local_time.hpp"
#include "medicine_list.hpp"
#include "player_names.hpp"
#include "record_lines.hpp"
#include "secrets.hpp"
#include "static_files.hpp"
#include "storage.hpp"

namespace byeorisom::server {

namespace {

using nlohmann::json;

constexpr std::size_t MAX_RECORDS_PER_BATCH = 500;
constexpr std::int64_t SESSION_SECONDS = 12 * 60 * 60;
constexpr std::int64_t PAIR_CODE_SECONDS = 10 * 60;
constexpr std::size_t MAX_LOGIN_BYTES = 64;
// Argon2id takes 64 MiB a time: at most this many sign-ins hash at once.
constexpr std::ptrdiff_t CONCURRENT_PASSWORD_CHECKS = 2;
constexpr const char* SESSION_COOKIE = "byeorisom_session";

namespace text {
constexpr const char* NEED_SIGN_IN = "로그인이 필요합니다.";
constexpr const char* TABLET_UNPAIRED = "이 기기의 연결이 끊겼습니다. 기관에서 다시 연결해 주세요.";
constexpr const char* NEED_TABLET = "연결된 기기에서만 할 수 있습니다.";
constexpr const char* NOT_FOR_TABLET = "이 기기로는 할 수 없는 일입니다.";
constexpr const char* ADMIN_ONLY = "관리자만 할 수 있습니다.";
constexpr const char* BAD_ORIGIN = "다른 사이트에서 보낸 요청은 받을 수 없습니다.";
constexpr const char* NOT_FOUND = "찾을 수 없습니다.";
constexpr const char* NOT_THIS_RESIDENT =
    "이 기기는 한 분만의 기기입니다. 다른 분의 기록은 받을 수 없습니다.";
constexpr const char* TOO_LARGE = "보낸 내용이 너무 큽니다 (1 MiB까지).";
constexpr const char* WRONG_SIGN_IN = "아이디 또는 비밀번호가 맞지 않습니다.";
constexpr const char* SIGN_IN_LOCKED = "로그인에 여러 번 실패했습니다. 15분 뒤에 다시 해 주세요.";
constexpr const char* WRONG_CODE = "연결 번호가 맞지 않거나 시간이 지났습니다.";
constexpr const char* PAIRING_LOCKED = "연결 번호가 여러 번 틀렸습니다. 15분 뒤에 다시 해 주세요.";
constexpr const char* SERVER_TROUBLE = "서버에 잠시 문제가 생겼습니다. 잠시 뒤에 다시 해 주세요.";
constexpr const char* DATABASE_SILENT =
    "서버의 데이터베이스가 응답하지 않습니다. 기록은 이 기기에 남아 있으니 잠시 뒤에 다시 해 "
    "주세요.";
constexpr const char* DISK_FULL = "서버의 저장 공간이 가득 찼습니다. 관리자에게 알려 주세요.";
}  // namespace text

void send_json(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

void send_error(httplib::Response& res, int status, const std::string& reason) {
    send_json(res, status, json{{"error", reason}});
}

// A refusal with its status: thrown by the checks, answered by the handler's guard.
struct Refusal {
    int status;
    std::string reason;
};

[[noreturn]] void refuse(int status, std::string reason) {
    throw Refusal{status, std::move(reason)};
}

json parse_body(const httplib::Request& req) {
    if (req.body.empty()) {
        refuse(400, "요청 내용이 비어 있습니다. JSON이 필요합니다.");
    }
    try {
        return json::parse(req.body);
    } catch (const json::parse_error& error) {
        refuse(400, "요청 내용이 올바른 JSON이 아닙니다 (" + std::to_string(error.byte) +
                        "번째 바이트 근처).");
    }
}

const json& member(const json& body, const char* name) {
    static const json missing;
    if (!body.is_object()) {
        refuse(400, "요청 내용은 JSON 객체여야 합니다.");
    }
    const auto found = body.find(name);
    return found == body.end() ? missing : *found;
}

std::string string_member(const json& body, const char* name) {
    const json& value = member(body, name);
    if (!value.is_string()) {
        refuse(400, std::string("'") + name + "' 값(문자열)이 필요합니다.");
    }
    return value.get<std::string>();
}

std::int64_t path_id(const httplib::Request& req) {
    try {
        return std::stoll(req.matches[1].str());
    } catch (const std::exception&) {
        refuse(404, text::NOT_FOUND);
    }
}

// A name, note or label cleaned and checked as the command line does it too.
std::string checked(const NameCheck& check) {
    if (!check.problem.empty()) {
        refuse(422, check.problem);
    }
    return check.value;
}

// The optional text member `name`: nothing when absent or null.
std::optional<std::string> optional_string(const json& body, const char* name) {
    if (member(body, name).is_null()) {
        return std::nullopt;
    }
    return string_member(body, name);
}

json medicines_of(const std::vector<PersonalMedicine>& list) {
    json items = json::array();
    for (const PersonalMedicine& medicine : list) {
        items.push_back(
            {{"name", medicine.name}, {"time", medicine.time}, {"rule", medicine.rule}});
    }
    return items;
}

std::string cookie_value(const httplib::Request& req, std::string_view name) {
    const std::string header = req.get_header_value("Cookie");
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(';', at);
        if (end == std::string::npos) {
            end = header.size();
        }
        std::string_view part(header.data() + at, end - at);
        while (!part.empty() && part.front() == ' ') {
            part.remove_prefix(1);
        }
        if (part.size() > name.size() && part.starts_with(name) && part[name.size()] == '=') {
            return std::string(part.substr(name.size() + 1));
        }
        at = end + 1;
    }
    return {};
}

bool came_over_https(const httplib::Request& req) {
    return req.get_header_value("X-Forwarded-Proto") == "https";
}

// The origin this request was sent to, as the browser names it in `Origin`.
std::string own_origin(const httplib::Request& req) {
    return std::string(came_over_https(req) ? "https://" : "http://") +
           req.get_header_value("Host");
}

std::string printable(std::string_view text, std::size_t limit) {
    std::string out;
    for (const char c : text.substr(0, limit)) {
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
    return out;
}

// Who sent a request, as the gate found them before the handler runs.
struct Caller {
    enum class Kind { nobody, device, caregiver, revoked_device } kind = Kind::nobody;
    std::int64_t device = 0;
    // Set: a home device, its one resident's; unset for a centre's shared tablet.
    std::optional<std::int64_t> home_player;
    Caregiver caregiver;
    std::string session_hash;
};

// One request as a handler sees it: the request, its answer, the time it came, who sent it
// and the records, on a connection of its own taken only when first needed (the health
// check and the dashboard's page take none).
class Call {
  public:
    Call(const httplib::Request& request, httplib::Response& response, ConnectionPool& pool)
        : req(request), res(response), now(now_seconds()), pool_(pool) {}
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    Storage& storage() {
        if (!storage_) {
            lease_.emplace(pool_.acquire());
            storage_.emplace(**lease_);
        }
        return *storage_;
    }
    Connection& connection() {
        storage();
        return **lease_;
    }
    // The request's JSON body, read once for the gate and the handler alike.
    const json& body() {
        if (!body_) {
            body_ = parse_body(req);
        }
        return *body_;
    }

    const httplib::Request& req;
    httplib::Response& res;
    const std::int64_t now;
    Caller caller;

  private:
    ConnectionPool& pool_;
    std::optional<ConnectionPool::Lease> lease_;
    std::optional<Storage> storage_;
    std::optional<json> body_;
};

// A permit of a counting semaphore, given back however the work under it ends.
template <class Semaphore>
class Permit {
  public:
    explicit Permit(Semaphore& semaphore) : semaphore_(semaphore) { semaphore_.acquire(); }
    ~Permit() { semaphore_.release(); }
    Permit(const Permit&) = delete;
    Permit& operator=(const Permit&) = delete;

  private:
    Semaphore& semaphore_;
};

ConnectionLimits limits_for(const ServerSettings& settings) {
    ConnectionLimits limits;
    limits.threads = settings.threads;
    return limits;
}

// The database's own files, never sent as web files whatever link names them.
std::vector<std::string> database_files(const std::string& url) {
    if (!url.starts_with("sqlite:")) {
        return {};
    }
    const std::string path = url.substr(7);
    return {path, path + "-wal", path + "-shm", path + "-journal"};
}

}  // namespace

std::size_t default_threads() {
    // Requests mostly wait for the network and the disk: a few per core.
    return std::clamp<std::size_t>(4 * std::thread::hardware_concurrency(), 16, 256);
}

bool is_loopback_host(const std::string& host) {
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

struct RecordsServer::Impl {
    ServerSettings settings;
    ConnectionPool& pool;
    Listener http;
    StaticFiles files;
    DatabaseWatch watch;
    int bound_port = 0;
    std::string dummy_hash;
    std::counting_semaphore<CONCURRENT_PASSWORD_CHECKS> password_checks{CONCURRENT_PASSWORD_CHECKS};
    CommitGroup record_commits;

    Impl(ServerSettings s, ConnectionPool& p)
        : settings(std::move(s)),
          pool(p),
          http(limits_for(settings)),
          files(settings.web_dir, database_files(p.url())),
          watch(p) {
        // An unknown login is checked against this, so it costs what a wrong password does.
        dummy_hash = password_hash(random_token());
        // Port reuse would let a second server start on a port in use and the kernel share
        // the tablets' records between the two databases; a restart after a crash still
        // binds at once.
        http.set_socket_options([](int sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        });
        http.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                  {"Referrer-Policy", "same-origin"},
                                  {"X-Frame-Options", "DENY"}});
        add_routes();
        // Last: whatever no route above takes is a file of the web folder or nothing.
        http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            files.answer(req, res, http.accepted_encodings());
        });
        http.set_error_handler(httplib::Server::HandlerWithResponse(
            [](const httplib::Request&, httplib::Response& res) {
                if (!res.body.empty()) {
                    return httplib::Server::HandlerResponse::Unhandled;
                }
                send_error(res, res.status,
                           res.status == 413   ? text::TOO_LARGE
                           : res.status == 404 ? text::NOT_FOUND
                           : res.status == 400 ? "요청을 읽을 수 없습니다."
                                               : text::SERVER_TROUBLE);
                return httplib::Server::HandlerResponse::Handled;
            }));
        http.set_exception_handler(
            [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
                send_error(res, 500, text::SERVER_TROUBLE);
            });
    }

    // The address a sign-in or pairing attempt is counted against: the peer, or, behind a
    // reverse proxy on this computer, the address it names last.
    static std::string client_address(const httplib::Request& req) {
        if (is_loopback_host(req.remote_addr)) {
            const std::string forwarded = req.get_header_value("X-Forwarded-For");
            if (!forwarded.empty()) {
                const std::size_t comma = forwarded.rfind(',');
                std::string last =
                    comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
                return trimmed(last);
            }
        }
        return req.remote_addr;
    }

    static Caller identify(const httplib::Request& req, Storage& storage, std::int64_t now) {
        Caller caller;
        if (req.has_header("Authorization")) {
            const std::string header = req.get_header_value("Authorization");
            constexpr std::string_view BEARER = "Bearer ";
            caller.kind = Caller::Kind::revoked_device;
            if (header.starts_with(BEARER)) {
                if (const auto device =
                        storage.device_with_token(token_hash(header.substr(BEARER.size())), now)) {
                    caller.kind = Caller::Kind::device;
                    caller.device = device->id;
                    caller.home_player = device->player;
                }
            }
            return caller;
        }
        const std::string session = cookie_value(req, SESSION_COOKIE);
        if (!session.empty()) {
            caller.session_hash = token_hash(session);
            if (const auto caregiver = storage.session_caregiver(caller.session_hash, now)) {
                caller.kind = Caller::Kind::caregiver;
                caller.caregiver = *caregiver;
            }
        }
        return caller;
    }

    // The one place that decides who may call a route, before its handler runs: refuses a
    // caller the route does not take, and a change made with a session cookie that did not
    // come from this server's own pages (the cookie alone proves nothing about which site
    // sent it; a tablet's token is never sent by a browser on its own, so needs no Origin).
    static void admit(const RouteRule& rule, Call& call) {
        const httplib::Request& req = call.req;
        const bool own_page = req.get_header_value("Origin") == own_origin(req);
        if (rule.change == Change::sign_in && req.has_header("Origin") && !own_page) {
            refuse(403, text::BAD_ORIGIN);
        }
        if (rule.callers == Callers::anyone) {
            return;
        }
        call.caller = identify(req, call.storage(), call.now);
        const Caller::Kind kind = call.caller.kind;
        if (rule.callers == Callers::device || rule.callers == Callers::device_or_caregiver) {
            if (kind == Caller::Kind::device) {
                keep_to_scope(rule, call);
                return;
            }
            if (rule.callers == Callers::device) {
                refuse(kind == Caller::Kind::caregiver ? 403 : 401,
                       kind == Caller::Kind::revoked_device ? text::TABLET_UNPAIRED
                                                            : text::NEED_TABLET);
            }
        }
        switch (kind) {
            case Caller::Kind::revoked_device:
                refuse(401, text::TABLET_UNPAIRED);
            case Caller::Kind::device:
                refuse(403, text::NOT_FOR_TABLET);
            case Caller::Kind::nobody:
                refuse(401, text::NEED_SIGN_IN);
            case Caller::Kind::caregiver:
                break;
        }
        if (rule.change == Change::state && !own_page) {
            refuse(403, text::BAD_ORIGIN);
        }
        if (rule.callers == Callers::admin && !call.caller.caregiver.admin) {
            refuse(403, text::ADMIN_ONLY);
        }
    }

    // The one check of which residents a paired device may reach, made by the gate before
    // any device route's handler: a home device only its own resident; a centre's tablet
    // the residents who are not archived, and records also for one archived since (a
    // tablet offline may still hold them). A centre's tablet says who plays by the
    // resident's id in the request: the path for a read, each record's player for a
    // record. A read answers 404, so an id tells nothing; a record for another resident 403.
    static void keep_to_scope(const RouteRule& rule, Call& call) {
        switch (rule.residents) {
            case Residents::none:
                return;
            case Residents::of_path:
                if (!path_in_scope(call.caller, path_id(call.req), call.storage())) {
                    refuse(404, text::NOT_FOUND);
                }
                return;
            case Residents::of_records: {
                // Only the players named: a malformed body is the handler's to answer.
                const json& records = member(call.body(), "records");
                if (!call.caller.home_player || !records.is_array()) {
                    return;
                }
                for (const json& record : records) {
                    const json& player = record.is_object() ? member(record, "player") : json();
                    if (player.is_number_integer() &&
                        player.get<std::int64_t>() != *call.caller.home_player) {
                        refuse(403, text::NOT_THIS_RESIDENT);
                    }
                }
                return;
            }
        }
    }

    static bool path_in_scope(const Caller& caller, std::int64_t player, Storage& storage) {
        assert(caller.kind == Caller::Kind::device && "a scope is a device's");
        if (caller.home_player) {
            return *caller.home_player == player;
        }
        const std::optional<Player> found = storage.player(player);
        return found && !found->archived;
    }

    // The player of the path, if the caller may read them: for a device, one the gate let
    // through; for a caregiver, an assigned one (all for an admin). 404 otherwise, so ids
    // tell nothing.
    static std::int64_t visible_player(Call& call) {
        const std::int64_t id = path_id(call.req);
        const bool visible = call.caller.kind == Caller::Kind::device
                                 ? path_in_scope(call.caller, id, call.storage())
                                 : call.storage().may_see(call.caller.caregiver, id);
        if (!visible) {
            refuse(404, text::NOT_FOUND);
        }
        return id;
    }

    // The players a device lists: its resident alone at home, the centre's who are not
    // archived on a shared tablet.
    static std::vector<Player> device_players(const Caller& caller, Storage& storage) {
        if (caller.home_player) {
            const std::optional<Player> own = storage.player(*caller.home_player);
            return own ? std::vector<Player>{*own} : std::vector<Player>{};
        }
        return storage.active_players();
    }

    struct Route {
        RouteRule rule;
        void (Impl::*handle)(Call&);
    };

    // Every route of the API: its method and path, who may call it, and whether it changes
    // what is stored. To add a route, add a row here and its handler below; `admit` checks
    // the row before the handler runs, and the access test tries the row with every kind
    // of caller on its own.
    static const std::vector<Route>& route_table() {
        using enum Callers;
        static const std::vector<Route> table = {
            {{"GET", "/api/v1/health", anyone, Change::none}, &Impl::health},
            {{"GET", "/dashboard", anyone, Change::none}, &Impl::dashboard_page},
            // tablets
            {{"POST", "/api/v1/devices", anyone, Change::state}, &Impl::pair},
            {{"GET", "/api/v1/players", device_or_caregiver, Change::none}, &Impl::list_players},
            {{"POST", "/api/v1/records", device, Change::state, Residents::of_records},
             &Impl::add_records},
            // caregivers
            {{"POST", "/api/v1/login", anyone, Change::sign_in}, &Impl::sign_in},
            {{"POST", "/api/v1/logout", caregiver, Change::state}, &Impl::sign_out},
            {{"GET", "/api/v1/me", caregiver, Change::none}, &Impl::me},
            {{"POST", "/api/v1/players", admin, Change::state}, &Impl::add_player},
            {{"PATCH", R"(/api/v1/players/(\d+))", admin, Change::state}, &Impl::change_player},
            {{"PUT", R"(/api/v1/players/(\d+)/caregivers)", admin, Change::state},
             &Impl::set_player_caregivers},
            {{"GET", "/api/v1/caregivers", admin, Change::none}, &Impl::list_caregivers},
            {{"POST", "/api/v1/pair-codes", admin, Change::state}, &Impl::add_pair_code},
            {{"GET", "/api/v1/devices", admin, Change::none}, &Impl::list_devices},
            {{"PATCH", R"(/api/v1/devices/(\d+))", admin, Change::state}, &Impl::rename_device},
            {{"DELETE", R"(/api/v1/devices/(\d+))", admin, Change::state}, &Impl::revoke_device},
            // a player's records and medicines
            {{"GET", R"(/api/v1/players/(\d+)/sessions\.csv)", caregiver, Change::none},
             &Impl::sessions_file},
            {{"GET", R"(/api/v1/players/(\d+)/answers\.csv)", caregiver, Change::none},
             &Impl::answers_file},
            {{"GET", R"(/api/v1/players/(\d+)/medicines)", device_or_caregiver, Change::none,
              Residents::of_path},
             &Impl::read_medicines},
            {{"PUT", R"(/api/v1/players/(\d+)/medicines)", caregiver, Change::state},
             &Impl::set_medicines},
        };
        return table;
    }

    // Every route runs here: the gate, then its handler; refusals and database trouble
    // answered with their status and reason.
    void add_routes() {
        for (const Route& route : route_table()) {
            httplib::Server::Handler handler = [this, &route](const httplib::Request& req,
                                                              httplib::Response& res) {
                try {
                    Call call(req, res, pool);
                    admit(route.rule, call);
                    (this->*route.handle)(call);
                } catch (const Refusal& refusal) {
                    send_error(res, refusal.status, refusal.reason);
                } catch (const DatabaseError& error) {
                    if (error.trouble() != DatabaseTrouble::unreachable || pool.answering()) {
                        std::cerr << "데이터베이스 오류: " + printable(error.what(), 300) + "\n"
                                  << std::flush;
                    }
                    send_error(res, 503,
                               error.trouble() == DatabaseTrouble::full ? text::DISK_FULL
                               : error.trouble() == DatabaseTrouble::unreachable
                                   ? text::DATABASE_SILENT
                                   : text::SERVER_TROUBLE);
                }
            };
            const std::string path(route.rule.path);
            const std::string_view method = route.rule.method;
            if (method == "GET") {
                http.Get(path, std::move(handler));
            } else if (method == "POST") {
                http.Post(path, std::move(handler));
            } else if (method == "PUT") {
                http.Put(path, std::move(handler));
            } else if (method == "PATCH") {
                http.Patch(path, std::move(handler));
            } else if (method == "DELETE") {
                http.Delete(path, std::move(handler));
            }
        }
    }

    static json summary_json(const PlayerSummary& summary) {
        return {{"id", summary.player.id},
                {"name", summary.player.name},
                {"archived", summary.player.archived},
                {"note", summary.player.note},
                {"slow_feedback", summary.player.slow_feedback},
                {"caregivers", summary.caregivers},
                {"last_session", summary.last_session ? json(*summary.last_session) : json()},
                {"games_this_week", summary.games_this_week}};
    }

    // ---- the handlers, in the table's order ----

    // Never waits for the database: says what its last check found.
    void health(Call& call) {
        send_json(call.res, 200,
                  {{"server", "byeorisom"}, {"api", 1}, {"database", pool.answering()}});
    }

    // dashboard.html, sent as every file of the web folder is.
    void dashboard_page(Call& call) { files.answer(call.req, call.res, http.accepted_encodings()); }

    void pair(Call& call) {
        Storage& storage = call.storage();
        const std::string address_key = token_hash("pair-address:" + client_address(call.req));
        if (locked(storage, {address_key}, call.now)) {
            refuse(429, text::PAIRING_LOCKED);
        }
        const json body = parse_body(call.req);
        const json& code = member(body, "code");
        const std::string token = random_token();
        if (code.is_string() && code.get<std::string>().size() == 6) {
            if (storage.pair_device(token_hash(code.get<std::string>()), token_hash(token),
                                    call.now)) {
                send_json(call.res, 201, {{"device_token", token}});
                return;
            }
        }
        storage.add_failure(address_key, call.now);
        refuse(401, text::WRONG_CODE);
    }

    void list_players(Call& call) {
        json list = json::array();
        if (call.caller.kind == Caller::Kind::device) {
            const std::vector<Player> players = device_players(call.caller, call.storage());
            std::vector<std::int64_t> ids;
            for (const Player& player : players) {
                ids.push_back(player.id);
            }
            const std::map<std::int64_t, int> finished = call.storage().finished_levels(ids);
            for (const Player& player : players) {
                // The level to go on from (0: none), from the resident's own answers
                // wherever they played, so 이어서 하기 follows the resident.
                const int done = finished.at(player.id);
                list.push_back({{"id", player.id},
                                {"name", player.name},
                                {"note", player.note},
                                {"slow_feedback", player.slow_feedback},
                                {"resume_level", done > 0 && done < TOTAL_LEVELS ? done + 1 : 0}});
            }
        } else {
            for (const PlayerSummary& summary : call.storage().player_summaries(
                     call.caller.caregiver, local_week_start_text(call.now))) {
                list.push_back(summary_json(summary));
            }
        }
        send_json(call.res, 200, list);
    }

    void add_records(Call& call) {
        const std::vector<Record> records = checked_records(call.body());
        StoreOutcome outcome;
        // Answered only once the commit that holds the batch is on the disk.
        record_commits.run(call.connection(), [&](Connection& connection) {
            outcome = Storage(connection).store_records(records, call.caller.device);
        });
        if (outcome.unknown_player) {
            refuse(422, "없는 사람 번호의 기록입니다: " + std::to_string(*outcome.unknown_player));
        }
        if (outcome.conflict) {
            refuse(409, "기록 " + std::to_string(outcome.conflict->first) + ": " +
                            outcome.conflict->second);
        }
        send_json(call.res, 200, {{"stored", outcome.stored}, {"duplicates", outcome.duplicates}});
    }

    void sign_in(Call& call) {
        const httplib::Request& req = call.req;
        Storage& storage = call.storage();
        const std::int64_t now = call.now;
        const json body = parse_body(req);
        const std::string login = string_member(body, "login");
        const std::string password = string_member(body, "password");
        const std::string login_key = token_hash("login:" + login);
        const std::string address_key = token_hash("address:" + client_address(req));
        if (locked(storage, {login_key, address_key}, now)) {
            refuse(429, text::SIGN_IN_LOCKED);
        }
        const auto account =
            login.size() <= MAX_LOGIN_BYTES ? storage.caregiver_account(login) : std::nullopt;
        bool matches = false;
        {
            const Permit permit(password_checks);
            // The same work whether or not the login exists: the answer's timing tells nothing.
            matches = password_matches(account ? account->second : dummy_hash, password) &&
                      account.has_value();
        }
        if (!matches) {
            storage.add_failure(login_key, now);
            storage.add_failure(address_key, now);
            refuse(401, text::WRONG_SIGN_IN);
        }
        storage.clear_failures(login_key);
        storage.purge(now, now - settings.sign_in_window_seconds);
        const std::string session = random_token();
        storage.add_session(token_hash(session), account->first.id, now + SESSION_SECONDS);
        call.res.set_header("Set-Cookie", session_cookie(req, session, SESSION_SECONDS));
        send_json(call.res, 200,
                  {{"login", account->first.login}, {"admin", account->first.admin}});
    }

    void sign_out(Call& call) {
        call.storage().remove_session(call.caller.session_hash);
        call.res.set_header("Set-Cookie", session_cookie(call.req, "", 0));
        call.res.status = 204;
    }

    void me(Call& call) {
        const Caregiver& caregiver = call.caller.caregiver;
        send_json(call.res, 200, {{"login", caregiver.login}, {"admin", caregiver.admin}});
    }

    void add_player(Call& call) {
        const json& body = call.body();
        const std::string name = checked(checked_player_name(string_member(body, "name")));
        const std::string note =
            checked(checked_player_note(optional_string(body, "note").value_or("")));
        if (const auto other = call.storage().same_name(name, note)) {
            refuse(409, same_name_problem(*other, !note.empty()));
        }
        const std::int64_t id = call.storage().add_player(name, {}, note).value();
        send_json(call.res, 201, {{"id", id}, {"name", name}, {"note", note}});
    }

    void change_player(Call& call) {
        const std::int64_t id = path_id(call.req);
        const json body = parse_body(call.req);
        std::optional<std::string> name;
        std::optional<std::string> note;
        std::optional<bool> archived;
        if (const auto given = optional_string(body, "name")) {
            name = checked(checked_player_name(*given));
        }
        if (const auto given = optional_string(body, "note")) {
            note = checked(checked_player_note(*given));
        }
        if (const json& value = member(body, "archived"); !value.is_null()) {
            if (!value.is_boolean()) {
                refuse(400, "'archived' 값은 true 또는 false여야 합니다.");
            }
            archived = value.get<bool>();
        }
        std::optional<bool> slow_feedback;
        if (const json& value = member(body, "slow_feedback"); !value.is_null()) {
            if (!value.is_boolean()) {
                refuse(400, "'slow_feedback' 값은 true 또는 false여야 합니다.");
            }
            slow_feedback = value.get<bool>();
        }
        const std::optional<Player> before = call.storage().player(id);
        if (!before) {
            refuse(404, text::NOT_FOUND);
        }
        if (name || note) {
            const std::string new_note = note.value_or(before->note);
            if (const auto other =
                    call.storage().same_name(name.value_or(before->name), new_note, id)) {
                refuse(409, same_name_problem(*other, !new_note.empty()));
            }
        }
        if (!call.storage().update_player(id, name, archived, slow_feedback, note)) {
            refuse(404, text::NOT_FOUND);
        }
        for (const PlayerSummary& summary : call.storage().player_summaries(
                 call.caller.caregiver, local_week_start_text(call.now))) {
            if (summary.player.id == id) {
                send_json(call.res, 200, summary_json(summary));
            }
        }
    }

    void set_player_caregivers(Call& call) {
        const std::int64_t id = path_id(call.req);
        if (!call.storage().player(id)) {
            refuse(404, text::NOT_FOUND);
        }
        const json body = parse_body(call.req);
        const json& logins = member(body, "logins");
        if (!logins.is_array() || !std::all_of(logins.begin(), logins.end(), [](const json& login) {
                return login.is_string();
            })) {
            refuse(400, "'logins' 값은 아이디 문자열의 목록이어야 합니다.");
        }
        const auto names = logins.get<std::vector<std::string>>();
        if (const auto unknown = call.storage().set_player_caregivers(id, names)) {
            refuse(422, "없는 아이디입니다: " + *unknown);
        }
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        send_json(call.res, 200, {{"id", id}, {"caregivers", sorted}});
    }

    void list_caregivers(Call& call) {
        json list = json::array();
        for (const Caregiver& caregiver : call.storage().caregivers()) {
            list.push_back({{"login", caregiver.login}, {"admin", caregiver.admin}});
        }
        send_json(call.res, 200, list);
    }

    // No body: a code for a centre's tablet; {"player": id}: for that resident's own
    // device; "label" names the device on the dashboard.
    void add_pair_code(Call& call) {
        PairingFor pairing;
        if (!call.req.body.empty()) {
            const json& body = call.body();
            if (const json& player = member(body, "player"); !player.is_null()) {
                if (!player.is_number_integer() ||
                    !call.storage().player(player.get<std::int64_t>())) {
                    refuse(404, "없는 사용자입니다.");
                }
                pairing.player = player.get<std::int64_t>();
            }
            pairing.label =
                checked(checked_device_label(optional_string(body, "label").value_or("")));
        }
        const std::string code = random_pair_code();
        call.storage().add_pair_code(token_hash(code), call.now + PAIR_CODE_SECONDS, call.now,
                                     pairing);
        send_json(call.res, 201,
                  {{"code", code},
                   {"expires_at", local_time_text(call.now + PAIR_CODE_SECONDS)},
                   {"player", pairing.player ? json(*pairing.player) : json()},
                   {"label", pairing.label}});
    }

    // A device as the dashboard lists it: its label, whose it is, when paired and seen.
    static json device_json(const Device& device, Storage& storage) {
        json player;
        if (device.player) {
            const std::optional<Player> own = storage.player(*device.player);
            player = {{"id", *device.player},
                      {"name", own ? own->name : std::string()},
                      {"note", own ? own->note : std::string()}};
        }
        return {{"id", device.id},
                {"kind", device.player ? "home" : "centre"},
                {"label", device.label},
                {"player", player},
                {"paired_at", local_time_text(device.paired_at)},
                {"last_seen", device.last_seen ? json(local_time_text(*device.last_seen)) : json()},
                {"revoked", device.revoked}};
    }

    void list_devices(Call& call) {
        json list = json::array();
        for (const Device& device : call.storage().devices()) {
            list.push_back(device_json(device, call.storage()));
        }
        send_json(call.res, 200, list);
    }

    void rename_device(Call& call) {
        const std::int64_t id = path_id(call.req);
        const std::string label =
            checked(checked_device_label(string_member(call.body(), "label")));
        if (!call.storage().rename_device(id, label)) {
            refuse(404, text::NOT_FOUND);
        }
        for (const Device& device : call.storage().devices()) {
            if (device.id == id) {
                send_json(call.res, 200, device_json(device, call.storage()));
            }
        }
    }

    void revoke_device(Call& call) {
        if (!call.storage().revoke_device(path_id(call.req))) {
            refuse(404, text::NOT_FOUND);
        }
        call.res.status = 204;
    }

    void sessions_file(Call& call) { record_file(call, RecordFile::sessions); }
    void answers_file(Call& call) { record_file(call, RecordFile::answers); }

    static void record_file(Call& call, RecordFile file) {
        const std::int64_t id = visible_player(call);
        const std::string_view name =
            file == RecordFile::sessions ? SESSION_FILE_NAME : ANSWER_FILE_NAME;
        call.res.set_header("Cache-Control", "no-store");
        call.res.set_header("Content-Disposition",
                            "attachment; filename=\"" + std::string(name) + "\"");
        call.res.set_content(call.storage().record_file(id, file), "text/csv; charset=utf-8");
    }

    void read_medicines(Call& call) {
        const std::int64_t id = visible_player(call);
        json list = json::parse(call.storage().medicines_json(id), nullptr, false);
        send_json(call.res, 200, {{"medicines", list.is_array() ? list : json::array()}});
    }

    void set_medicines(Call& call) {
        const std::int64_t id = visible_player(call);
        const json body = parse_body(call.req);
        const json& items = member(body, "medicines");
        if (!items.is_array()) {
            refuse(400, "'medicines' 값은 목록이어야 합니다.");
        }
        std::vector<PersonalMedicine> list;
        for (const json& item : items) {
            list.push_back({string_member(item, "name"), string_member(item, "time"),
                            string_member(item, "rule")});
        }
        list = trimmed_list(list);
        if (const std::string problem = medicine_list_problem(list); !problem.empty()) {
            refuse(422, problem);
        }
        const json stored = medicines_of(list);
        call.storage().set_medicines_json(id, stored.dump());
        send_json(call.res, 200, {{"medicines", stored}});
    }

    // ---- what the handlers share ----
    static std::string session_cookie(const httplib::Request& req, const std::string& value,
                                      std::int64_t max_age) {
        return std::string(SESSION_COOKIE) + "=" + value +
               "; HttpOnly; SameSite=Strict; Path=/; Max-Age=" + std::to_string(max_age) +
               (came_over_https(req) ? "; Secure" : "");
    }

    static std::vector<Record> checked_records(const json& body) {
        const json& items = member(body, "records");
        if (!items.is_array()) {
            refuse(400, "'records' 값은 기록의 목록이어야 합니다.");
        }
        if (items.size() > MAX_RECORDS_PER_BATCH) {
            refuse(422, "한 번에 기록을 500개까지 보낼 수 있습니다.");
        }
        std::vector<Record> records;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const json& item = items[i];
            const std::string where = "기록 " + std::to_string(i + 1) + ": ";
            if (!item.is_object()) {
                refuse(422, where + "기록은 객체여야 합니다.");
            }
            const json& player = member(item, "player");
            const json& file = member(item, "file");
            const json& id = member(item, "id");
            const json& line = member(item, "text");
            if (!player.is_number_integer()) {
                refuse(422, where + "player 값(사람 번호)이 없습니다.");
            }
            const auto kind =
                file.is_string() ? record_file_named(file.get<std::string>()) : std::nullopt;
            if (!kind) {
                refuse(422, where + "file 값이 이 게임의 기록 파일 이름이 아닙니다.");
            }
            if (!id.is_string() || !is_record_id(id.get<std::string>(), *kind)) {
                refuse(422, where + "id 값이 이 파일의 기록 번호 형식이 아닙니다.");
            }
            if (!line.is_string()) {
                refuse(422, where + "text 값(기록 줄)이 없습니다.");
            }
            const LineCheck check = check_record_line(*kind, line.get<std::string>());
            if (!check.problem.empty()) {
                refuse(422, where + check.problem);
            }
            Record record{id.get<std::string>(), player.get<std::int64_t>(), *kind,
                          check.started_at, line.get<std::string>()};
            record.finished_level = check.finished_level;
            // A session's copy recovered for a page that was gone, with when it was made.
            if (const json& recovered = member(item, "recovered"); !recovered.is_null()) {
                const json& at = member(item, "at");
                const json& seq = member(item, "seq");
                if (!recovered.is_boolean() || !at.is_number_integer() ||
                    !seq.is_number_integer()) {
                    refuse(422, where + "recovered 값은 true/false이고 at, seq는 정수여야 합니다.");
                }
                record.copy = {recovered.get<bool>(), at.get<std::int64_t>(),
                               seq.get<std::int64_t>()};
            }
            records.push_back(std::move(record));
        }
        return records;
    }

    bool locked(Storage& storage, const std::vector<std::string>& keys, std::int64_t now) const {
        return std::any_of(keys.begin(), keys.end(), [&](const std::string& key) {
            return storage.failures_since(key, now - settings.sign_in_window_seconds) >=
                   settings.sign_in_failure_limit;
        });
    }
};

RecordsServer::RecordsServer(ServerSettings settings, ConnectionPool& pool)
    : impl_(std::make_unique<Impl>(std::move(settings), pool)) {}

RecordsServer::~RecordsServer() = default;

bool RecordsServer::bind() {
    const std::string& host = impl_->settings.host;
    if (impl_->settings.port == 0) {
        impl_->bound_port = impl_->http.bind_to_any_port(host);
        if (impl_->bound_port <= 0) {
            return false;
        }
    } else {
        if (!impl_->http.bind_to_port(host, impl_->settings.port)) {
            return false;
        }
        impl_->bound_port = impl_->settings.port;
    }
    impl_->http.widen_backlog();
    return true;
}

std::vector<RouteRule> RecordsServer::routes() {
    std::vector<RouteRule> rules;
    for (const Impl::Route& route : Impl::route_table()) {
        rules.push_back(route.rule);
    }
    return rules;
}

int RecordsServer::port() const {
    return impl_->bound_port;
}

bool RecordsServer::run() {
    return impl_->http.listen_after_bind();
}

void RecordsServer::stop() {
    impl_->http.stop();
}

}  // namespace byeorisom::server
