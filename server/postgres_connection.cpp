// The shared backend: PostgreSQL through libpq, so several server processes behind one
// reverse proxy keep one set of records. Parameters go separately from the SQL text
// (PQsendQueryParams, waited for with a time limit: a paused database server answers
// nothing, not even its own statement timeout); schema changes are serialised with an
// advisory lock.
#include <libpq-fe.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "database.hpp"

namespace byeorisom::server {

namespace {

// Any number, the same in every process: the advisory lock held while migrating.
constexpr const char* SCHEMA_LOCK_KEY = "720190";
// How long a connection may take to open; libpq counts whole seconds, at least 2.
constexpr const char* CONNECT_TIMEOUT_SECONDS = "3";
// How often a waiting statement looks whether the database was found not to answer.
constexpr std::chrono::milliseconds ANSWERING_CHECK{50};
// PostgreSQL's code for a full disk.
constexpr const char* DISK_FULL_STATE = "53100";

struct ConnectionCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgConnPtr = std::unique_ptr<PGconn, ConnectionCloser>;
using PgResultPtr = std::unique_ptr<PGresult, ResultClearer>;

std::string first_line(const char* message) {
    std::string line = message ? message : "";
    const std::size_t end = line.find('\n');
    return end == std::string::npos ? line : line.substr(0, end);
}

class PostgresConnection final : public Connection {
  public:
    explicit PostgresConnection(const std::string& url) {
        // The address's own settings win over these defaults (later keywords override).
        const char* keywords[] = {"connect_timeout", "fallback_application_name", "dbname",
                                  nullptr};
        const char* values[] = {CONNECT_TIMEOUT_SECONDS, "byeorisom-server", url.c_str(), nullptr};
        connection_.reset(PQconnectdbParams(keywords, values, 1));
        if (!connection_ || PQstatus(connection_.get()) != CONNECTION_OK) {
            throw DatabaseError("PostgreSQL에 연결할 수 없습니다: " + describe_database(url) +
                                    " (" + first_line(PQerrorMessage(connection_.get())) + ")",
                                DatabaseTrouble::unreachable);
        }
        run("SET client_min_messages TO warning", {});
    }

    void limit_waits(std::chrono::milliseconds statement,
                     const std::atomic<bool>* answering) override {
        answering_ = answering;
        if (statement == statement_wait_) {
            return;
        }
        statement_wait_ = statement;
        // The server's own limit for a statement that waits on a lock or a slow plan.
        run("SET statement_timeout = " + std::to_string(statement.count()), {});
    }

