// Chooses the backend from the database address, lends connections from the pool and
// closes transactions that were left open by an error.
#include "database.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace byeorisom::server {

std::unique_ptr<Connection> connect_sqlite(const std::string& path,
                                           std::shared_ptr<std::mutex> writers);
std::unique_ptr<Connection> connect_postgres(const std::string& url);

namespace {

bool is_postgres_url(std::string_view url) {
    return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

}  // namespace

std::unique_ptr<Connection> connect(const std::string& url, std::shared_ptr<std::mutex> writers) {
    if (url.starts_with("sqlite:")) {
        const std::string path = url.substr(7);
        if (path.empty()) {
            throw DatabaseError("sqlite: 뒤에 데이터베이스 파일 경로가 없습니다");
        }
        return connect_sqlite(path, std::move(writers));
    }
    if (is_postgres_url(url)) {
        return connect_postgres(url);
    }
    throw DatabaseError("데이터베이스 주소는 sqlite:경로 또는 postgresql://… 이어야 합니다");
}

std::string describe_database(const std::string& url) {
    if (!is_postgres_url(url)) {
        return url;
    }
    std::string shown = url;
    // postgresql://…?password=secret&… → postgresql://…?password=…&…
    constexpr std::string_view KEY = "password=";
    const std::size_t query = shown.find('?');
    for (std::size_t at = query == std::string::npos ? query : shown.find(KEY, query);
         at != std::string::npos; at = shown.find(KEY, at + KEY.size())) {
        const std::size_t start = at + KEY.size();
        const std::size_t end = std::min(shown.find('&', start), shown.size());
        shown.replace(start, end - start, "…");
    }
    // postgresql://user:password@host/db → postgresql://user@host/db
    const std::size_t scheme_end = shown.find("://") + 3;
    const std::size_t at = shown.find('@', scheme_end);
    if (at == std::string::npos) {
        return shown;
    }
    const std::size_t colon = shown.find(':', scheme_end);
    if (colon == std::string::npos || colon > at) {
        return shown;
    }
    return shown.substr(0, colon) + shown.substr(at);
}

ConnectionPool::ConnectionPool(std::string url) : url_(std::move(url)) {}

ConnectionPool::Lease ConnectionPool::acquire() {
    if (!answering_.load()) {
        throw DatabaseError("데이터베이스가 응답하지 않습니다", DatabaseTrouble::unreachable);
    }
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            std::unique_ptr<Connection> connection = std::move(idle_.back());
            idle_.pop_back();
            if (statement_wait_.count() > 0) {
                connection->limit_waits(statement_wait_, &answering_);
            }
            return Lease(*this, std::move(connection));
        }
    }
    std::unique_ptr<Connection> connection = connect(url_, writers_);
    if (statement_wait_.count() > 0) {
        connection->limit_waits(statement_wait_, &answering_);
    }
    return Lease(*this, std::move(connection));
}

ConnectionPool::Lease::~Lease() {
    if (!connection_ || !connection_->usable()) {
        return;
    }
    std::lock_guard lock(pool_->mutex_);
    pool_->idle_.push_back(std::move(connection_));
}

Transaction::Transaction(Connection& connection)
    : connection_(connection), depth_(connection.open_transactions_) {
    if (depth_ == 0) {
        connection_.begin_write();
    } else {
        connection_.run("SAVEPOINT " + savepoint());
    }
    ++connection_.open_transactions_;
}

Transaction::~Transaction() {
    if (!open_) {
        return;
    }
    try {
        rollback();
    } catch (const DatabaseError&) {
        // The connection is gone with its transaction; nothing was kept.
        closed();
    }
}

void Transaction::rollback() {
    if (depth_ == 0) {
        connection_.run("ROLLBACK");
    } else {
        connection_.run("ROLLBACK TO SAVEPOINT " + savepoint());
        connection_.run("RELEASE SAVEPOINT " + savepoint());
    }
    open_ = false;
    closed();
}

void Transaction::commit() {
    connection_.run(depth_ == 0 ? std::string("COMMIT") : "RELEASE SAVEPOINT " + savepoint());
    open_ = false;
    closed();
}

std::string Transaction::savepoint() const {
    return "nested_" + std::to_string(depth_);
}

void Transaction::closed() {
    --connection_.open_transactions_;
    if (depth_ == 0) {
        connection_.end_write();
    }
}

}  // namespace byeorisom::server
