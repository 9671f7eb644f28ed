// byeorisom-server: the command line of the records server (serve, add-caregiver,
// reset-password, disable-caregiver, add-player, pair-code, backup). A wrong flag or a
// database that cannot be reached gets one line on standard error and status 2; a refused
// value (a login already taken, a weak password) status 1.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "access_log.hpp"
#include "api.hpp"
#include "backup.hpp"
#include "database.hpp"
#include "listener.hpp"
#include "local_time.hpp"
#include "medicine_list.hpp"
#include "passwords.hpp"
#include "player_names.hpp"
#include "secrets.hpp"
#include "sign_in_limits.hpp"
#include "static_files.hpp"
#include "storage.hpp"

namespace {

using namespace byeorisom::server;

constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_USAGE = 2;
constexpr std::int64_t PAIR_CODE_SECONDS = 10 * 60;

constexpr const char* USAGE =
    "사용법: byeorisom-server 명령 [옵션]\n"
    "  serve [--listen 127.0.0.1:8080] [--database 주소] [--web 폴더] [--threads N]\n"
    "                         게임 화면, 관리 화면(/dashboard), API를 한 포트에서 엽니다\n"
    "  add-caregiver 아이디 [--admin]\n"
    "                         보호자 계정을 만듭니다 (비밀번호는 표준 입력에서 읽음)\n"
    "  reset-password 아이디  비밀번호를 새로 정하고 로그인 잠금을 풉니다 (표준 입력)\n"
    "  disable-caregiver 아이디\n"
    "                         계정의 사용을 멈추고 열린 로그인을 모두 끝냅니다\n"
    "  add-player 이름 [--note 메모] [--caregiver 아이디]\n"
    "                         사용자를 추가하고 번호를 출력합니다\n"
    "  pair-code [--player 번호] [--label 이름]\n"
    "                         기기 연결 번호(6자리, 10분, 한 번)를 출력합니다\n"
    "  backup 파일            쓰는 중인 SQLite 데이터베이스를 그대로 한 파일로 복사합니다\n"
    "모든 명령은 --database sqlite:경로 | postgresql://… 를 받습니다. 기본값은\n"
    "$XDG_DATA_HOME/byeorisom/server.sqlite3 (없으면 ~/.local/share/byeorisom/)입니다.\n"
    "명령마다 --help로 자세한 설명을 봅니다.\n";

struct CommandHelp {
    const char* text;
};

const std::map<std::string, CommandHelp>& command_help() {
    static const std::map<std::string, CommandHelp> help = {
        {"serve",
         {"사용법: byeorisom-server serve [--listen 주소:포트] [--database 주소] [--web 폴더]\n"
          "                              [--threads N]\n"
          "  --listen    들을 주소 (기본 127.0.0.1:8080; 포트 0은 빈 포트)\n"
          "  --database  sqlite:경로 또는 postgresql://사용자@호스트/데이터베이스\n"
          "  --web       게임 화면 폴더 (기본: 설치된 web 폴더 또는 저장소의 web/)\n"
          "  --threads   한꺼번에 읽고 답하는 요청 수 (기본: 이 컴퓨터의 코어 수 x 4, 16~256)\n"
          "암호화되지 않은 HTTP는 127.0.0.1이나 믿을 수 있는 기관 내부망에서만 쓰고,\n"
          "그 밖에서는 TLS 역방향 프록시(HTTPS) 뒤에 두십시오.\n"}},
        {"add-caregiver",
         {"사용법: byeorisom-server add-caregiver 아이디 [--admin] [--database 주소]\n"
          "  비밀번호(10자에서 128자, 쉬운 비밀번호는 안 됨)는 표준 입력의 첫 줄에서 읽습니다.\n"
          "  --admin     모든 사용자와 보호자, 태블릿을 관리하는 기관 관리자\n"}},
        {"reset-password",
         {"사용법: byeorisom-server reset-password 아이디 [--database 주소]\n"
          "  새 비밀번호를 표준 입력의 첫 줄에서 읽어 정하고, 그 계정의 로그인 잠금을 풀고,\n"
          "  열린 로그인을 모두 끝냅니다. 관리자가 잠겨 들어갈 수 없을 때 씁니다.\n"}},
        {"disable-caregiver",
         {"사용법: byeorisom-server disable-caregiver 아이디 [--database 주소]\n"
          "  계정의 사용을 멈추고 열린 로그인을 모두 바로 끝냅니다.\n"
          "  관리 화면의 보호자 목록에서 다시 쓰게 할 수 있습니다.\n"}},
        {"backup",
         {"사용법: byeorisom-server backup 파일 [--database sqlite:경로]\n"
          "  서버가 기록을 받는 중에도 SQLite 데이터베이스를 한 시점 그대로 복사하고\n"
          "  (주인만 읽을 수 있는 파일), 그 안의 기록 수를 알려 줍니다. PostgreSQL은\n"
          "  pg_dump를 씁니다 (README의 '백업' 절).\n"}},
        {"add-player",
         {"사용법: byeorisom-server add-player 이름 [--note 메모] [--caregiver 아이디] "
          "[--database 주소]\n"
          "  사용자를 추가하고 그 번호를 출력합니다. 이름은 100자, 메모는 40자까지입니다.\n"
          "  같은 이름의 어르신이 이미 있으면 구별할 메모가 있어야 합니다.\n"
          "  --note      같은 이름의 두 분을 구별할 메모 (예: 3반, 1950년생)\n"
          "  --caregiver 이 사용자를 맡을 보호자 아이디 (여러 번 쓸 수 있음)\n"}},
        {"pair-code",
         {"사용법: byeorisom-server pair-code [--player 번호] [--label 이름] [--database 주소]\n"
          "  기기 연결 번호(6자리)를 출력합니다. 10분 동안 한 번 쓸 수 있습니다.\n"
          "  --player    그 어르신만의 기기(집의 휴대폰 등): 그분만 보이고 그분 기록만 받습니다\n"
          "              (없으면 기관의 공용 태블릿: 게임마다 누구세요?를 묻습니다)\n"
          "  --label     관리 화면에 보일 기기 이름 (예: 1층 태블릿 2, 40자까지)\n"}},
    };
    return help;
}

// One line on standard error and the status to exit with.
struct Failure {
    int status;
    std::string message;
};

[[noreturn]] void fail(int status, const std::string& message) {
    throw Failure{status, message};
}

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> values;  // --name value
    std::vector<std::string> switches;                       // --name
};

