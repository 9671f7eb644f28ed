// The records server's one seam to its database: a connection that runs parameterised SQL
// (SQLite or PostgreSQL behind it), the pool that lends connections to requests, and the
// transaction guard. What the SQL says lives in storage.cpp, the same for both.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace byeorisom::server {

// A parameter: SQL NULL, a whole number or a text. Never spliced into the SQL text.
using Value = std::variant<std::nullptr_t, std::int64_t, std::string>;
// One result row, each column as text (NULL as nothing).
using Row = std::vector<std::optional<std::string>>;

struct Result {
    std::vector<Row> rows;
    std::int64_t changed = 0;  // rows inserted, updated or deleted
};

// What went wrong, for the answer a request gets.
enum class DatabaseTrouble {
    failed,       // a statement was refused or the link broke
    unreachable,  // no answer in time (a stalled disk, a paused machine) or no connection
    full,         // the disk is full
};

// The database could not be reached or refused a statement; `what()` is one plain line
// without any parameter's value.
class DatabaseError : public std::runtime_error {
  public:
    explicit DatabaseError(const std::string& what,
                           DatabaseTrouble trouble = DatabaseTrouble::failed)
        : std::runtime_error(what), trouble_(trouble) {}
    DatabaseTrouble trouble() const { return trouble_; }

  private:
    DatabaseTrouble trouble_;
};

class Connection {
  public:
    virtual ~Connection() = default;
    // Runs one statement; `$1`..`$n` in its text stand for `params` in order.
    virtual Result run(std::string_view sql, const std::vector<Value>& params = {}) = 0;
    // Opens a transaction that will write: SQLite takes its write lock now, so two writers
    // wait for each other instead of failing half way. end_write() follows its COMMIT or
    // ROLLBACK.
    virtual void begin_write() = 0;
    virtual void end_write() {}
    // Inside a write transaction: no other connection writes to `table` (one of the schema's
    // own names, never outside input) until it ends, while readers go on. SQLite's write
    // lock from begin_write() already excludes every other writer, so only PostgreSQL locks.
    virtual void exclude_writers(std::string_view /*table*/) {}
    // Held while the schema is brought up to date, so two processes starting together on one
    // database migrate it once.
    virtual void lock_schema() = 0;
    virtual void unlock_schema() = 0;
    // The column type of a table's own increasing id, for the one migration text both share.
    virtual std::string_view id_column() const = 0;
    // False once the link to the server is gone or a transaction was left open; the pool
    // then drops the connection.
    virtual bool usable() const = 0;
    // True when the database lets one writer at a time commit (SQLite's one file): then
    // the server stores the batches of several requests in one transaction.
    virtual bool one_writer_at_a_time() const { return false; }
    // How long one statement may wait for the database server, and a flag that ends the
    // wait early once the database is known not to answer (PostgreSQL; SQLite waits only
    // for its own busy timeout).
    virtual void limit_waits(std::chrono::milliseconds /*statement*/,
                             const std::atomic<bool>* /*answering*/) {}

  private:
    friend class Transaction;
    int open_transactions_ = 0;  // Transaction guards open on this connection
};

// `sqlite:PATH` or `postgresql://…` (also `postgres://…`). Throws DatabaseError with a line
// that names the database (never its password) when it cannot be opened.
// Connections given the same `writers` (SQLite only) queue for it in this process before
// they take the file's write lock, instead of polling the file in turn.
std::unique_ptr<Connection> connect(const std::string& url,
                                    std::shared_ptr<std::mutex> writers = nullptr);

// What a database address names, for messages: the URL without its password.
std::string describe_database(const std::string& url);

// Lends connections to requests and takes them back, so each request runs on a connection
// no other thread is using. Holds no state of the records themselves.
class ConnectionPool {
  public:
    explicit ConnectionPool(std::string url);

    class Lease {
      public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : pool_(&pool), connection_(std::move(connection)) {}
        Lease(Lease&&) = default;
        Lease& operator=(Lease&&) = default;
        ~Lease();
        Connection& operator*() const { return *connection_; }
        Connection* operator->() const { return connection_.get(); }

      private:
        ConnectionPool* pool_;
        std::unique_ptr<Connection> connection_;
    };

    // Throws DatabaseError (unreachable) at once while the database is known not to answer.
    Lease acquire();
    const std::string& url() const { return url_; }
    // Whether the database answered its last check (DatabaseWatch keeps this).
    bool answering() const { return answering_.load(); }
    void set_answering(bool answering) { answering_.store(answering); }
    // From now on each connection lent waits at most this long for one statement (the
    // server's requests; the command line's work, a migration included, is not limited).
    // Set before the pool is shared between threads.
    void limit_statements(std::chrono::milliseconds wait) { statement_wait_ = wait; }

  private:
    std::string url_;
    std::atomic<bool> answering_{true};
    std::chrono::milliseconds statement_wait_{0};
    std::shared_ptr<std::mutex> writers_ = std::make_shared<std::mutex>();
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

// A transaction that rolls back unless committed: a batch is stored whole or not at all.
// Opened inside another one on the same connection it is a savepoint, so an operation
// that keeps its own writes whole can run inside a larger transaction, and its rollback
// undoes only its own writes.
class Transaction {
  public:
    explicit Transaction(Connection& connection);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();
    // Undoes the writes now, unlike the destructor throwing DatabaseError when it cannot.
    void rollback();

  private:
    std::string savepoint() const;
    void closed();

    Connection& connection_;
    const int depth_;  // 0: the transaction itself; more: a savepoint inside it
    bool open_ = true;
};

}  // namespace byeorisom::server
