// How the server reads and answers its connections. The library parses each request and
// runs its handler; around that, this file waits for idle connections without holding a
// worker, lets one address use at most half the workers, bounds a request's time, header
// and body as it is read (a chunked body too), and writes one log line per request.
#include "listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "static_files.hpp"

namespace byeorisom::server {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* TOO_LARGE = "보낸 내용이 너무 큽니다 (1 MiB까지).";
constexpr const char* HEADERS_TOO_LARGE = "요청의 머리글이 너무 큽니다.";
constexpr const char* COMPRESSED = "압축된 요청 내용은 받지 않습니다.";
constexpr const char* TOO_SLOW = "요청이 제시간에 다 오지 않았습니다.";
// A chunked body's framing on top of its bytes: a body of whole chunks fits in this.
constexpr std::size_t CHUNK_FRAMING_BYTES = 64 * 1024;
// What a refused body may still send before the connection is closed, so the client reads
// the refusal instead of a reset.
constexpr std::size_t LINGER_BYTES = 4 * 1024 * 1024;
constexpr std::chrono::milliseconds LINGER_TIME{1'000};
// A new connection's first request usually follows at once; wait this long before handing
// the connection to the idle wait.
constexpr std::chrono::milliseconds FIRST_REQUEST_GRACE{2};
constexpr std::size_t READ_BUFFER_BYTES = 16 * 1024;

int remaining_ms(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// Waits until `fd` has `events` or the stop event is signalled; false on timeout or stop.
bool wait_for(int fd, short events, int stop_event, Clock::time_point deadline) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {stop_event, POLLIN, 0}};
        const int ready = ::poll(fds, 2, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || (fds[1].revents & POLLIN)) {
            return false;
        }
        return (fds[0].revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

std::string json_error(const char* reason) {
    return std::string("{\"error\":\"") + reason + "\"}";
}

// One end of a socket as text and port: the peer's (getpeername) or our own (getsockname).
using SocketEnd = int (*)(int, sockaddr*, socklen_t*);
std::string socket_address(int fd, int& port, SocketEnd which) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    port = 0;
    if (which(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return {};
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    return text;
}

std::string peer_address(int fd, int& port) {
    return socket_address(fd, port, ::getpeername);
}

bool all_digits(std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A route's own word ("players", "v1", "sessions.csv"): short, lower case, a letter first.
bool plain_word(std::string_view part) {
    return !part.empty() && part.size() <= 24 && part.front() >= 'a' && part.front() <= 'z' &&
           std::all_of(part.begin(), part.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                      c == '.';
           });
}

std::size_t declared_length(const httplib::Request& req) {
    const std::string length = req.get_header_value("Content-Length");
    if (!all_digits(length)) {
        return 0;
    }
    return length.size() > 15 ? SIZE_MAX : static_cast<std::size_t>(std::stoull(length));
}

}  // namespace

std::string log_time_now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char date[32];
    char zone[8];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    std::strftime(zone, sizeof zone, "%z", &local);
    char text[48];
    std::snprintf(text, sizeof text, "%s.%03d%s", date, static_cast<int>(millis), zone);
    return text;
}

std::string route_pattern(const std::string& method, const std::string& path, int status) {
    if (method.empty() || path.empty() || path.front() != '/') {
        return "-";
    }
    if (!path.starts_with("/api/")) {
        // A file of the web folder is no secret; a path that found nothing may be anything.
        return status >= 200 && status < 400 ? path.substr(0, 200) : "-";
    }
    std::string pattern;
    std::size_t at = 1;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string_view part(path.data() + at, end - at);
        pattern += '/';
        if (all_digits(part)) {
            pattern += ":id";
        } else if (plain_word(part) || part.empty()) {
            pattern += part;
        } else {
            pattern += ":?";
        }
        at = end + 1;
    }
    return pattern;
}

// ---- the workers: a fixed number of threads taking connections in turn ----

class Listener::Workers {
  public:
    explicit Workers(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            threads_.emplace_back([this] { run(); });
        }
    }
    ~Workers() { shutdown(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void enqueue(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }
    // Lets the queued jobs finish and joins the threads.
    void shutdown() {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

  private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) {
                    return;
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The library's queue of accepted connections, handed to the workers.
class WorkerQueue final : public httplib::TaskQueue {
  public:
    WorkerQueue(std::function<void(std::function<void()>)> enqueue, std::function<void()> drain)
        : enqueue_(std::move(enqueue)), drain_(std::move(drain)) {}
    void enqueue(std::function<void()> job) override { enqueue_(std::move(job)); }
    void shutdown() override { drain_(); }

  private:
    std::function<void(std::function<void()>)> enqueue_;
    std::function<void()> drain_;
};

// ---- idle connections: one thread waits for all of them ----

class Listener::IdleConnections {
  public:
    using Wake = std::function<void(Connection)>;
    using Expire = std::function<void(const Connection&)>;

    IdleConnections(int stop_event, Wake wake, Expire expire)
        : epoll_(::epoll_create1(EPOLL_CLOEXEC)),
          stop_event_(stop_event),
          wake_(std::move(wake)),
          expire_(std::move(expire)) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = stop_event_;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, stop_event_, &event);
        thread_ = std::thread([this] { run(); });
    }
    ~IdleConnections() {
        join();
        ::close(epoll_);
    }
    // Returns once the stop event has closed every waiting connection.
    void join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    IdleConnections(const IdleConnections&) = delete;
    IdleConnections& operator=(const IdleConnections&) = delete;

    // Waits for the connection's next request until `until`; false once stopping.
    bool add(const Connection& connection, Clock::time_point until) {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return false;
        }
        waiting_[connection.fd] = {connection, until};
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
        event.data.fd = connection.fd;
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, connection.fd, &event) != 0) {
            waiting_.erase(connection.fd);
            return false;
        }
        return true;
    }

  private:
    struct Waiting {
        Connection connection;
        Clock::time_point until;
    };

    void run() {
        epoll_event events[64];
        for (;;) {
            const int ready = ::epoll_wait(epoll_, events, 64, 250);
            std::vector<Connection> woken;
            std::vector<Connection> expired;
            {
                std::lock_guard lock(mutex_);
                for (int i = 0; i < ready; ++i) {
                    const int fd = events[i].data.fd;
                    if (fd == stop_event_) {
                        stopping_ = true;
                        continue;
                    }
                    const auto found = waiting_.find(fd);
                    if (found == waiting_.end()) {
                        continue;
                    }
                    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
                    woken.push_back(found->second.connection);
                    waiting_.erase(found);
                }
                const Clock::time_point now = Clock::now();
                for (auto it = waiting_.begin(); it != waiting_.end();) {
                    if (stopping_ || it->second.until <= now) {
                        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->first, nullptr);
                        expired.push_back(it->second.connection);
                        it = waiting_.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            for (const Connection& connection : expired) {
                expire_(connection);
            }
            for (Connection& connection : woken) {
                if (stopping_) {
                    expire_(connection);
                } else {
                    wake_(std::move(connection));
                }
            }
            if (stopping_) {
                return;
            }
        }
    }

    int epoll_;
    int stop_event_;
    Wake wake_;
    Expire expire_;
    std::mutex mutex_;
    std::map<int, Waiting> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

// ---- one request read within its limits ----

class Listener::RequestStream final : public httplib::Stream {
  public:
    RequestStream(const Connection& connection, const ConnectionLimits& limits, int stop_event)
        : connection_(connection), limits_(limits), stop_event_(stop_event) {}

    void start_request() {
        phase_ = Phase::headers;
        phase_bytes_ = 0;
        consumed_ = 0;
        answered_ = false;
        wrote_ = false;
        started_ = Clock::now();
        deadline_ = started_ + limits_.header_time;
    }
    void headers_read() {
        phase_ = Phase::body;
        phase_bytes_ = 0;
        deadline_ = Clock::now() + limits_.body_time;
    }
    bool has_buffered() const { return position_ < filled_; }
    bool consumed_any() const { return consumed_ > 0; }
    // The status this stream answered itself (a refusal while reading), or 0.
    int own_answer() const { return answered_ ? own_status_ : 0; }
    bool broken() const { return broken_ || answered_; }
    Clock::time_point started() const { return started_; }

    // Answers the request here, once, while none of an answer has been written, and lets
    // the client's remaining bytes drain so it reads the answer instead of a reset.
    void refuse(int status, const char* status_text, const char* reason) {
        if (answered_ || wrote_) {
            broken_ = true;
            return;
        }
        answered_ = true;
        own_status_ = status;
        const std::string body = json_error(reason);
        const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + status_text +
                                   "\r\nContent-Type: application/json; charset=utf-8"
                                   "\r\nCache-Control: no-store"
                                   "\r\nX-Content-Type-Options: nosniff"
                                   "\r\nConnection: close"
                                   "\r\nDate: " +
                                   http_date(std::time(nullptr)) +
                                   "\r\nContent-Length: " + std::to_string(body.size()) +
                                   "\r\n\r\n" + body;
        send_all(answer.data(), answer.size(), Clock::now() + std::chrono::seconds(2));
        linger();
    }

    // Closes the sending side and reads what the client still sends, for a moment.
    void linger() {
        ::shutdown(connection_.fd, SHUT_WR);
        const Clock::time_point until = Clock::now() + LINGER_TIME;
        std::size_t drained = 0;
        char sink[16 * 1024];
        while (drained < LINGER_BYTES && wait_for(connection_.fd, POLLIN, stop_event_, until)) {
            const ssize_t n = ::recv(connection_.fd, sink, sizeof sink, MSG_DONTWAIT);
            if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
                break;
            }
            drained += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
    }

    bool is_readable() const override {
        return has_buffered() || wait_for(connection_.fd, POLLIN, stop_event_, deadline_);
    }
    bool is_writable() const override {
        return !broken() && wait_for(connection_.fd, POLLOUT, stop_event_,
                                     Clock::now() + std::chrono::seconds(10));
    }

    ssize_t read(char* ptr, size_t size) override {
        if (broken()) {
            return -1;
        }
        if (!has_buffered() && !fill()) {
            return -1;
        }
        const std::size_t n = std::min(size, filled_ - position_);
        phase_bytes_ += n;
        consumed_ += n;
        if (phase_ == Phase::headers && phase_bytes_ > limits_.header_bytes) {
            refuse(431, "Request Header Fields Too Large", HEADERS_TOO_LARGE);
            return -1;
        }
        if (phase_ == Phase::body && phase_bytes_ > limits_.body_bytes + CHUNK_FRAMING_BYTES) {
            refuse(413, "Payload Too Large", TOO_LARGE);
            return -1;
        }
        std::memcpy(ptr, buffer_ + position_, n);
        position_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (broken()) {
            return -1;
        }
        // An interim "100 Continue" is no answer yet: the body still comes, within its own
        // time and size, and may still be refused.
        const bool interim = size > 9 && std::string_view(ptr, 10) == "HTTP/1.1 1";
        if (!wrote_ && !interim) {
            wrote_ = true;
            phase_ = Phase::answer;
            deadline_ = Clock::now() + limits_.answer_time;
        }
        if (!send_all(ptr, size, deadline_)) {
            broken_ = true;
            return -1;
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = connection_.address;
        port = connection_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = socket_address(connection_.fd, port, ::getsockname);
    }
    socket_t socket() const override { return connection_.fd; }

  private:
    enum class Phase { headers, body, answer };

    bool fill() {
        position_ = filled_ = 0;
        for (;;) {
            const ssize_t n = ::recv(connection_.fd, buffer_, sizeof buffer_, MSG_DONTWAIT);
            if (n > 0) {
                filled_ = static_cast<std::size_t>(n);
                return true;
            }
            if (n == 0) {
                broken_ = true;
                return false;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                broken_ = true;
                return false;
            }
            if (!wait_for(connection_.fd, POLLIN, stop_event_, deadline_)) {
                if (Clock::now() >= deadline_ && phase_ != Phase::answer && consumed_ > 0) {
                    refuse(408, "Request Timeout", TOO_SLOW);
                }
                broken_ = true;
                return false;
            }
        }
    }

    bool send_all(const char* data, std::size_t size, Clock::time_point deadline) {
        std::size_t sent = 0;
        while (sent < size) {
            const ssize_t n =
                ::send(connection_.fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                wait_for(connection_.fd, POLLOUT, stop_event_, deadline)) {
                continue;
            }
            return false;
        }
        return true;
    }

    const Connection& connection_;
    const ConnectionLimits& limits_;
    int stop_event_;
    char buffer_[READ_BUFFER_BYTES];
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    Phase phase_ = Phase::headers;
    std::size_t phase_bytes_ = 0;
    std::size_t consumed_ = 0;
    Clock::time_point started_{};
    Clock::time_point deadline_{};
    bool answered_ = false;
    bool wrote_ = false;
    bool broken_ = false;
    int own_status_ = 0;
};

// ---- the listener ----

Listener::Listener(ConnectionLimits limits)
    : limits_(limits),
      busy_per_address_(std::max<std::size_t>(1, limits.threads / 2)),
      stop_event_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      log_([](const std::string& line) { std::cerr << line << std::flush; }) {
    workers_ = std::make_unique<Workers>(std::max<std::size_t>(1, limits_.threads));
    idle_ = std::make_unique<IdleConnections>(
        stop_event_,
        [this](Connection connection) {
            workers_->enqueue([this, connection] { work(connection); });
        },
        [this](const Connection& connection) { close_connection(connection); });
    new_task_queue = [this] {
        return new WorkerQueue(
            [this](std::function<void()> job) { workers_->enqueue(std::move(job)); },
            [this] { drain(); });
    };
    // Each part of an answer leaves at once: without it the client's delayed
    // acknowledgement holds the body of every answer on a kept-alive connection.
    set_tcp_nodelay(true);
    // What the library tells the client in Keep-Alive; the waits themselves are kept here.
    set_keep_alive_timeout(std::max<time_t>(
        1, std::chrono::duration_cast<std::chrono::seconds>(limits_.keep_alive).count()));
    set_keep_alive_max_count(limits_.requests_per_connection);
    set_payload_max_length(limits_.body_bytes);
    set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        RequestNote* note = current_note();
        if (note && declared_length(req) > limits_.body_bytes) {
            // Refused before its body is read, and the connection closed after the answer.
            res.status = 413;
            res.set_header("Cache-Control", "no-store");
            res.set_content(json_error(TOO_LARGE), "application/json; charset=utf-8");
            note->close_after = true;
            return HandlerResponse::Handled;
        }
        // The library would inflate a compressed body whole, past any limit (a few hundred
        // KiB of gzip make gigabytes); no page of ours sends one.
        if (note && req.has_header("Content-Encoding") &&
            req.get_header_value("Content-Encoding") != "identity") {
            res.status = 415;
            res.set_header("Cache-Control", "no-store");
            res.set_content(json_error(COMPRESSED), "application/json; charset=utf-8");
            note->close_after = true;
            return HandlerResponse::Handled;
        }
        if (note && note->header_count > limits_.header_count) {
            res.status = 431;
            res.set_header("Cache-Control", "no-store");
            res.set_content(json_error(HEADERS_TOO_LARGE), "application/json; charset=utf-8");
            note->close_after = true;
            return HandlerResponse::Handled;
        }
        return HandlerResponse::Unhandled;
    });
    set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Caches and proxies age what they keep by the answer's own clock.
        if (!res.has_header("Date")) {
            res.set_header("Date", http_date(std::time(nullptr)));
        }
        // A 304 has no body, and a length it gives must be that of the body a 200 would send:
        // the library writes "0" for every empty answer, which a cache that takes the 304's
        // headers into the copy it keeps would read as an empty file.
        if (res.status == 304) {
            res.headers.erase("Content-Length");
        }
        if (RequestNote* note = current_note()) {
            note->status = res.status;
            if (res.status == 413) {
                note->close_after = true;
            }
            // The client may open its next connection as soon as it has read this answer,
            // before this one is closed: its place is free from now on, or a client that
            // keeps within its share would find its new connection refused.
            if ((note->closing || note->close_after) && note->last_answer) {
                note->last_answer();
                note->last_answer = nullptr;
            }
        }
        (void)req;
    });
}