// Reads `--name value`, `--name=value` and bare switches; anything not in `valued` or
// `switches` is a wrong flag.
Arguments parse_arguments(const std::string& command, const std::vector<std::string>& args,
                          const std::vector<std::string>& valued,
                          const std::vector<std::string>& switches) {
    Arguments parsed;
    const auto known = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) {
            parsed.positional.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (known(valued, name)) {
            if (equals != std::string::npos) {
                parsed.values[name].push_back(arg.substr(equals + 1));
            } else if (i + 1 < args.size()) {
                parsed.values[name].push_back(args[++i]);
            } else {
                fail(EXIT_USAGE,
                     "byeorisom-server " + command + ": " + name + " 뒤에 값이 없습니다");
            }
        } else if (known(switches, name) && equals == std::string::npos) {
            parsed.switches.push_back(name);
        } else {
            fail(EXIT_USAGE, "byeorisom-server " + command + ": 알 수 없는 옵션 '" + arg +
                                 "' (--help로 사용법을 봅니다)");
        }
    }
    return parsed;
}

std::optional<std::string> single_value(const std::string& command, const Arguments& args,
                                        const std::string& name) {
    const auto found = args.values.find(name);
    if (found == args.values.end()) {
        return std::nullopt;
    }
    if (found->second.size() > 1) {
        fail(EXIT_USAGE, "byeorisom-server " + command + ": " + name + "는 한 번만 줄 수 있습니다");
    }
    return found->second.front();
}

bool has_switch(const Arguments& args, const std::string& name) {
    return std::find(args.switches.begin(), args.switches.end(), name) != args.switches.end();
}

