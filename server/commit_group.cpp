// The group commit: the first caller to find no commit running takes every batch queued so
// far, stores them on its own connection in one transaction and wakes their callers once it
// is committed; batches that come meanwhile queue for the caller that commits next.
#include "commit_group.hpp"

namespace byeorisom::server {

void CommitGroup::run(Connection& connection, const Batch& batch) {
    if (!connection.one_writer_at_a_time()) {
        batch(connection);
        return;
    }
    Pending mine{&batch, nullptr};
    std::unique_lock lock(mutex_);
    queue_.push_back(&mine);
    finished_.wait(lock, [&] { return mine.done || !committing_; });
    if (!mine.done) {
        committing_ = true;
        std::vector<Pending*> group;
        group.swap(queue_);
        lock.unlock();
        commit(connection, group);
        lock.lock();
        for (Pending* pending : group) {
            pending->done = true;
        }
        committing_ = false;
        finished_.notify_all();
    }
    if (mine.error) {
        std::rethrow_exception(mine.error);
    }
}

std::size_t CommitGroup::waiting() {
    const std::lock_guard lock(mutex_);
    return queue_.size();
}

void CommitGroup::commit(Connection& connection, const std::vector<Pending*>& group) {
    try {
        Transaction transaction(connection);
        for (Pending* pending : group) {
            // A batch's own savepoint: its refusal or error undoes its writes alone. When
            // even that rollback fails, the exception leaves the loop and no batch is kept.
            Transaction savepoint(connection);
            try {
                (*pending->batch)(connection);
            } catch (...) {
                pending->error = std::current_exception();
                savepoint.rollback();
                continue;
            }
            savepoint.commit();
        }
        transaction.commit();
    } catch (...) {
        for (Pending* pending : group) {
            if (!pending->error) {
                pending->error = std::current_exception();
            }
        }
    }
}

}  // namespace byeorisom::server