Listener::~Listener() {
    drain();
    ::close(stop_event_);
}

void Listener::widen_backlog() {
    // The installed library fixes its backlog when it is built; the socket is deepened here.
    ::listen(svr_sock_, SOMAXCONN);
}

void Listener::set_request_log(std::function<void(const std::string&)> log) {
    log_ = std::move(log);
}

Listener::RequestNote* Listener::current_note() {
    std::lock_guard lock(mutex_);
    const auto found = notes_.find(std::this_thread::get_id());
    return found == notes_.end() ? nullptr : found->second;
}

std::string Listener::accepted_encodings() {
    const RequestNote* note = current_note();
    return note ? note->accept_encoding : std::string();
}

std::string Listener::requested_range() {
    const RequestNote* note = current_note();
    return note ? note->range : std::string();
}

bool Listener::process_and_close_socket(socket_t sock) {
    Connection connection;
    connection.fd = sock;
    connection.address = peer_address(sock, connection.port);
    {
        std::lock_guard lock(mutex_);
        AddressShare& share = addresses_[connection.address];
        if (drained_ || share.open >= limits_.connections_per_address) {
            if (share.open == 0) {
                addresses_.erase(connection.address);
            }
            ::close(sock);
            return false;
        }
        ++share.open;
    }
    const int flags = ::fcntl(sock, F_GETFL, 0);
    ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);
    work(std::move(connection));
    return true;
}

