// The storage interface against both databases: migrations, records kept once and in play
// order, batches whole or not at all, who may see which player, one-time pairing codes,
// sessions and sign-in failures, two writers at once, and one name added or taken by many
// at once.
#include "storage.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "backends.hpp"
#include "record_lines.hpp"
#include "secrets.hpp"

namespace byeorisom::server {
namespace {

using testing::Backend;

std::string session_line(const std::string& started_at, int score) {
    return "vantel_55_medication_prospective,completed," + started_at + "," + started_at +
           ",0,ko,1,5,0,0,0," + std::to_string(score) + "\r\n";
}

Record session_record(const std::string& hex, std::int64_t player, const std::string& started_at,
                      int score = 5) {
    return {hex + "-s", player, RecordFile::sessions, started_at, session_line(started_at, score)};
}

std::string hex_id(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%032x", n);
    return text;
}

class StorageTest : public testing::MigratedDatabaseTest {};

TEST_P(StorageTest, MigratingAgainChangesNothing) {
    migrate(*db_);
    const Result versions = db_->run("SELECT version FROM schema_migrations ORDER BY version");
    ASSERT_EQ(versions.rows.size(), static_cast<std::size_t>(schema_version()));
    EXPECT_EQ(versions.rows.back()[0].value_or(""), std::to_string(schema_version()));
}

TEST_P(StorageTest, RecordsAreKeptOnceAndGivenBackInPlayOrder) {
    Storage s = storage();
    const std::int64_t player = s.add_player("김영희").value();
    // Arrival order differs from play order: an offline tablet sends an older session late.
    const std::vector<Record> first = {session_record(hex_id(1), player, "2026-12-16T10:00:00", 1),
                                       session_record(hex_id(2), player, "2026-12-16T10:00:00", 2)};
    const StoreOutcome stored = s.store_records(first, 1);
    EXPECT_EQ(stored.stored, 2);
    EXPECT_EQ(stored.duplicates, 0);

    const StoreOutcome again =
        s.store_records({first[1], session_record(hex_id(3), player, "2026-12-15T09:00:00", 3)}, 1);
    EXPECT_EQ(again.stored, 1);
    EXPECT_EQ(again.duplicates, 1);

    const std::string expected =
        file_header(RecordFile::sessions) + session_line("2026-12-15T09:00:00", 3) +
        session_line("2026-12-16T10:00:00", 1) + session_line("2026-12-16T10:00:00", 2);
    EXPECT_EQ(s.record_file(player, RecordFile::sessions), expected);
    EXPECT_EQ(s.record_file(player, RecordFile::answers), file_header(RecordFile::answers));
}

TEST_P(StorageTest, ABatchNamingAnUnknownPlayerStoresNothing) {
    Storage s = storage();
    const std::int64_t player = s.add_player("김영희").value();
    const StoreOutcome outcome =
        s.store_records({session_record(hex_id(1), player, "2026-12-16T10:00:00"),
                         session_record(hex_id(2), player + 100, "2026-12-16T11:00:00")},
                        1);
    EXPECT_EQ(outcome.unknown_player, player + 100);
    EXPECT_EQ(s.record_file(player, RecordFile::sessions), file_header(RecordFile::sessions));
}

TEST_P(StorageTest, CaregiversSeeOnlyTheirPlayersAndAdminsSeeAll) {
    Storage s = storage();
    ASSERT_TRUE(s.add_caregiver("kim", password_hash("irrelevant"), false));
    ASSERT_TRUE(s.add_caregiver("lee", "hash", false));
    ASSERT_TRUE(s.add_caregiver("boss", "hash", true));
    EXPECT_FALSE(s.add_caregiver("kim", "other", true)) << "a login is taken once";

    const std::int64_t mine = s.add_player("나영희", {"kim"}).value();
    const std::int64_t theirs = s.add_player("가철수", {"lee"}).value();
    const Caregiver kim = s.caregiver_account("kim")->first;
    const Caregiver boss = s.caregiver_account("boss")->first;
    EXPECT_TRUE(s.may_see(kim, mine));
    EXPECT_FALSE(s.may_see(kim, theirs));
    EXPECT_TRUE(s.may_see(boss, theirs));
    EXPECT_FALSE(s.may_see(boss, theirs + 100)) << "no such player";

    s.store_records({session_record(hex_id(1), mine, "2000-01-01T10:00:00"),
                     session_record(hex_id(2), mine, "2026-12-16T10:00:00")},
                    1);
    const std::vector<PlayerSummary> seen = s.player_summaries(kim, "2026-12-14T00:00:00");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].player.name, "나영희");
    EXPECT_EQ(seen[0].caregivers, std::vector<std::string>{"kim"});
    EXPECT_EQ(seen[0].last_session, "2026-12-16T10:00:00");
    EXPECT_EQ(seen[0].games_this_week, 1);

