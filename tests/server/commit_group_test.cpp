// Batches committed together: many at once each stored once and answered with their own
// counts, and within one group a refused, failing or throwing batch keeps nothing while the
// others are stored and answered; a commit that fails answers no batch of its group.
#include "commit_group.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "backends.hpp"
#include "record_lines.hpp"
#include "storage.hpp"

namespace byeorisom::server {
namespace {

using testing::Backend;

Record session(const std::string& id, std::int64_t player, int score) {
    const std::string started_at = "2026-12-16T10:" + std::to_string(10 + score % 50) + ":00";
    return {id, player, RecordFile::sessions, started_at,
            "vantel_55_medication_prospective,completed," + started_at + "," + started_at +
                ",0,ko,1,5,0,0,0," + std::to_string(score) + "\r\n"};
}

// The records of `player` kept now, as one fresh connection reads them.
std::int64_t kept(const std::string& url, std::int64_t player) {
    auto reader = connect(url);
    const Result rows = reader->run("SELECT COUNT(*) FROM records WHERE player_id = $1", {player});
    return std::stoll(rows.rows.at(0)[0].value_or("0"));
}

bool is_kept(const std::string& url, const std::string& id) {
    return !connect(url)->run("SELECT 1 FROM records WHERE id = $1", {id}).rows.empty();
}

class CommitGroupTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        url_ = testing::empty_database(GetParam(), folder_);
        if (url_.empty()) {
            GTEST_SKIP() << "BYEORISOM_TEST_POSTGRES_URL is not set (run through with_postgres.sh)";
        }
        pool_.emplace(url_);
        ConnectionPool::Lease connection = pool_->acquire();
        migrate(*connection);
        player_ = Storage(*connection).add_player("김영희").value();
    }

    testing::TempFolder folder_;
    std::string url_;
    std::optional<ConnectionPool> pool_;
    std::int64_t player_ = 0;
    CommitGroup group_;
};

TEST_P(CommitGroupTest, ManyBatchesAtOnceAreEachStoredOnceAndAnsweredWithTheirOwnCounts) {
    constexpr int THREADS = 16;
    constexpr int BATCHES = 20;
    // Every batch has one record of its own and one that the same batch of every other
    // thread also has: of each shared record exactly one batch may say it stored it.
    std::vector<std::thread> tablets;
    std::vector<std::vector<StoreOutcome>> outcomes(THREADS, std::vector<StoreOutcome>(BATCHES));
    std::atomic<int> unseen_after_answer = 0;
    for (int t = 0; t < THREADS; ++t) {
        tablets.emplace_back([&, t] {
            for (int b = 0; b < BATCHES; ++b) {
                const std::string own = "own-" + std::to_string(t) + "-" + std::to_string(b);
                const std::vector<Record> batch = {
                    session(own, player_, t * BATCHES + b),
                    session("shared-" + std::to_string(b), player_, b)};
                ConnectionPool::Lease connection = pool_->acquire();
                group_.run(*connection, [&](Connection& db) {
                    outcomes[t][b] = Storage(db).store_records(batch, 1);
                });
                // Answered means committed: another connection sees it at once.
                if (!is_kept(url_, own)) {
                    ++unseen_after_answer;
                }
            }
        });
    }
    for (std::thread& tablet : tablets) {
        tablet.join();
    }
    EXPECT_EQ(unseen_after_answer, 0);
    std::int64_t stored = 0;
    for (int b = 0; b < BATCHES; ++b) {
        int shared_stored = 0;
        for (int t = 0; t < THREADS; ++t) {
            const StoreOutcome& outcome = outcomes[t][b];
            EXPECT_EQ(outcome.stored + outcome.duplicates, 2) << "thread " << t << " batch " << b;
            EXPECT_GE(outcome.stored, 1) << "its own record is new";
            shared_stored += static_cast<int>(outcome.stored) - 1;
            stored += outcome.stored;
        }
        EXPECT_EQ(shared_stored, 1) << "shared record of batch " << b;
    }
    EXPECT_EQ(stored, THREADS * BATCHES + BATCHES);
    EXPECT_EQ(kept(url_, player_), THREADS * BATCHES + BATCHES);
}

INSTANTIATE_TEST_SUITE_P(Databases, CommitGroupTest,
                         ::testing::Values(Backend::sqlite, Backend::postgres),
                         testing::backend_name);

// SQLite alone groups commits: these tests make one group form for certain, by holding
// the commit before it until every other batch is queued behind it.
class SqliteGroupTest : public CommitGroupTest {
  protected:
    void SetUp() override {
        if (GetParam() != Backend::sqlite) {
            GTEST_SKIP() << "PostgreSQL commits each batch alone";
        }
        CommitGroupTest::SetUp();
    }