void Listener::work(Connection connection) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            AddressShare& share = addresses_[connection.address];
            if (share.busy >= busy_per_address_) {
                share.waiting.push_back(std::move(connection));
                return;
            }
            ++share.busy;
        }
        const bool keep = serve(connection);
        std::optional<Connection> next;
        {
            std::lock_guard lock(mutex_);
            AddressShare& share = addresses_[connection.address];
            --share.busy;
            if (!share.waiting.empty()) {
                next = std::move(share.waiting.front());
                share.waiting.pop_front();
            }
        }
        const Clock::time_point until = Clock::now() + limits_.keep_alive;
        if (!keep || !idle_->add(connection, until)) {
            close_connection(connection);
        }
        if (!next) {
            return;
        }
        connection = std::move(*next);
    }
}

bool Listener::serve(Connection& connection) {
    RequestStream stream(connection, limits_, stop_event_);
    for (;;) {
        if (!stream.has_buffered()) {
            const Clock::time_point grace =
                Clock::now() +
                (connection.fresh ? FIRST_REQUEST_GRACE : std::chrono::milliseconds(0));
            pollfd ready{connection.fd, POLLIN, 0};
            const int waited = ::poll(&ready, 1, remaining_ms(grace));
            if (waited == 0) {
                return connection.served < limits_.requests_per_connection;
            }
        }
        connection.fresh = false;
        stream.start_request();
        RequestNote note;
        {
            std::lock_guard lock(mutex_);
            notes_[std::this_thread::get_id()] = &note;
        }
        bool closed = false;
        const bool last = connection.served + 1 >= limits_.requests_per_connection;
        note.last_answer = [this, &connection] { release_place(connection); };
        const bool answered =
            process_request(stream, last, closed, [&stream, &note, last](httplib::Request& req) {
                stream.headers_read();
                std::string wanted = req.get_header_value("Connection");
                std::transform(wanted.begin(), wanted.end(), wanted.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                note.closing = last || wanted.find("close") != std::string::npos;
                // A request that gives neither a length nor chunks has no body (as `curl -X
                // POST` sends one); the library would otherwise wait for the connection to
                // close, and answer only when the body's time ran out.
                if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
                    req.headers.emplace("Content-Length", "0");
                }
                note.method = req.method;
                note.path = req.path;
                note.header_count = req.headers.size();
                // Nothing is compressed per request: the web folder's files have their
                // compressed copies made once, and the API's answers are small.
                const auto [first, end] = req.headers.equal_range("Accept-Encoding");
                for (auto it = first; it != end; ++it) {
                    note.accept_encoding += (note.accept_encoding.empty() ? "" : ",") + it->second;
                }
                req.headers.erase(first, end);
                // The library would send any range of any answer, several overlapping ones
                // as many copies, and a range past the end as a broken answer.
                if (const auto range = req.headers.find("Range"); range != req.headers.end()) {
                    note.range = range->second;
                    req.headers.erase(range);
                }
                req.ranges.clear();
            });
        {
            std::lock_guard lock(mutex_);
            notes_.erase(std::this_thread::get_id());
        }
        ++connection.served;
        if (stream.own_answer() != 0) {
            note.status = stream.own_answer();
        }
        if (stream.consumed_any()) {
            log_request(note, stream.started());
        }
        if (note.close_after && !stream.broken()) {
            stream.linger();
        }
        if (!answered || closed || last || stream.broken() || note.close_after || note.closing) {
            return false;
        }
    }
}

