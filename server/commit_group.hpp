// Batches of records committed together where the database takes one writer at a time
// (SQLite): batches that arrive while a commit runs are stored in the next transaction as
// one, each in a savepoint of its own, and each caller returns only once the commit that
// holds its batch is on the disk. PostgreSQL groups commits itself; there each batch runs alone.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "database.hpp"

namespace byeorisom::server {

class CommitGroup {
  public:
    // One batch's writes, on the connection that commits the group.
    using Batch = std::function<void(Connection&)>;

    // Runs `batch` in a transaction, perhaps one opened by another caller, and returns once
    // that transaction is committed. When the batch throws, nothing it wrote is kept and the
    // same exception comes out here, while the other batches of its group are still stored;
    // when the commit itself fails, every batch of the group gets that error.
    void run(Connection& connection, const Batch& batch);

    // Batches waiting for the next commit (for tests that need a group to form).
    std::size_t waiting();

  private:
    struct Pending {
        const Batch* batch;
        std::exception_ptr error;
        bool done = false;
    };

    static void commit(Connection& connection, const std::vector<Pending*>& group);

    std::mutex mutex_;
    std::condition_variable finished_;
    std::vector<Pending*> queue_;
    bool committing_ = false;
};

}  // namespace byeorisom::server