// The per-user data folder's database, the folder made (for this user only) when missing.
std::string default_database() {
    std::filesystem::path folder;
    const char* data_home = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data_home && std::filesystem::path(data_home).is_absolute()) {
        folder = std::filesystem::path(data_home) / "byeorisom";
    } else if (home && *home) {
        folder = std::filesystem::path(home) / ".local" / "share" / "byeorisom";
    } else {
        fail(EXIT_USAGE, "데이터 폴더를 정할 수 없습니다 (HOME이 없음). --database를 주십시오");
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        fail(EXIT_USAGE, "데이터 폴더를 만들 수 없습니다: " + folder.string());
    }
    ::chmod(folder.c_str(), 0700);
    return "sqlite:" + (folder / "server.sqlite3").string();
}

std::unique_ptr<ConnectionPool> open_database_at(const std::string& command,
                                                 const std::string& url) {
    try {
        auto pool = std::make_unique<ConnectionPool>(url);
        auto connection = pool->acquire();
        migrate(*connection);
        return pool;
    } catch (const DatabaseError& error) {
        fail(EXIT_USAGE, "byeorisom-server " + command + ": " + error.what());
    }
}

// Opens the database and brings its schema up to date; exit 2 when it cannot.
std::unique_ptr<ConnectionPool> open_database(const std::string& command, const Arguments& args) {
    const std::optional<std::string> given = single_value(command, args, "--database");
    return open_database_at(command, given ? *given : default_database());
}

// A login as it may be shown in a message: control characters as '?'.
std::string printable_login(const std::string& login) {
    std::string shown;
    for (const char c : login.substr(0, 64)) {
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
    return shown;
}

bool valid_login(const std::string& login) {
    if (login.empty() || login.size() > 64) {
        return false;
    }
    return std::all_of(login.begin(), login.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-' || c == '@';
    });
}

// The first line of standard input; typed without echo when it is a terminal.
std::string read_password() {
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal) {
        std::cerr << "비밀번호: " << std::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << '\n';
    }
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    return password;
}

// The hash of a new password read from standard input, once it keeps the password rules.
std::string new_password_hash(const std::string& command) {
    const std::string password = read_password();
    PasswordRules rules;
    if (const std::string problem = rules.problem(password); !problem.empty()) {
        fail(EXIT_REFUSED, "byeorisom-server " + command + ": " + problem);
    }
    const std::string hash = password_hash(password);
    if (hash.empty()) {
        fail(EXIT_REFUSED,
             "byeorisom-server " + command + ": 비밀번호를 처리할 메모리가 부족합니다");
    }
    return hash;
}

// The one login a command names, as an account of the database.
Account named_account(const std::string& command, const Arguments& args, Storage& storage) {
    if (args.positional.size() != 1) {
        fail(EXIT_USAGE, "byeorisom-server " + command + ": 아이디 하나가 필요합니다");
    }
    const auto account = storage.account_named(args.positional[0]);
    if (!account) {
        fail(EXIT_REFUSED, "byeorisom-server " + command +
                               ": 없는 아이디입니다: " + printable_login(args.positional[0]));
    }
    return *account;
}

void record_command(Storage& storage, std::string_view what, const Caregiver& caregiver) {
    // The account acted on is the record's caregiver; the address says it was the server's
    // own command line.
    storage.add_access({0, now_seconds(), caregiver.login, std::string(COMMAND_LINE_ADDRESS),
                        std::nullopt, std::string(what), ""});
}

int reset_password(const std::vector<std::string>& raw) {
    const Arguments args = parse_arguments("reset-password", raw, {"--database"}, {});
    const auto pool = open_database("reset-password", args);
    auto connection = pool->acquire();
    Storage storage(*connection);
    const Account account = named_account("reset-password", args, storage);
    const std::string hash = new_password_hash("reset-password");
    storage.set_password(account.caregiver.id, hash, false);
    release_sign_in(storage, account.caregiver);
    record_command(storage, action::RESET_PASSWORD, account.caregiver);
    std::cout << account.caregiver.login
              << " 계정의 비밀번호를 새로 정하고 로그인 잠금을 풀었습니다.\n";
    if (account.disabled) {
        std::cout << "이 계정은 사용이 멈춰 있습니다. 관리 화면에서 다시 쓰게 해야 로그인할 수 "
                     "있습니다.\n";
    }
    return 0;
}