    const std::vector<PlayerSummary> all = s.player_summaries(boss, "2026-12-14T00:00:00");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].player.name, "가철수") << "sorted by name";
    EXPECT_FALSE(all[0].last_session.has_value());
}

TEST_P(StorageTest, AssigningAnUnknownCaregiverWritesNothing) {
    Storage s = storage();
    ASSERT_TRUE(s.add_caregiver("kim", "hash", false));
    EXPECT_FALSE(s.add_player("김영희", {"kim", "nobody"}).has_value());
    EXPECT_TRUE(s.active_players().empty()) << "the player is not left half added";

    const std::int64_t player = s.add_player("박민수", {"kim"}).value();
    EXPECT_EQ(s.set_player_caregivers(player, {"nobody"}), "nobody");
    EXPECT_TRUE(s.may_see(s.caregiver_account("kim")->first, player))
        << "the old assignment stays when the new one is refused";
}

TEST_P(StorageTest, NamesAreStoredLiterally) {
    Storage s = storage();
    const std::string hostile = "'); DROP TABLE records;--<script>alert(1)</script>";
    const std::int64_t id = s.add_player(hostile).value();
    EXPECT_EQ(s.player(id)->name, hostile);
    ASSERT_TRUE(s.update_player(id, std::string("$1 ?1 \\' \"x\""), true));
    EXPECT_EQ(s.player(id)->name, "$1 ?1 \\' \"x\"");
    EXPECT_TRUE(s.player(id)->archived);
    EXPECT_TRUE(s.active_players().empty()) << "archived players leave the tablet's list";
}

