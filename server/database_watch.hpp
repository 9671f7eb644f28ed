// Keeps asking the database a trivial question on a connection of its own, so the server
// knows at once when the database stops answering (a stalled disk, a paused machine):
// requests are then answered 503 without waiting, and health says so.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "database.hpp"

namespace byeorisom::server {

class DatabaseWatch {
  public:
    explicit DatabaseWatch(ConnectionPool& pool);
    ~DatabaseWatch();
    DatabaseWatch(const DatabaseWatch&) = delete;
    DatabaseWatch& operator=(const DatabaseWatch&) = delete;

  private:
    void run();

    ConnectionPool& pool_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace byeorisom::server