int disable_caregiver(const std::vector<std::string>& raw) {
    const Arguments args = parse_arguments("disable-caregiver", raw, {"--database"}, {});
    const auto pool = open_database("disable-caregiver", args);
    auto connection = pool->acquire();
    Storage storage(*connection);
    const Account account = named_account("disable-caregiver", args, storage);
    // As on the dashboard: a centre keeps one admin who can enable accounts again.
    if (account.caregiver.admin && !account.disabled && storage.enabled_admins() <= 1) {
        fail(EXIT_REFUSED,
             "byeorisom-server disable-caregiver: 하나뿐인 관리자 계정은 멈출 수 "
             "없습니다 (다른 관리자를 먼저 만드십시오: add-caregiver 아이디 --admin)");
    }
    storage.set_disabled(account.caregiver.id, true);
    record_command(storage, action::DISABLE_ACCOUNT, account.caregiver);
    std::cout << account.caregiver.login << " 계정의 사용을 멈추고 열린 로그인을 끝냈습니다.\n";
    return 0;
}

int backup(const std::vector<std::string>& raw) {
    const Arguments args = parse_arguments("backup", raw, {"--database"}, {});
    if (args.positional.size() != 1) {
        fail(EXIT_USAGE, "byeorisom-server backup: 백업 파일 이름 하나가 필요합니다");
    }
    const std::optional<std::string> given = single_value("backup", args, "--database");
    const std::string url = given ? *given : default_database();
    if (!url.starts_with("sqlite:")) {
        fail(EXIT_USAGE,
             "byeorisom-server backup: SQLite 데이터베이스만 복사합니다. PostgreSQL은 "
             "pg_dump를 쓰십시오 (README의 백업 절)");
    }
    try {
        const std::int64_t records = backup_sqlite(url.substr(7), args.positional[0]);
        std::cout << "기록 " << records << "개를 " << args.positional[0] << "에 백업했습니다.\n";
    } catch (const DatabaseError& error) {
        fail(EXIT_REFUSED, std::string("byeorisom-server backup: ") + error.what());
    }
    return 0;
}

int add_caregiver(const std::vector<std::string>& raw) {
    const Arguments args = parse_arguments("add-caregiver", raw, {"--database"}, {"--admin"});
    if (args.positional.size() != 1) {
        fail(EXIT_USAGE, "byeorisom-server add-caregiver: 아이디 하나가 필요합니다");
    }
    const std::string& login = args.positional[0];
    if (!valid_login(login)) {
        fail(EXIT_USAGE,
             "byeorisom-server add-caregiver: 아이디는 영문, 숫자, . _ - @ 로 64자까지입니다");
    }
    const auto pool = open_database("add-caregiver", args);
    const std::string hash = new_password_hash("add-caregiver");
    auto connection = pool->acquire();
    if (!Storage(*connection).add_caregiver(login, hash, has_switch(args, "--admin"))) {
        fail(EXIT_REFUSED, "byeorisom-server add-caregiver: 이미 있는 아이디입니다: " + login +
                               " (비밀번호를 새로 정하려면 reset-password)");
    }
    std::cout << (has_switch(args, "--admin") ? "관리자 " : "보호자 ") << login
              << " 계정을 만들었습니다.\n";
    return 0;
}

int add_player(const std::vector<std::string>& raw) {
    const Arguments args =
        parse_arguments("add-player", raw, {"--database", "--caregiver", "--note"}, {});
    if (args.positional.size() != 1) {
        fail(EXIT_USAGE,
             "byeorisom-server add-player: 이름 하나가 필요합니다 (띄어쓰기가 "
             "있으면 따옴표로 묶습니다)");
    }
    // The API's own rule and limits: the name and note cleaned and checked alike.
    const NameCheck name = checked_player_name(args.positional[0]);
    const NameCheck note =
        checked_player_note(single_value("add-player", args, "--note").value_or(""));
    for (const NameCheck* check : {&name, &note}) {
        if (!check->problem.empty()) {
            fail(EXIT_USAGE, "byeorisom-server add-player: " + check->problem);
        }
    }
    const auto found = args.values.find("--caregiver");
    const std::vector<std::string> caregivers =
        found == args.values.end() ? std::vector<std::string>{} : found->second;
    const auto pool = open_database("add-player", args);
    auto connection = pool->acquire();
    Storage storage(*connection);
    const Storage::NamedPlayer added = storage.add_named_player(name.value, caregivers, note.value);
    if (added.same_name) {
        fail(EXIT_REFUSED, "byeorisom-server add-player: " +
                               same_name_problem(*added.same_name, !note.value.empty()));
    }
    if (!added.id) {
        fail(EXIT_REFUSED, "byeorisom-server add-player: 없는 보호자 아이디가 있습니다");
    }
    std::cout << *added.id << '\n';
    return 0;
}

