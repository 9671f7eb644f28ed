// Account routes. A sign-in refuses a login or password with control characters before
// anything is looked up, costs the same for unknown logins and wrong passwords, waits or
// locks by the sign-in limits, and leaves an access record; password changes keep the rules.
#include "accounts.hpp"

#include "access_log.hpp"
#include "secrets.hpp"

namespace byeorisom::server {

namespace {

constexpr const char* CONTROL_IN_SIGN_IN =
    "아이디나 비밀번호에 줄바꿈이나 제어 문자를 쓸 수 없습니다.";
constexpr const char* ACCOUNT_DISABLED = "사용이 멈춘 계정입니다. 기관 관리자에게 물어 주세요.";

json account_json(const Account& account, const std::vector<SignInLock>& locks) {
    json locked = json::array();
    for (const SignInLock& lock : locks) {
        if (lock.caregiver.id == account.caregiver.id) {
            locked.push_back(lock.address);
        }
    }
    return {{"id", account.caregiver.id},
            {"login", account.caregiver.login},
            {"admin", account.caregiver.admin},
            {"disabled", account.disabled},
            {"must_change_password", account.must_change_password},
            {"last_sign_in",
             account.last_sign_in ? json(local_time_text(*account.last_sign_in)) : json()},
            {"locked_from", locked}};
}

Account path_account(Call& call) {
    const auto account = call.storage().account(path_id(call.req));
    if (!account) {
        refuse(404, text::NOT_FOUND);
    }
    return *account;
}

// What an admin's action on an account records beside it: whose account.
std::string target(const Account& account) {
    return "계정 " + account.caregiver.login;
}

void start_session(Call& call, const Caregiver& caregiver) {
    const std::string session = random_token();
    const std::int64_t expires_at = call.now + SESSION_SECONDS;
    call.storage().add_session(token_hash(session), caregiver.id, expires_at, call.now);
    call.res.set_header("Set-Cookie", session_cookie(call.req, session, SESSION_SECONDS));
}

}  // namespace

Accounts::Accounts(SignInLimits limits)
    : limits_(limits), dummy_hash_(password_hash(random_token())) {}

void Accounts::_keep_to_limits(Call& call, const SignInKeys& keys) {
    const SignInVerdict verdict = sign_in_verdict(call.storage(), keys, call.now, limits_);
    if (verdict.locked) {
        refuse(429, text::SIGN_IN_LOCKED);
    }
    if (verdict.wait_seconds > 0) {
        call.res.set_header("Retry-After", std::to_string(verdict.wait_seconds));
        refuse(429, "로그인에 여러 번 실패했습니다. " + std::to_string(verdict.wait_seconds) +
                        "초 뒤에 다시 해 주세요.");
    }
}

bool Accounts::_password_matches(const std::string& hash, const std::string& password) {
    const Permit permit(password_checks_);
    return password_matches(hash, password);
}

void Accounts::sign_in(Call& call) {
    Storage& storage = call.storage();
    const std::int64_t now = call.now;
    const json body = parse_body(call.req);
    const std::string login = string_member(body, "login");
    const std::string password = string_member(body, "password");
    // Before any lookup: a NUL would end the login early in one database and not the other.
    if (has_control_character(login) || has_control_character(password)) {
        refuse(400, CONTROL_IN_SIGN_IN);
    }
    const std::string address = client_address(call.req);
    const SignInKeys keys = sign_in_keys(login, address);
    _keep_to_limits(call, keys);
    const auto account =
        login.size() <= MAX_LOGIN_BYTES ? storage.caregiver_account(login) : std::nullopt;
    // The same work whether or not the login exists: the answer's timing tells nothing.
    const bool matches =
        _password_matches(account ? account->second : dummy_hash_, password) && account;
    if (!matches) {
        // The wait runs from the failure, not from the request's arrival: a check that queued
        // behind others, or ran slowly on a busy computer, must not shorten it.
        count_failure(storage, keys, now_seconds(),
                      account ? std::optional(account->first.id) : std::nullopt, address);
        // An unknown login is not recorded: it may be a password typed in the wrong box.
        storage.add_access({0, now, account ? account->first.login : "", address, std::nullopt,
                            std::string(action::SIGN_IN_FAILURE), ""});
        refuse(401, text::WRONG_SIGN_IN);
    }
    const Caregiver& caregiver = account->first;
    const auto details = storage.account(caregiver.id);
    if (!details || details->disabled) {
        refuse(403, ACCOUNT_DISABLED);
    }
    storage.clear_failures(keys.login);
    storage.clear_failures(keys.pair);
    storage.purge(now, now - limits_.window_seconds);
    storage.prune_access_records(now - ACCESS_RECORD_KEEP_SECONDS);
    storage.note_sign_in(caregiver.id, now);
    start_session(call, caregiver);
    call.caller.caregiver = caregiver;
    record_access(call, action::SIGN_IN);
    send_json(call.res, 200,
              {{"login", caregiver.login},
               {"admin", caregiver.admin},
               {"must_change_password", details->must_change_password}});
}

void Accounts::sign_out(Call& call) {
    call.storage().remove_session(call.caller.session_hash);
    record_access(call, action::SIGN_OUT);
    call.res.set_header("Set-Cookie", session_cookie(call.req, "", 0));
    call.res.status = 204;
}

void Accounts::me(Call& call) {
    const Caregiver& caregiver = call.caller.caregiver;
    json body = {{"login", caregiver.login}, {"admin", caregiver.admin}};
    // Only what the page needs beyond who signed in, so the older answer stays as it was.
    if (call.caller.must_change_password) {
        body["must_change_password"] = true;
    }
    call.res.set_header("X-Session-Idle-Seconds", std::to_string(SESSION_IDLE_SECONDS));
    call.res.set_header("X-Session-Ends-In",
                        std::to_string(call.caller.session_expires_at - call.now));
    send_json(call.res, 200, body);
}

void Accounts::change_own_password(Call& call) {
    const json body = parse_body(call.req);
    const std::string current = string_member(body, "current");
    const std::string fresh = string_member(body, "new");
    const Caregiver& caregiver = call.caller.caregiver;
    // The current password is guessed no faster here than at the sign-in, and counts there.
    const std::string address = client_address(call.req);
    const SignInKeys keys = sign_in_keys(caregiver.login, address);
    _keep_to_limits(call, keys);
    const auto account = call.storage().caregiver_account(caregiver.login);
    if (has_control_character(current) || !account ||
        !_password_matches(account->second, current)) {
        count_failure(call.storage(), keys, now_seconds(), caregiver.id, address);
        refuse(403, "지금 비밀번호가 맞지 않습니다.");
    }
    call.storage().clear_failures(keys.login);
    call.storage().clear_failures(keys.pair);
    if (const std::string problem = rules_.problem(fresh, current); !problem.empty()) {
        refuse(422, problem);
    }
    const std::string hash = password_hash(fresh);
    if (hash.empty()) {
        refuse(503, text::SERVER_TROUBLE);
    }
    // Every session ends, this one too; the caregiver goes on in a new one.
    call.storage().set_password(caregiver.id, hash, false);
    start_session(call, caregiver);
    record_access(call, action::CHANGE_PASSWORD);
    call.res.status = 204;
}

void Accounts::list_caregivers(Call& call) {
    const std::vector<SignInLock> locks =
        call.storage().sign_in_locks(call.now - limits_.window_seconds, limits_.pair_limit);
    json list = json::array();
    for (const Account& account : call.storage().accounts()) {
        list.push_back(account_json(account, locks));
    }
    send_json(call.res, 200, list);
}

void Accounts::reset_password(Call& call) {
    const Account account = path_account(call);
    const std::string temporary = rules_.temporary_password();
    const std::string hash = password_hash(temporary);
    if (hash.empty()) {
        refuse(503, text::SERVER_TROUBLE);
    }
    call.storage().set_password(account.caregiver.id, hash, true);
    release_sign_in(call.storage(), account.caregiver);
    record_access(call, action::RESET_PASSWORD, std::nullopt, target(account));
    // Shown once: only its hash is kept.
    send_json(call.res, 200,
              {{"login", account.caregiver.login}, {"temporary_password", temporary}});
}

void Accounts::change_caregiver(Call& call) {
    const Account account = path_account(call);
    const json body = parse_body(call.req);
    const json& disabled = member(body, "disabled");
    if (!disabled.is_boolean()) {
        refuse(400, "'disabled' 값은 true 또는 false여야 합니다.");
    }
    if (disabled.get<bool>()) {
        if (account.caregiver.id == call.caller.caregiver.id) {
            refuse(422, "자기 계정은 멈출 수 없습니다.");
        }
        if (account.caregiver.admin && !account.disabled && call.storage().enabled_admins() <= 1) {
            refuse(422, "하나뿐인 관리자 계정은 멈출 수 없습니다.");
        }
    }
    call.storage().set_disabled(account.caregiver.id, disabled.get<bool>());
    record_access(call, disabled.get<bool>() ? action::DISABLE_ACCOUNT : action::ENABLE_ACCOUNT,
                  std::nullopt, target(account));
    const std::vector<SignInLock> locks =
        call.storage().sign_in_locks(call.now - limits_.window_seconds, limits_.pair_limit);
    send_json(call.res, 200, account_json(*call.storage().account(account.caregiver.id), locks));
}

void Accounts::release_lock(Call& call) {
    const Account account = path_account(call);
    release_sign_in(call.storage(), account.caregiver);
    record_access(call, action::RELEASE_LOCK, std::nullopt, target(account));
    call.res.status = 204;
}

}  // namespace byeorisom::server