    // Runs `batches` as one group, each from a caller of its own, and gives each batch's
    // exception (none when it was stored).
    std::vector<std::exception_ptr> run_as_one_group(
        const std::vector<CommitGroup::Batch>& batches) {
        std::atomic<bool> holding = false;
        std::thread holder([&] {
            ConnectionPool::Lease connection = pool_->acquire();
            group_.run(*connection, [&](Connection&) {
                holding = true;
                wait_for([&] { return group_.waiting() == batches.size(); });
            });
        });
        wait_for([&] { return holding.load(); });
        std::vector<std::exception_ptr> errors(batches.size());
        std::vector<std::thread> callers;
        for (std::size_t i = 0; i < batches.size(); ++i) {
            callers.emplace_back([&, i] {
                ConnectionPool::Lease connection = pool_->acquire();
                try {
                    group_.run(*connection, batches[i]);
                } catch (...) {
                    errors[i] = std::current_exception();
                }
            });
        }
        holder.join();
        for (std::thread& caller : callers) {
            caller.join();
        }
        return errors;
    }

    // A bounded poll: gives up after ten seconds, and the test's checks then fail.
    template <class Condition>
    static void wait_for(Condition condition) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

struct Refused {};

TEST_P(SqliteGroupTest, ABatchThatFailsInAGroupKeepsNothingAndTheOthersAreStored) {
    StoreOutcome first;
    StoreOutcome unknown;
    StoreOutcome last;
    const std::vector<CommitGroup::Batch> batches = {
        [&](Connection& db) {
            first = Storage(db).store_records({session("first", player_, 1)}, 1);
        },
        // The server refuses this one with 422: store_records keeps nothing of it.
        [&](Connection& db) {
            unknown = Storage(db).store_records(
                {session("unknown-a", player_, 2), session("unknown-b", player_ + 99, 3)}, 1);
        },
        // A refusal thrown after the batch wrote, as a handler's check may throw.
        [&](Connection& db) {
            Storage(db).store_records({session("thrown", player_, 4)}, 1);
            throw Refused{};
        },
        // A statement the database refuses, after the batch wrote twice.
        [&](Connection& db) {
            Storage(db).store_records({session("failed", player_, 5)}, 1);
            Storage(db).store_records({session("failed-b", player_, 6)}, 1);
            db.run("INSERT INTO records (id) VALUES ($1)", {std::string("no-player")});
        },
        [&](Connection& db) {
            last = Storage(db).store_records(
                {session("last", player_, 7), session("first", player_, 1)}, 1);
        },
    };
    const std::vector<std::exception_ptr> errors = run_as_one_group(batches);

    EXPECT_FALSE(errors[0]);
    EXPECT_FALSE(errors[1]);
    EXPECT_EQ(unknown.unknown_player, player_ + 99);
    EXPECT_EQ(unknown.stored, 0);
    ASSERT_TRUE(errors[2]);
    EXPECT_THROW(std::rethrow_exception(errors[2]), Refused);
    ASSERT_TRUE(errors[3]);
    EXPECT_THROW(std::rethrow_exception(errors[3]), DatabaseError);
    EXPECT_FALSE(errors[4]);
    // The group runs its batches in the order they came: one of the two stored "first".
    EXPECT_EQ(first.stored + first.duplicates, 1);
    EXPECT_EQ(last.stored + last.duplicates, 2);
    EXPECT_EQ(first.stored + last.stored, 2);
    for (const auto& [id, expected] :
         std::vector<std::pair<std::string, bool>>{{"first", true},
                                                   {"unknown-a", false},
                                                   {"thrown", false},
                                                   {"failed", false},
                                                   {"failed-b", false},
                                                   {"last", true}}) {
        EXPECT_EQ(is_kept(url_, id), expected) << id;
    }
}

TEST_P(SqliteGroupTest, ACommitThatFailsAnswersNoBatchOfItsGroup) {
    const std::vector<CommitGroup::Batch> batches = {
        [&](Connection& db) { Storage(db).store_records({session("good", player_, 1)}, 1); },
        // Its player is checked only at the commit, which then fails for the whole group.
        [&](Connection& db) {
            db.run("PRAGMA defer_foreign_keys = ON");
            db.run(
                "INSERT INTO records (id, player_id, file, started_at, text) "
                "VALUES ('late', $1, 0, '', '')",
                {player_ + 99});
        },
        [&](Connection& db) { Storage(db).store_records({session("also-good", player_, 2)}, 1); },
    };
    const std::vector<std::exception_ptr> errors = run_as_one_group(batches);
    for (const std::exception_ptr& error : errors) {
        ASSERT_TRUE(error);
        EXPECT_THROW(std::rethrow_exception(error), DatabaseError);
    }
    for (const char* id : {"good", "late", "also-good"}) {
        EXPECT_FALSE(is_kept(url_, id)) << id;
    }
    // The connection that committed is whole again: the next group stores.
    EXPECT_FALSE(run_as_one_group({[&](Connection& db) {
        Storage(db).store_records({session("after", player_, 3)}, 1);
    }})[0]);
    EXPECT_TRUE(is_kept(url_, "after"));
}

INSTANTIATE_TEST_SUITE_P(Databases, SqliteGroupTest,
                         ::testing::Values(Backend::sqlite, Backend::postgres),
                         testing::backend_name);

}  // namespace
}  // namespace byeorisom::server