int pair_code(const std::vector<std::string>& raw) {
    const Arguments args =
        parse_arguments("pair-code", raw, {"--database", "--player", "--label"}, {});
    if (!args.positional.empty()) {
        fail(EXIT_USAGE, "byeorisom-server pair-code: 남는 인자 '" + args.positional[0] + "'");
    }
    PairingFor pairing;
    const NameCheck label =
        checked_device_label(single_value("pair-code", args, "--label").value_or(""));
    if (!label.problem.empty()) {
        fail(EXIT_USAGE, "byeorisom-server pair-code: " + label.problem);
    }
    pairing.label = label.value;
    const std::optional<std::string> player = single_value("pair-code", args, "--player");
    if (player) {
        const bool digits = !player->empty() && player->size() <= 18 &&
                            std::all_of(player->begin(), player->end(), ::isdigit);
        if (!digits) {
            fail(EXIT_USAGE, "byeorisom-server pair-code: --player는 사용자 번호입니다");
        }
        pairing.player = std::stoll(*player);
    }
    const auto pool = open_database("pair-code", args);
    auto connection = pool->acquire();
    Storage storage(*connection);
    if (pairing.player && !storage.player(*pairing.player)) {
        fail(EXIT_REFUSED, "byeorisom-server pair-code: 없는 어르신 번호입니다: " + *player);
    }
    const std::string code = random_pair_code();
    const std::int64_t now = now_seconds();
    storage.add_pair_code(token_hash(code), now + PAIR_CODE_SECONDS, now, pairing);
    std::cout << code << '\n';
    std::cerr << "이 번호는 " << local_time_text(now + PAIR_CODE_SECONDS)
              << "까지 한 번 쓸 수 있습니다.\n";
    return 0;
}

std::string default_web_dir(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        self = argv0;
    }
    const std::filesystem::path installed =
        self.parent_path().parent_path() / BYEORISOM_INSTALL_WEB_DIR;
    if (std::filesystem::is_directory(installed, error)) {
        return installed.string();
    }
    return BYEORISOM_SOURCE_WEB_DIR;
}

