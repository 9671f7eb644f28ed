// What the API's handlers share, across api.cpp and the files that hold groups of routes
// (accounts.cpp, data_care.cpp): a refusal and its answer, the body's members, who called
// and the one request a handler sees, and the access record it leaves. Internal to the
// server's HTTP side.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "api.hpp"
#include "local_time.hpp"
#include "medicine_list.hpp"
#include "passwords.hpp"
#include "player_names.hpp"
#include "storage.hpp"

namespace byeorisom::server {

using json = nlohmann::json;

inline constexpr std::size_t MAX_RECORDS_PER_BATCH = 500;
// A session lasts at most this long after sign-in, and ends sooner after this long unused.
inline constexpr std::int64_t SESSION_SECONDS = 12 * 60 * 60;
inline constexpr std::int64_t SESSION_IDLE_SECONDS = 30 * 60;
inline constexpr std::int64_t PAIR_CODE_SECONDS = 10 * 60;
inline constexpr std::size_t MAX_LOGIN_BYTES = 64;
// Argon2id takes 64 MiB a time: at most this many sign-ins hash at once.
inline constexpr std::ptrdiff_t CONCURRENT_PASSWORD_CHECKS = 2;
inline constexpr const char* SESSION_COOKIE = "byeorisom_session";
// Over HTTPS: a cookie the browser keeps only from this host, over HTTPS, for every path.
inline constexpr const char* SECURE_SESSION_COOKIE = "__Host-byeorisom_session";

namespace text {
inline constexpr const char* NEED_SIGN_IN = "로그인이 필요합니다.";
inline constexpr const char* TABLET_UNPAIRED =
    "이 기기의 연결이 끊겼습니다. 기관에서 다시 연결해 주세요.";
inline constexpr const char* NEED_TABLET = "연결된 기기에서만 할 수 있습니다.";
inline constexpr const char* NOT_FOR_TABLET = "이 기기로는 할 수 없는 일입니다.";
inline constexpr const char* ADMIN_ONLY = "관리자만 할 수 있습니다.";
inline constexpr const char* BAD_ORIGIN = "다른 사이트에서 보낸 요청은 받을 수 없습니다.";
inline constexpr const char* NOT_FOUND = "찾을 수 없습니다.";
inline constexpr const char* NOT_THIS_RESIDENT =
    "이 기기는 한 분만의 기기입니다. 다른 분의 기록은 받을 수 없습니다.";
inline constexpr const char* TOO_LARGE = "보낸 내용이 너무 큽니다 (1 MiB까지).";
inline constexpr const char* WRONG_SIGN_IN = "아이디 또는 비밀번호가 맞지 않습니다.";
inline constexpr const char* SIGN_IN_LOCKED =
    "로그인에 여러 번 실패했습니다. 15분 뒤에 다시 해 주세요.";
inline constexpr const char* WRONG_CODE = "연결 번호가 맞지 않거나 시간이 지났습니다.";
inline constexpr const char* PAIRING_LOCKED =
    "연결 번호가 여러 번 틀렸습니다. 15분 뒤에 다시 해 주세요.";
inline constexpr const char* SERVER_TROUBLE =
    "서버에 잠시 문제가 생겼습니다. 잠시 뒤에 다시 해 주세요.";
inline constexpr const char* DATABASE_SILENT =
    "서버의 데이터베이스가 응답하지 않습니다. 기록은 이 기기에 남아 있으니 잠시 뒤에 다시 해 "
    "주세요.";
inline constexpr const char* DISK_FULL =
    "서버의 저장 공간이 가득 찼습니다. 관리자에게 알려 주세요.";
}  // namespace text

inline void send_json(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

inline void send_error(httplib::Response& res, int status, const std::string& reason) {
    send_json(res, status, json{{"error", reason}});
}

// A refusal with its status: thrown by the checks, answered by the handler's guard.
struct Refusal {
    int status;
    std::string reason;
};

[[noreturn]] inline void refuse(int status, std::string reason) {
    throw Refusal{status, std::move(reason)};
}

inline json parse_body(const httplib::Request& req) {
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

inline const json& member(const json& body, const char* name) {
    static const json missing;
    if (!body.is_object()) {
        refuse(400, "요청 내용은 JSON 객체여야 합니다.");
    }
    const auto found = body.find(name);
    return found == body.end() ? missing : *found;
}

inline std::string string_member(const json& body, const char* name) {
    const json& value = member(body, name);
    if (!value.is_string()) {
        refuse(400, std::string("'") + name + "' 값(문자열)이 필요합니다.");
    }
    return value.get<std::string>();
}

inline std::int64_t path_id(const httplib::Request& req) {
    try {
        return std::stoll(req.matches[1].str());
    } catch (const std::exception&) {
        refuse(404, text::NOT_FOUND);
    }
}

// A name, note or label cleaned and checked as the command line does it too.
inline std::string checked(const NameCheck& check) {
    if (!check.problem.empty()) {
        refuse(422, check.problem);
    }
    return check.value;
}

// The optional text member `name`: nothing when absent or null.
inline std::optional<std::string> optional_string(const json& body, const char* name) {
    if (member(body, name).is_null()) {
        return std::nullopt;
    }
    return string_member(body, name);
}

inline json medicines_of(const std::vector<PersonalMedicine>& list) {
    json items = json::array();
    for (const PersonalMedicine& medicine : list) {
        items.push_back(
            {{"name", medicine.name}, {"time", medicine.time}, {"rule", medicine.rule}});
    }
    return items;
}

inline std::string cookie_value(const httplib::Request& req, std::string_view name) {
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

inline bool came_over_https(const httplib::Request& req) {
    return req.get_header_value("X-Forwarded-Proto") == "https";
}

// The origin this request was sent to, as the browser names it in `Origin`.
inline std::string own_origin(const httplib::Request& req) {
    return std::string(came_over_https(req) ? "https://" : "http://") +
           req.get_header_value("Host");
}

inline std::string printable(std::string_view text, std::size_t limit) {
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
    bool must_change_password = false;  // signed in with a temporary password
    std::int64_t session_expires_at = 0;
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

// The address a sign-in or pairing attempt is counted against, and access records name: the
// peer, or, behind a reverse proxy on this computer, the address it names last.
inline std::string client_address(const httplib::Request& req) {
    if (is_loopback_host(req.remote_addr)) {
        const std::string forwarded = req.get_header_value("X-Forwarded-For");
        if (!forwarded.empty()) {
            const std::size_t comma = forwarded.rfind(',');
            std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
            return printable(trimmed(last), 64);
        }
    }
    return req.remote_addr;
}

// One access record for what the calling caregiver just did.
inline void record_access(Call& call, std::string_view action,
                          std::optional<std::int64_t> player = std::nullopt,
                          const std::string& reason = "") {
    call.storage().add_access({0, call.now, call.caller.caregiver.login, client_address(call.req),
                               player, std::string(action), reason});
}

// The session cookie's header: `__Host-` and Secure when the request came over HTTPS.
inline std::string session_cookie(const httplib::Request& req, const std::string& value,
                                  std::int64_t max_age) {
    const bool https = came_over_https(req);
    return std::string(https ? SECURE_SESSION_COOKIE : SESSION_COOKIE) + "=" + value +
           "; HttpOnly; SameSite=Strict; Path=/; Max-Age=" + std::to_string(max_age) +
           (https ? "; Secure" : "");
}

}  // namespace byeorisom::server