void Listener::close_connection(const Connection& connection) {
    ::shutdown(connection.fd, SHUT_RDWR);
    ::close(connection.fd);
    std::lock_guard lock(mutex_);
    const auto found = addresses_.find(connection.address);
    if (found == addresses_.end()) {
        return;
    }
    if (connection.counted) {
        --found->second.open;
    }
    if (found->second.open == 0 && found->second.busy == 0) {
        addresses_.erase(found);
    }
}

void Listener::release_place(Connection& connection) {
    std::lock_guard lock(mutex_);
    const auto found = addresses_.find(connection.address);
    if (connection.counted && found != addresses_.end()) {
        --found->second.open;
        connection.counted = false;
    }
}

void Listener::drain() {
    {
        std::lock_guard lock(mutex_);
        if (drained_) {
            return;
        }
        drained_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stop_event_, &one, sizeof one);
    idle_->join();
    workers_->shutdown();
    std::vector<Connection> waiting;
    {
        std::lock_guard lock(mutex_);
        for (auto& [address, share] : addresses_) {
            for (Connection& connection : share.waiting) {
                waiting.push_back(std::move(connection));
            }
            share.waiting.clear();
        }
    }
    for (const Connection& connection : waiting) {
        close_connection(connection);
    }
}

void Listener::log_request(const RequestNote& note, Clock::time_point started) {
    const double millis = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(1);
    line << log_time_now() << ' ' << (note.method.empty() ? "-" : note.method) << ' '
         << route_pattern(note.method, note.path, note.status) << ' ' << note.status << ' '
         << millis << "ms\n";
    log_(line.str());
}

}  // namespace byeorisom::server
