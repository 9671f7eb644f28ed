// The database's answer checked five times a second; a question left unanswered for a
// little over half a second marks it as not answering until it answers again.
#include "database_watch.hpp"

#include <iostream>
#include <memory>

#include "listener.hpp"

namespace byeorisom::server {

namespace {

constexpr std::chrono::milliseconds CHECK_EVERY{200};
constexpr std::chrono::milliseconds ANSWER_WITHIN{600};

}  // namespace

DatabaseWatch::DatabaseWatch(ConnectionPool& pool) : pool_(pool) {
    thread_ = std::thread([this] { run(); });
}

DatabaseWatch::~DatabaseWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DatabaseWatch::run() {
    std::unique_ptr<Connection> connection;
    bool said_down = false;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        bool answered = false;
        try {
            if (!connection) {
                connection = connect(pool_.url());
                connection->limit_waits(ANSWER_WITHIN, nullptr);
            }
            connection->run("SELECT 1");
            answered = true;
        } catch (const DatabaseError&) {
            connection.reset();
        }
        if (connection && !connection->usable()) {
            connection.reset();
        }
        pool_.set_answering(answered);
        if (answered == said_down) {
            std::cerr << log_time_now()
                      << (answered ? " 데이터베이스가 다시 응답합니다\n"
                                   : " 데이터베이스가 응답하지 않습니다\n")
                      << std::flush;
            said_down = !answered;
        }
        lock.lock();
        wake_.wait_for(lock, CHECK_EVERY, [this] { return stopping_; });
    }
}

}  // namespace byeorisom::server
