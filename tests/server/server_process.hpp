// The real byeorisom-server for the tests: its commands run to completion with their
// output and status, and `serve` started on 127.0.0.1 (any free port, or a given one),
// stopped, or killed with SIGKILL.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backends.hpp"

namespace byeorisom::server::testing {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts the server binary with `args`; its standard input from `input_file` (or nothing),
// its output to the two files.
inline pid_t spawn(const std::vector<std::string>& args, const Environment& environment,
                   const std::filesystem::path& input_file, const std::filesystem::path& out,
                   const std::filesystem::path& err) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [name, value] : environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        const int in = ::open(input_file.empty() ? "/dev/null" : input_file.c_str(), O_RDONLY);
        const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out_fd, 1);
        ::dup2(err_fd, 2);
        std::vector<std::string> owned = {BYEORISOM_SERVER_BINARY};
        owned.insert(owned.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : owned) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline CliResult run_cli(const std::vector<std::string>& args, const std::string& input = "") {
    const TempFolder folder;
    const std::filesystem::path in = folder.path() / "in";
    std::ofstream(in, std::ios::binary) << input;
    const pid_t pid = spawn(args, {}, in, folder.path() / "out", folder.path() / "err");
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(folder.path() / "out"),
            read_file(folder.path() / "err")};
}

// What a test changes of `serve`: more arguments, another web folder.
struct ServeOptions {
    std::vector<std::string> arguments;
    std::string web_dir = BYEORISOM_WEB_DIR;
};

class ServerProcess {
  public:
    ServerProcess(const std::string& database, int port = 0, Environment environment = {})
        : ServerProcess(database, ServeOptions{}, port, std::move(environment)) {}
    ServerProcess(const std::string& database, const ServeOptions& options, int port = 0,
                  Environment environment = {})
        : database_(database) {
        const std::string listen = "127.0.0.1:" + std::to_string(port);
        std::vector<std::string> args = {"serve",  "--listen", listen,         "--database",
                                         database, "--web",    options.web_dir};
        args.insert(args.end(), options.arguments.begin(), options.arguments.end());
        pid_ = spawn(args, environment, {}, folder_.path() / "out", folder_.path() / "err");
        const std::regex address(R"(http://127\.0\.0\.1:(\d+)/)");
        for (int i = 0; i < 300 && port_ == 0; ++i) {
            std::smatch found;
            const std::string out = read_file(folder_.path() / "out");
            if (std::regex_search(out, found, address)) {
                port_ = std::stoi(found[1].str());
                break;
            }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_NE(port_, 0) << "the server did not start: " << log();
    }
    ~ServerProcess() { end(SIGTERM); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    void kill_hard() { end(SIGKILL); }
    // Stops it as Ctrl+C would, and waits until it has ended.
    void stop() { end(SIGTERM); }
    pid_t pid() const { return pid_; }
    int port() const { return port_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string log() const { return read_file(folder_.path() / "err"); }

  private:
    void end(int signal_number) {
        if (pid_ > 0) {
            ::kill(pid_, signal_number);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = 0;
        }
    }

    TempFolder folder_;
    std::string database_;
    pid_t pid_ = 0;
    int port_ = 0;
};

}  // namespace byeorisom::server::testing