TEST_P(StorageTest, PairingCodesWorkOnceAndNotAfterTheyExpire) {
    Storage s = storage();
    s.add_pair_code(token_hash("123456"), 1'000, 400);
    EXPECT_FALSE(s.pair_device(token_hash("654321"), token_hash("t0"), 500).has_value());
    const auto device = s.pair_device(token_hash("123456"), token_hash("t1"), 500);
    ASSERT_TRUE(device.has_value());
    EXPECT_FALSE(s.pair_device(token_hash("123456"), token_hash("t2"), 501).has_value())
        << "a code is used once";

    s.add_pair_code(token_hash("111111"), 1'000, 400);
    EXPECT_FALSE(s.pair_device(token_hash("111111"), token_hash("t3"), 1'000).has_value())
        << "expired";

    EXPECT_EQ(s.device_for_token(token_hash("t1"), 600), device);
    ASSERT_TRUE(s.revoke_device(*device));
    EXPECT_FALSE(s.device_for_token(token_hash("t1"), 700).has_value());
    ASSERT_EQ(s.devices().size(), 1u);
    EXPECT_TRUE(s.devices()[0].revoked);
    EXPECT_EQ(s.devices()[0].last_seen, 600);
}

TEST_P(StorageTest, SessionsExpireAndFailuresCountInTheirWindow) {
    Storage s = storage();
    ASSERT_TRUE(s.add_caregiver("kim", "hash", false));
    const Caregiver kim = s.caregiver_account("kim")->first;
    s.add_session(token_hash("session"), kim.id, 1'000);
    EXPECT_EQ(s.session_caregiver(token_hash("session"), 999)->login, "kim");
    EXPECT_FALSE(s.session_caregiver(token_hash("session"), 1'000).has_value());
    EXPECT_FALSE(s.session_caregiver(token_hash("other"), 10).has_value());

    for (const std::int64_t at : {100, 200, 300}) {
        s.add_failure("key", at);
    }
    EXPECT_EQ(s.failures_since("key", 150), 2);
    EXPECT_EQ(s.failures_since("other", 0), 0);
    s.purge(1'000, 250);
    EXPECT_EQ(s.failures_since("key", 0), 1);
    s.clear_failures("key");
    EXPECT_EQ(s.failures_since("key", 0), 0);
}

TEST_P(StorageTest, TwoWritersAtOnceKeepEveryRecordOnce) {
    const std::int64_t player = storage().add_player("김영희").value();
    constexpr int WRITERS = 2;
    constexpr int BATCHES = 30;
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; ++w) {
        writers.emplace_back([&] {
            auto connection = connect(url_);
            Storage s(*connection);
            // Both send the same records, as a tablet retrying through two servers would.
            for (int b = 0; b < BATCHES; ++b) {
                s.store_records({session_record(hex_id(2 * b), player, "2026-12-16T10:00:00"),
                                 session_record(hex_id(2 * b + 1), player, "2026-12-16T10:00:01")},
                                1);
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    const Result count = db_->run("SELECT COUNT(*), COUNT(DISTINCT id) FROM records");
    EXPECT_EQ(count.rows[0][0].value_or(""), std::to_string(2 * BATCHES));
    EXPECT_EQ(count.rows[0][1].value_or(""), std::to_string(2 * BATCHES));
}

// Every thread on its own connection, as staff at two screens or the command line beside
// the server would be; all released at once so their checks and writes overlap.
template <typename Write>
std::vector<Storage::NamedPlayer> at_once(const std::string& url, int threads, Write write) {
    std::vector<Storage::NamedPlayer> outcomes(static_cast<std::size_t>(threads));
    std::vector<std::string> errors(static_cast<std::size_t>(threads));
    std::atomic<int> ready{0};
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            try {
                auto connection = connect(url);
                Storage s(*connection);
                ready.fetch_add(1);
                while (ready.load() < threads) {
                    std::this_thread::yield();
                }
                outcomes[static_cast<std::size_t>(t)] = write(s, t);
            } catch (const DatabaseError& error) {
                errors[static_cast<std::size_t>(t)] = error.what();
            }
        });
    }
    for (std::thread& thread : running) {
        thread.join();
    }
    for (const std::string& error : errors) {
        EXPECT_EQ(error, "");
    }
    return outcomes;
}

// Exactly one outcome is the player written; every other names that one as the same name.
void one_written_rest_refused(const std::vector<Storage::NamedPlayer>& outcomes) {
    std::optional<std::int64_t> written;
    for (const Storage::NamedPlayer& outcome : outcomes) {
        if (outcome.id) {
            EXPECT_FALSE(written) << "two players written under one name";
            written = outcome.id;
        }
    }
    ASSERT_TRUE(written);
    for (const Storage::NamedPlayer& outcome : outcomes) {
        if (!outcome.id) {
            EXPECT_EQ(outcome.same_name, written);
        }
    }
}

TEST_P(StorageTest, ManyAddingOneNameAtOnceMakeOneResident) {
    constexpr int THREADS = 12;
    // The same name as it reaches the server from different screens: other case, with a
    // note; the key reads all of them as one.
    one_written_rest_refused(at_once(url_, THREADS, [](Storage& s, int t) {
        return s.add_named_player(t % 2 == 0 ? "Kim 영희" : "KIM 영희", {}, "3반");
    }));
    EXPECT_EQ(db_->run("SELECT COUNT(*) FROM players").rows[0][0].value_or(""), "1");
    // A different note is a different resident.
    EXPECT_TRUE(storage().add_named_player("Kim 영희", {}, "1950년생").id);
}

TEST_P(StorageTest, ManyRenamingToOneNameAtOnceLeaveOneWithIt) {
    constexpr int THREADS = 12;
    std::vector<std::int64_t> players;
    for (int t = 0; t < THREADS; ++t) {
        players.push_back(storage().add_player("어르신 " + std::to_string(t)).value());
    }
    one_written_rest_refused(at_once(url_, THREADS, [&](Storage& s, int t) {
        return s.change_named_player(players[static_cast<std::size_t>(t)], "박철수", std::nullopt,
                                     std::nullopt, std::nullopt);
    }));
    EXPECT_EQ(db_->run("SELECT COUNT(*) FROM players WHERE name = $1", {std::string("박철수")})
                  .rows[0][0]
                  .value_or(""),
              "1");
}

TEST_P(StorageTest, DuplicatesAlreadyStoredStayAndStillRefuseAThird) {
    // A database written before the check was one with its write may hold two alike.
    const std::int64_t first = storage().add_player("이순자").value();
    const std::int64_t second = storage().add_player("이순자").value();
    EXPECT_EQ(storage().add_named_player("이순자").same_name, first);
    // Either may still change what is not its name, or take a name of its own.
    EXPECT_EQ(
        storage().change_named_player(second, std::nullopt, true, std::nullopt, std::nullopt).id,
        second);
    EXPECT_EQ(storage()
                  .change_named_player(second, std::nullopt, std::nullopt, std::nullopt,
                                       std::string("2반"))
                  .id,
              second);
    EXPECT_FALSE(
        storage().change_named_player(999999, "누구", std::nullopt, std::nullopt, std::nullopt).id);
}

TEST_P(StorageTest, MedicineListsArePerPlayer) {
    Storage s = storage();
    const std::int64_t a = s.add_player("가").value();
    const std::int64_t b = s.add_player("나").value();
    EXPECT_EQ(s.medicines_json(a), "[]");
    s.set_medicines_json(a, R"([{"name":"혈압약","time":"아침","rule":"식후"}])");
    EXPECT_EQ(s.medicines_json(a), R"([{"name":"혈압약","time":"아침","rule":"식후"}])");
    EXPECT_EQ(s.medicines_json(b), "[]");
}

INSTANTIATE_TEST_SUITE_P(Databases, StorageTest,
                         ::testing::Values(Backend::sqlite, Backend::postgres),
                         testing::backend_name);

}  // namespace
}  // namespace byeorisom::server
