// The records server's connections on cpp-httplib's request handling: the workers, the
// wait of idle connections (which holds no worker), the share one address may take, the
// time and size limits of a request, and one log line per request.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace byeorisom::server {

struct ConnectionLimits {
    std::size_t threads = 32;  // requests read and answered at once
    // From a request's first byte to its last header, from there to its last body byte,
    // and for its answer to be taken by the client.
    std::chrono::milliseconds header_time{10'000};
    std::chrono::milliseconds body_time{30'000};
    std::chrono::milliseconds answer_time{60'000};
    // How long a connection may wait for its first or next request; it holds no worker.
    std::chrono::milliseconds keep_alive{5'000};
    std::size_t requests_per_connection = 100;
    std::size_t header_bytes = 16 * 1024;
    std::size_t header_count = 64;
    std::size_t body_bytes = 1024 * 1024;
    // One address (a tablet, a caregiver's computer, or a reverse proxy) keeps at most this
    // many connections open; at most half the workers serve one address at once, so
    // whatever it does the others are answered.
    std::size_t connections_per_address = 256;
};

// Now as the log writes it: local time to the millisecond with its offset from UTC.
std::string log_time_now();

// A request as the log names it: never an id, a query, a name or a token.
std::string route_pattern(const std::string& method, const std::string& path, int status);

class Listener : public httplib::Server {
  public:
    explicit Listener(ConnectionLimits limits);
    ~Listener() override;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // After bind: a deeper queue of waiting connections than the library's five, so a room
    // of tablets connecting at once is not turned away.
    void widen_backlog();
    // Where the request lines go (standard error unless told otherwise).
    void set_request_log(std::function<void(const std::string&)> log);

    // What a handler left for the log line of the request this thread is answering.
    struct RequestNote {
        std::string method;
        std::string path;
        int status = 0;
        std::size_t header_count = 0;
        std::string accept_encoding;  // taken off the request, for the web folder's files
        std::string range;            // the same: only a web file's answer has a range
        bool close_after = false;
        bool closing = false;  // the connection takes no request after this one
        // Gives up the connection's place among its address's open ones, once its last
        // answer is about to be written.
        std::function<void()> last_answer;
    };
    // The note of the request being answered on this thread, or nullptr outside one.
    RequestNote* current_note();
    // The request's Accept-Encoding (the library never sees it, so it compresses nothing).
    std::string accepted_encodings();
    // The request's Range (the library never applies it: a web file checks it against its
    // size itself).
    std::string requested_range();

  private:
    struct Connection {
        int fd = -1;
        std::string address;
        int port = 0;
        std::size_t served = 0;
        bool fresh = true;
        bool counted = true;  // holds a place among its address's open connections
    };
    struct AddressShare {
        std::size_t open = 0;
        std::size_t busy = 0;
        std::deque<Connection> waiting;  // readable, waiting for this address's turn
    };
    class Workers;
    class IdleConnections;
    class RequestStream;
    friend class RequestStream;

    // Called by the library for each accepted connection, on a worker.
    bool process_and_close_socket(socket_t sock) override;
    void work(Connection connection);
    // Answers the connection's requests while they come at once; true when it is to wait
    // for its next request, false when it is closed.
    bool serve(Connection& connection);
    void close_connection(const Connection& connection);
    // The connection no longer counts against its address's open connections.
    void release_place(Connection& connection);
    void drain();
    void log_request(const RequestNote& note, std::chrono::steady_clock::time_point started);

    ConnectionLimits limits_;
    std::size_t busy_per_address_;
    int stop_event_ = -1;
    std::unique_ptr<Workers> workers_;
    std::unique_ptr<IdleConnections> idle_;
    std::mutex mutex_;
    std::unordered_map<std::string, AddressShare> addresses_;
    std::unordered_map<std::thread::id, RequestNote*> notes_;
    std::function<void(const std::string&)> log_;
    bool drained_ = false;
};

}  // namespace byeorisom::server
