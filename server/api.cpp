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

#include "access_log.hpp"
#include "accounts.hpp"
#include "api_support.hpp"
#include "commit_group.hpp"
#include "constants.hpp"
#include "data_care.hpp"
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
    Accounts accounts;
    CommitGroup record_commits;

    static SignInLimits limits_of(const ServerSettings& settings) {
        SignInLimits limits;
        limits.window_seconds = settings.sign_in_window_seconds;
        limits.pair_limit = settings.sign_in_failure_limit;
        return limits;
    }

    Impl(ServerSettings s, ConnectionPool& p)
        : settings(std::move(s)),
          pool(p),
          http(limits_for(settings)),
          files(settings.web_dir, database_files(p.url())),
          watch(p),
          accounts(limits_of(settings)) {
        // Longer than any statement of a request takes on a database that works; a paused
        // one answers nothing, so the server stops waiting itself.
        pool.limit_statements(std::chrono::seconds(5));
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
            files.answer(req, res, http.accepted_encodings(), http.requested_range());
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
        std::string session = cookie_value(req, SECURE_SESSION_COOKIE);
        if (session.empty()) {
            session = cookie_value(req, SESSION_COOKIE);
        }
        if (!session.empty()) {
            caller.session_hash = token_hash(session);
            if (const auto found =
                    storage.session(caller.session_hash, now, now - SESSION_IDLE_SECONDS)) {
                caller.kind = Caller::Kind::caregiver;
                caller.caregiver = found->caregiver;
                caller.must_change_password = found->must_change_password;
                caller.session_expires_at = found->expires_at;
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
        // A temporary password opens only the way to a password of one's own.
        if (call.caller.must_change_password && rule.path != "/api/v1/me" &&
            rule.path != "/api/v1/me/password" && rule.path != "/api/v1/logout") {
            refuse(403, "임시 비밀번호로 로그인했습니다. 먼저 새 비밀번호를 정해 주세요.");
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
            {{"POST", "/api/v1/me/password", caregiver, Change::state}, &Impl::change_own_password},
            {{"POST", "/api/v1/players", admin, Change::state}, &Impl::add_player},
            {{"PATCH", R"(/api/v1/players/(\d+))", admin, Change::state}, &Impl::change_player},
            {{"PUT", R"(/api/v1/players/(\d+)/caregivers)", admin, Change::state},
             &Impl::set_player_caregivers},
            {{"GET", "/api/v1/caregivers", admin, Change::none}, &Impl::list_caregivers},
            {{"PATCH", R"(/api/v1/caregivers/(\d+))", admin, Change::state},
             &Impl::change_caregiver},
            {{"POST", R"(/api/v1/caregivers/(\d+)/password-reset)", admin, Change::state},
             &Impl::reset_password},
            {{"DELETE", R"(/api/v1/caregivers/(\d+)/sign-in-lock)", admin, Change::state},
             &Impl::release_lock},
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
            // a resident's data on request, and the access records
            {{"GET", R"(/api/v1/players/(\d+)/export\.html)", admin, Change::none},
             &Impl::export_player},
            {{"DELETE", R"(/api/v1/players/(\d+))", admin, Change::state}, &Impl::delete_player},
            {{"GET", "/api/v1/access-records", admin, Change::none}, &Impl::list_access_records},
            {{"GET", R"(/api/v1/access-records\.csv)", admin, Change::none},
             &Impl::access_records_file},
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
                        std::cerr << log_time_now() +
                                         " 데이터베이스 오류: " + printable(error.what(), 300) +
                                         "\n"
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
    void dashboard_page(Call& call) {
        files.answer(call.req, call.res, http.accepted_encodings(), http.requested_range());
    }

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
                // The tablet is no caregiver: the record names only its address.
                record_access(call, action::PAIR_DEVICE);
                // What the device is for: a home device asks nobody who plays.
                const std::optional<Device> device =
                    storage.device_with_token(token_hash(token), call.now);
                const bool home = device && device->player;
                send_json(call.res, 201,
                          {{"device_token", token},
                           {"kind", home ? "home" : "centre"},
                           {"player", home ? json(*device->player) : json()},
                           {"label", device ? device->label : std::string()}});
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
            record_access(call, action::LIST);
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

    // The account routes (accounts.cpp) and a resident's data (data_care.cpp).
    void sign_in(Call& call) { accounts.sign_in(call); }
    void sign_out(Call& call) { accounts.sign_out(call); }
    void me(Call& call) { accounts.me(call); }
    void change_own_password(Call& call) { accounts.change_own_password(call); }
    void list_caregivers(Call& call) { accounts.list_caregivers(call); }
    void change_caregiver(Call& call) { accounts.change_caregiver(call); }
    void reset_password(Call& call) { accounts.reset_password(call); }
    void release_lock(Call& call) { accounts.release_lock(call); }
    void export_player(Call& call) { server::export_player(call); }
    void delete_player(Call& call) { server::delete_player(call); }
    void list_access_records(Call& call) { server::list_access_records(call); }
    void access_records_file(Call& call) { server::access_records_file(call); }

    void add_player(Call& call) {
        const json& body = call.body();
        const std::string name = checked(checked_player_name(string_member(body, "name")));
        const std::string note =
            checked(checked_player_note(optional_string(body, "note").value_or("")));
        const Storage::NamedPlayer added = call.storage().add_named_player(name, {}, note);
        if (added.same_name) {
            refuse(409, same_name_problem(*added.same_name, !note.empty()));
        }
        const std::int64_t id = added.id.value();
        record_access(call, action::ADD_PLAYER, id);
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
        const Storage::NamedPlayer changed =
            call.storage().change_named_player(id, name, archived, slow_feedback, note);
        if (changed.same_name) {
            refuse(409,
                   same_name_problem(*changed.same_name, !note.value_or(before->note).empty()));
        }
        if (!changed.id) {
            refuse(404, text::NOT_FOUND);
        }
        record_access(call, action::CHANGE_PLAYER, id);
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
        // Before any lookup: a NUL would end the login early in one database and not the other.
        if (std::any_of(names.begin(), names.end(), has_control_character)) {
            refuse(400, "아이디에 줄바꿈이나 제어 문자를 쓸 수 없습니다.");
        }
        if (const auto unknown = call.storage().set_player_caregivers(id, names)) {
            refuse(422, "없는 아이디입니다: " + *unknown);
        }
        record_access(call, action::CHANGE_CAREGIVERS, id);
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        send_json(call.res, 200, {{"id", id}, {"caregivers", sorted}});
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
                    refuse(404, "없는 어르신입니다.");
                }
                pairing.player = player.get<std::int64_t>();
            }
            pairing.label =
                checked(checked_device_label(optional_string(body, "label").value_or("")));
        }
        const std::string code = random_pair_code();
        call.storage().add_pair_code(token_hash(code), call.now + PAIR_CODE_SECONDS, call.now,
                                     pairing);
        record_access(call, action::PAIR_CODE, pairing.player);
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
        record_access(call, action::REVOKE_DEVICE, std::nullopt,
                      "기기 " + std::to_string(path_id(call.req)));
        call.res.status = 204;
    }

    void sessions_file(Call& call) { record_file(call, RecordFile::sessions); }
    void answers_file(Call& call) { record_file(call, RecordFile::answers); }

    static void record_file(Call& call, RecordFile file) {
        const std::int64_t id = visible_player(call);
        const std::string_view name =
            file == RecordFile::sessions ? SESSION_FILE_NAME : ANSWER_FILE_NAME;
        // Read for the page's charts, or downloaded with the reason the caregiver gave.
        if (call.req.has_param("reason")) {
            record_access(call, action::DOWNLOAD, id,
                          std::string(name) + ": " + download_reason(call.req));
        } else {
            record_access(call, action::VIEW, id);
        }
        call.res.set_header("Cache-Control", "no-store");
        call.res.set_header("Content-Disposition",
                            "attachment; filename=\"" + std::string(name) + "\"");
        call.res.set_content(call.storage().record_file(id, file), "text/csv; charset=utf-8");
    }

    void read_medicines(Call& call) {
        const std::int64_t id = visible_player(call);
        if (call.caller.kind == Caller::Kind::caregiver) {
            record_access(call, action::VIEW, id);
        }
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
        record_access(call, action::CHANGE_MEDICINES, id);
        send_json(call.res, 200, {{"medicines", stored}});
    }

    // ---- what the handlers share ----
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