int serve(const std::vector<std::string>& raw, const char* argv0) {
    const Arguments args =
        parse_arguments("serve", raw, {"--database", "--listen", "--web", "--threads"}, {});
    if (!args.positional.empty()) {
        fail(EXIT_USAGE, "byeorisom-server serve: 남는 인자 '" + args.positional[0] + "'");
    }
    ServerSettings settings;
    if (const auto listen = single_value("serve", args, "--listen")) {
        const std::size_t colon = listen->rfind(':');
        std::string host = colon == std::string::npos ? "" : listen->substr(0, colon);
        if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
            host = host.substr(1, host.size() - 2);
        }
        const std::string port = colon == std::string::npos ? "" : listen->substr(colon + 1);
        const bool digits =
            !port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), ::isdigit);
        if (host.empty() || !digits || std::stoi(port) > 65535) {
            fail(EXIT_USAGE, "byeorisom-server serve: --listen은 주소:포트 (예: 127.0.0.1:8080)");
        }
        settings.host = host;
        settings.port = std::stoi(port);
    }
    settings.web_dir = single_value("serve", args, "--web").value_or(default_web_dir(argv0));
    if (const auto threads = single_value("serve", args, "--threads")) {
        const bool digits = !threads->empty() && threads->size() <= 4 &&
                            std::all_of(threads->begin(), threads->end(), ::isdigit);
        if (!digits || std::stoi(*threads) < 1 || std::stoi(*threads) > 1024) {
            fail(EXIT_USAGE, "byeorisom-server serve: --threads는 1에서 1024까지의 수입니다");
        }
        settings.threads = static_cast<std::size_t>(std::stoi(*threads));
    }
    std::error_code error;
    if (!std::filesystem::is_directory(settings.web_dir, error)) {
        fail(EXIT_USAGE, "byeorisom-server serve: 게임 화면 폴더가 없습니다: " + settings.web_dir);
    }
    const std::string database_url =
        single_value("serve", args, "--database").value_or(default_database());
    if (const std::string problem = database_inside_web(settings.web_dir, database_url);
        !problem.empty()) {
        fail(EXIT_USAGE, "byeorisom-server serve: " + problem);
    }
    // Each connection is a file: room for many idle ones without refusing a tablet.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // Stop on Ctrl+C or SIGTERM through one waiting thread; every other thread ignores them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    const auto pool = open_database_at("serve", database_url);
    if (describe_database(pool->url()) != pool->url() ||
        pool->url().find("password=") != std::string::npos) {
        std::cerr << "주의: 데이터베이스 주소에 비밀번호가 있어 이 컴퓨터의 모든 사용자가 프로세스 "
                     "목록(ps)에서 볼 수 있습니다. 주소에서 비밀번호를 빼고 PGPASSWORD, "
                     "~/.pgpass(PGPASSFILE) 또는 서비스 파일을 쓰십시오 (README).\n"
                  << std::flush;
    }
    {
        // Access records older than they must be kept go at start as well as at sign-ins.
        auto connection = pool->acquire();
        Storage(*connection).prune_access_records(now_seconds() - ACCESS_RECORD_KEEP_SECONDS);
    }
    RecordsServer server(settings, *pool);
    if (!server.bind()) {
        fail(EXIT_USAGE, "byeorisom-server serve: " + settings.host + ":" +
                             std::to_string(settings.port) + "에서 들을 수 없습니다");
    }
    const std::string shown_host =
        settings.host.find(':') != std::string::npos ? "[" + settings.host + "]" : settings.host;
    std::cout << "벼리솜 기록 서버: http://" << shown_host << ':' << server.port()
              << "/ (관리 화면 /dashboard, 데이터베이스 " << describe_database(pool->url()) << ")"
              << std::endl;
    std::cerr << log_time_now() << " 시작: http://" << shown_host << ':' << server.port()
              << "/ 작업자 " << settings.threads << ", 데이터베이스 "
              << describe_database(pool->url()) << '\n'
              << std::flush;
    if (!is_loopback_host(settings.host)) {
        std::cerr << "주의: 암호화되지 않은 HTTP입니다. 믿을 수 있는 기관 내부망에서만 쓰고, "
                     "그 밖에서는 TLS 역방향 프록시(HTTPS) 뒤에 두십시오.\n"
                  << std::flush;
    }
    std::thread stopper([&server, stop_signals] {
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        server.stop();
    });
    const bool served = server.run();
    // Wakes the waiting thread when serving ended by itself.
    ::kill(::getpid(), SIGTERM);
    stopper.join();
    std::cerr << log_time_now() << (served ? " 멈춤\n" : " 멈춤 (듣기에 실패했습니다)\n")
              << std::flush;
    return served ? 0 : 1;
}

int run(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? std::cerr : std::cout) << USAGE;
        return args.empty() ? EXIT_USAGE : 0;
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    const auto help = command_help().find(command);
    if (help == command_help().end()) {
        fail(EXIT_USAGE,
             "byeorisom-server: 알 수 없는 명령 '" + command + "' (--help로 사용법을 봅니다)");
    }
    if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
        std::cout << help->second.text;
        return 0;
    }
    if (!secrets_ready()) {
        fail(EXIT_USAGE, "byeorisom-server: 난수를 얻을 수 없습니다 (libsodium)");
    }
    if (command == "serve") {
        return serve(rest, argv[0]);
    }
    if (command == "add-caregiver") {
        return add_caregiver(rest);
    }
    if (command == "add-player") {
        return add_player(rest);
    }
    if (command == "reset-password") {
        return reset_password(rest);
    }
    if (command == "disable-caregiver") {
        return disable_caregiver(rest);
    }
    if (command == "backup") {
        return backup(rest);
    }
    return pair_code(rest);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const Failure& failure) {
        std::cerr << failure.message << '\n';
        return failure.status;
    } catch (const DatabaseError& error) {
        std::cerr << "byeorisom-server: " << error.what() << '\n';
        return EXIT_USAGE;
    }
}