    Result run(std::string_view sql, const std::vector<Value>& params) override {
        std::vector<std::string> texts;
        texts.reserve(params.size());
        std::vector<const char*> pointers;
        for (const Value& value : params) {
            if (const auto* number = std::get_if<std::int64_t>(&value)) {
                texts.push_back(std::to_string(*number));
            } else if (const auto* text = std::get_if<std::string>(&value)) {
                texts.push_back(*text);
            } else {
                texts.emplace_back();
            }
        }
        for (std::size_t i = 0; i < params.size(); ++i) {
            pointers.push_back(
                std::holds_alternative<std::nullptr_t>(params[i]) ? nullptr : texts[i].c_str());
        }
        const std::string text(sql);
        if (broken_) {
            throw DatabaseError("PostgreSQL: 연결이 끊겼습니다", DatabaseTrouble::unreachable);
        }
        if (!PQsendQueryParams(connection_.get(), text.c_str(), static_cast<int>(params.size()),
                               nullptr, pointers.data(), nullptr, nullptr, 0)) {
            broken_ = PQstatus(connection_.get()) != CONNECTION_OK;
            throw DatabaseError("PostgreSQL: " + first_line(PQerrorMessage(connection_.get())),
                                broken_ ? DatabaseTrouble::unreachable : DatabaseTrouble::failed);
        }
        const PgResultPtr result = wait_for_result();
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* state =
                result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
            const bool full = state && std::strcmp(state, DISK_FULL_STATE) == 0;
            broken_ = broken_ || PQstatus(connection_.get()) != CONNECTION_OK;
            throw DatabaseError(
                "PostgreSQL: " + first_line(result ? PQresultErrorMessage(result.get())
                                                   : PQerrorMessage(connection_.get())),
                full      ? DatabaseTrouble::full
                : broken_ ? DatabaseTrouble::unreachable
                          : DatabaseTrouble::failed);
        }
        Result out;
        const int rows = PQntuples(result.get());
        const int columns = PQnfields(result.get());
        out.rows.reserve(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            Row row;
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result.get(), r, c)) {
                    row.emplace_back();
                } else {
                    row.emplace_back(
                        std::string(PQgetvalue(result.get(), r, c),
                                    static_cast<std::size_t>(PQgetlength(result.get(), r, c))));
                }
            }
            out.rows.push_back(std::move(row));
        }
        const char* changed = PQcmdTuples(result.get());
        out.changed = changed && *changed ? std::stoll(changed) : 0;
        return out;
    }

    void begin_write() override { run("BEGIN", {}); }
    void exclude_writers(std::string_view table) override {
        // Conflicts with itself and with every INSERT, UPDATE and DELETE, not with SELECT;
        // held until the transaction ends.
        run("LOCK TABLE " + std::string(table) + " IN SHARE ROW EXCLUSIVE MODE", {});
    }
    void lock_schema() override {
        run(std::string("SELECT pg_advisory_lock(") + SCHEMA_LOCK_KEY + ")", {});
    }
    void unlock_schema() override {
        run(std::string("SELECT pg_advisory_unlock(") + SCHEMA_LOCK_KEY + ")", {});
    }
    std::string_view id_column() const override {
        return "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    }
    bool usable() const override {
        return !broken_ && PQstatus(connection_.get()) == CONNECTION_OK &&
               PQtransactionStatus(connection_.get()) == PQTRANS_IDLE;
    }

  private:
    // The statement's result (the last one it gives), waiting at most the statement's time
    // and no longer once the database is known not to answer; a connection that gave up
    // waiting is never used again.
    PgResultPtr wait_for_result() {
        PGconn* conn = connection_.get();
        const auto deadline = statement_wait_.count() > 0
                                  ? std::chrono::steady_clock::now() + statement_wait_
                                  : std::chrono::steady_clock::time_point::max();
        PgResultPtr kept;
        for (;;) {
            wait_until_ready(conn, deadline);
            PgResultPtr next(PQgetResult(conn));
            if (!next) {
                return kept;
            }
            // The first error says what went wrong; otherwise the last result is the answer.
            if (!kept || PQresultStatus(kept.get()) != PGRES_FATAL_ERROR) {
                kept = std::move(next);
            }
        }
    }

    void wait_until_ready(PGconn* conn, std::chrono::steady_clock::time_point deadline) {
        while (PQisBusy(conn)) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline || (answering_ && !answering_->load())) {
                broken_ = true;
                throw DatabaseError("PostgreSQL: 제한 시간 안에 답이 없습니다",
                                    DatabaseTrouble::unreachable);
            }
            const auto slice =
                std::min<std::chrono::steady_clock::duration>(deadline - now, ANSWERING_CHECK);
            pollfd ready{PQsocket(conn), POLLIN, 0};
            const int waited =
                ::poll(&ready, 1,
                       static_cast<int>(
                           std::chrono::duration_cast<std::chrono::milliseconds>(slice).count()) +
                           1);
            if (waited < 0 && errno != EINTR) {
                broken_ = true;
                throw DatabaseError("PostgreSQL: 연결이 끊겼습니다", DatabaseTrouble::unreachable);
            }
            if (waited > 0 && !PQconsumeInput(conn)) {
                broken_ = true;
                throw DatabaseError("PostgreSQL: " + first_line(PQerrorMessage(conn)),
                                    DatabaseTrouble::unreachable);
            }
        }
    }

    PgConnPtr connection_;
    std::chrono::milliseconds statement_wait_{0};  // 0: as long as it takes
    const std::atomic<bool>* answering_ = nullptr;
    bool broken_ = false;
};

}  // namespace

std::unique_ptr<Connection> connect_postgres(const std::string& url) {
    return std::make_unique<PostgresConnection>(url);
}

}  // namespace byeorisom::server
