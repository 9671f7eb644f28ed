// The records server's HTTP side: the JSON API of version 1 (tablets, caregivers, records,
// medicines), the game page and the dashboard from the web folder, and the checks every
// request passes (who asks, from which origin, how large, how often a sign-in failed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database.hpp"

namespace byeorisom::server {

// Workers for a machine of this size (--threads when not given).
std::size_t default_threads();

struct ServerSettings {
    std::string host = "127.0.0.1";
    int port = 8080;                                // 0: any free port
    std::string web_dir;                            // the game page and dashboard.html
    std::int64_t sign_in_window_seconds = 15 * 60;  // failures counted over, and locked for
    int sign_in_failure_limit = 5;
    std::size_t threads = default_threads();  // requests read and answered at once
};

// Who may call a route of the API.
enum class Callers { anyone, device, caregiver, admin, device_or_caregiver };

// What a route does to what is stored, and so which Origin it needs.
enum class Change {
    none,     // reads only
    state,    // changes what is stored: with a session cookie, only from this server's pages
    sign_in,  // makes a session: an Origin, when the browser names one, must be this server's
};

// Which residents a device's call touches, held to the device's scope by the gate: none,
// the one whose id is in the path, or each record's player.
enum class Residents { none, of_path, of_records };

// A route of the API: its method, its path (a pattern: `(\d+)` stands for an id), who may
// call it, what it changes, and for a device which residents it reaches.
struct RouteRule {
    std::string_view method;
    std::string_view path;
    Callers callers;
    Change change;
    Residents residents = Residents::none;
};

// One server, owned by main: its settings, the pool and the HTTP listener. Every request's
// state is in the database, so several of these may share one PostgreSQL.
class RecordsServer {
  public:
    RecordsServer(ServerSettings settings, ConnectionPool& pool);
    ~RecordsServer();
    RecordsServer(const RecordsServer&) = delete;
    RecordsServer& operator=(const RecordsServer&) = delete;

    // Binds the listening socket; false when the address cannot be used.
    bool bind();
    // The port bound (the chosen one when asked for port 0).
    int port() const;
    // Serves until stop(); false when serving failed.
    bool run();
    void stop();

    // Every route the API answers, with who may call it.
    static std::vector<RouteRule> routes();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// True for an address that only this computer can reach.
bool is_loopback_host(const std::string& host);

}  // namespace byeorisom::server
