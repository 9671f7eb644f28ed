// Accounts, sessions, sign-in limits and access records in storage, on both databases:
// every change to an account ends its sessions, sessions idle out and end at their latest,
// only a login and address pair is locked while the login and the address only wait,
// access records filter and age out, and a deleted player leaves nothing but that record.
#include <gtest/gtest.h>

#include "access_log.hpp"
#include "backends.hpp"
#include "record_lines.hpp"
#include "secrets.hpp"
#include "sign_in_limits.hpp"
#include "storage.hpp"

namespace byeorisom::server {
namespace {

using testing::Backend;

class AccountsStorage : public testing::MigratedDatabaseTest {
  protected:
    Caregiver add(const std::string& login, bool admin = false) {
        Storage s = storage();
        EXPECT_TRUE(s.add_caregiver(login, "hash", admin));
        return s.caregiver_account(login)->first;
    }
};

TEST_P(AccountsStorage, EveryChangeToAnAccountEndsItsSessions) {
    Storage s = storage();
    const Caregiver kim = add("kim");
    const Caregiver boss = add("boss", true);
    const auto open = [&](const std::string& id) {
        return s.session(token_hash(id), 100, 0).has_value();
    };
    s.add_session(token_hash("a"), kim.id, 10'000, 90);
    s.add_session(token_hash("b"), kim.id, 10'000, 90);
    s.add_session(token_hash("boss"), boss.id, 10'000, 90);

    s.end_sessions(kim.id, token_hash("a"));
    EXPECT_TRUE(open("a")) << "the one kept";
    EXPECT_FALSE(open("b"));

    ASSERT_TRUE(s.set_password(kim.id, "new-hash", true));
    EXPECT_FALSE(open("a"));
    EXPECT_EQ(s.caregiver_account("kim")->second, "new-hash");
    EXPECT_TRUE(s.account(kim.id)->must_change_password);
    s.add_session(token_hash("c"), kim.id, 10'000, 90);
    EXPECT_TRUE(s.session(token_hash("c"), 100, 0)->must_change_password);

    ASSERT_TRUE(s.set_disabled(kim.id, true));
    EXPECT_FALSE(open("c"));
    s.add_session(token_hash("d"), kim.id, 10'000, 90);
    EXPECT_FALSE(open("d")) << "a disabled caregiver's session is refused however it was made";
    EXPECT_TRUE(s.account_named("kim")->disabled);
    ASSERT_TRUE(s.set_disabled(kim.id, false));
    EXPECT_FALSE(s.account_named("kim")->disabled);
    EXPECT_TRUE(open("boss")) << "another caregiver's session is untouched";

    EXPECT_FALSE(s.set_password(9999, "x", false));
    EXPECT_FALSE(s.set_disabled(9999, true));
    EXPECT_EQ(s.enabled_admins(), 1);
    s.note_sign_in(boss.id, 1234);
    EXPECT_EQ(s.account(boss.id)->last_sign_in, 1234);
    EXPECT_FALSE(s.account(kim.id)->last_sign_in.has_value());
    ASSERT_EQ(s.accounts().size(), 2u);
    EXPECT_EQ(s.accounts()[0].caregiver.login, "boss");
}

TEST_P(AccountsStorage, SessionsIdleOutSlideWithUseAndEndAtTheirLatest) {
    Storage s = storage();
    const Caregiver kim = add("kim");
    constexpr std::int64_t IDLE = 1800;
    s.add_session(token_hash("s"), kim.id, 100'000, 1'000);
    const auto at = [&](std::int64_t now) {
        return s.session(token_hash("s"), now, now - IDLE).has_value();
    };
    EXPECT_TRUE(at(1'000 + IDLE - 1));
    // Used just now: the idle clock started again.
    EXPECT_TRUE(at(1'000 + 2 * IDLE - 10));
    EXPECT_FALSE(at(1'000 + 3 * IDLE)) << "unused for the idle time";
    s.add_session(token_hash("t"), kim.id, 5'000, 4'000);
    EXPECT_TRUE(s.session(token_hash("t"), 4'999, 4'999 - IDLE).has_value());
    EXPECT_FALSE(s.session(token_hash("t"), 5'000, 5'000 - IDLE).has_value())
        << "however recently used, a session ends at its latest";
    EXPECT_EQ(s.session(token_hash("t"), 4'999, 0)->expires_at, 5'000);
}

TEST_P(AccountsStorage, OnlyALoginFromOneAddressIsLockedAndTheRestWait) {
    Storage s = storage();
    const Caregiver kim = add("kim");
    const SignInLimits limits;
    const SignInKeys here = sign_in_keys("kim", "10.0.0.1");
    const SignInKeys there = sign_in_keys("kim", "10.0.0.2");
    const SignInKeys other_login = sign_in_keys("lee", "10.0.0.1");
    std::int64_t now = 1'000;
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(sign_in_verdict(s, here, now, limits).locked) << i;
        count_failure(s, here, now, kim.id, "10.0.0.1");
    }
    EXPECT_TRUE(sign_in_verdict(s, here, now + 60, limits).locked);
    EXPECT_FALSE(sign_in_verdict(s, there, now + 60, limits).locked);
    EXPECT_EQ(sign_in_verdict(s, there, now + 60, limits).wait_seconds, 0)
        << "five failures of a login do not slow its owner elsewhere";
    // The address waits: one second after its fifth failure.
    EXPECT_EQ(sign_in_verdict(s, other_login, now, limits).wait_seconds, 1);
    EXPECT_EQ(sign_in_verdict(s, other_login, now + 1, limits).wait_seconds, 0);

    const std::vector<SignInLock> locks = s.sign_in_locks(now - limits.window_seconds, 5);
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].caregiver.login, "kim");
    EXPECT_EQ(locks[0].address, "10.0.0.1");
    EXPECT_EQ(locks[0].failures, 5);

    // Waits grow and stop at a few tries a minute.
    EXPECT_EQ(wait_after(4, 5, limits), 0);
    EXPECT_EQ(wait_after(5, 5, limits), 1);
    EXPECT_EQ(wait_after(7, 5, limits), 4);
    EXPECT_EQ(wait_after(60, 5, limits), limits.longest_wait_seconds);

    // The lock ends when the window passes, or when an admin releases it.
    EXPECT_FALSE(sign_in_verdict(s, here, now + limits.window_seconds, limits).locked);
    release_sign_in(s, kim);
    EXPECT_FALSE(sign_in_verdict(s, here, now + 60, limits).locked);
    EXPECT_TRUE(s.sign_in_locks(0, 1).empty());
    // An unknown login's failures are counted but never listed.
    count_failure(s, sign_in_keys("nobody", "10.0.0.3"), now, std::nullopt, "10.0.0.3");
    EXPECT_TRUE(s.sign_in_locks(0, 1).empty());
}

TEST_P(AccountsStorage, AccessRecordsFilterAndAreRemovedOnlyOnceOldEnough) {
    Storage s = storage();
    const auto add_access = [&](std::int64_t at, const std::string& who,
                                std::optional<std::int64_t> player, std::string_view what) {
        s.add_access({0, at, who, "10.0.0.1", player, std::string(what), ""});
    };
    add_access(100, "kim", 1, action::VIEW);
    add_access(200, "kim", 2, action::DOWNLOAD);
    add_access(300, "lee", 1, action::VIEW);
    add_access(400, "", std::nullopt, action::SIGN_IN_FAILURE);

    const auto times = [&](const AccessFilter& filter) {
        std::vector<std::int64_t> list;
        for (const AccessRecord& record : s.access_records(filter)) {
            list.push_back(record.at);
        }
        return list;
    };
    AccessFilter by_kim;
    by_kim.caregiver = "kim";
    AccessFilter about_one;
    about_one.player = 1;
    AccessFilter dates;
    dates.from = 200;
    dates.until = 400;
    AccessFilter newest;
    newest.limit = 1;
    EXPECT_EQ(times({}), (std::vector<std::int64_t>{400, 300, 200, 100})) << "newest first";
    EXPECT_EQ(times(by_kim), (std::vector<std::int64_t>{200, 100}));
    EXPECT_EQ(times(about_one), (std::vector<std::int64_t>{300, 100}));
    EXPECT_EQ(times(dates), (std::vector<std::int64_t>{300, 200}));
    EXPECT_EQ(times(newest), (std::vector<std::int64_t>{400}));

    EXPECT_EQ(s.prune_access_records(200), 1);
    EXPECT_EQ(times({}), (std::vector<std::int64_t>{400, 300, 200}));
}

TEST_P(AccountsStorage, ADeletedPlayerLeavesNothingButTheRecordOfTheDeletion) {
    Storage s = storage();
    add("kim");
    const std::int64_t gone = s.add_player("김영희", {"kim"}).value();
    const std::int64_t kept = s.add_player("박민수", {"kim"}).value();
    const auto line = [](const std::string& started) {
        return "vantel_55_medication_prospective,completed," + started + "," + started +
               ",0,ko,1,5,0,0,0,5\r\n";
    };
    s.store_records({{std::string(32, 'a') + "-s", gone, RecordFile::sessions,
                      "2026-12-16T10:00:00", line("2026-12-16T10:00:00")},
                     {std::string(32, 'b') + "-s", kept, RecordFile::sessions,
                      "2026-12-16T11:00:00", line("2026-12-16T11:00:00")}},
                    1);
    s.set_medicines_json(gone, R"([{"name":"혈압약","time":"아침","rule":"식후"}])");
    s.add_access({0, 100, "kim", "10.0.0.1", gone, std::string(action::VIEW), ""});
    // Her family's phone, labelled with her name as the dashboard suggests.
    s.add_pair_code("code-hash", 1000, 10, {gone, "김영희 님 댁 휴대폰"});
    ASSERT_TRUE(s.pair_device("code-hash", "token-hash", 20).has_value());

    ASSERT_TRUE(s.delete_player(gone));
    s.add_access({0, 200, "admin", "10.0.0.1", gone, std::string(action::DELETE_PLAYER), ""});
    EXPECT_FALSE(s.delete_player(gone)) << "no such player any more";
    EXPECT_FALSE(s.player(gone).has_value());
    EXPECT_EQ(s.record_count(), 1);
    EXPECT_TRUE(db_->run("SELECT 1 FROM records WHERE player_id = $1", {gone}).rows.empty());
    EXPECT_TRUE(
        db_->run("SELECT 1 FROM player_caregivers WHERE player_id = $1", {gone}).rows.empty());
    const Result phone = db_->run("SELECT player_id, label, revoked FROM devices");
    ASSERT_EQ(phone.rows.size(), 1u);
    EXPECT_FALSE(phone.rows[0][0].has_value()) << "the phone names nobody";
    EXPECT_EQ(phone.rows[0][1].value_or("?"), "") << "nor her name in its label";
    EXPECT_EQ(phone.rows[0][2].value_or(""), "1");
    AccessFilter about_them;
    about_them.player = gone;
    EXPECT_EQ(s.access_records(about_them).size(), 2u);
    EXPECT_EQ(s.record_file(kept, RecordFile::sessions),
              file_header(RecordFile::sessions) + line("2026-12-16T11:00:00"));
}

INSTANTIATE_TEST_SUITE_P(Databases, AccountsStorage,
                         ::testing::Values(Backend::sqlite, Backend::postgres),
                         testing::backend_name);

}  // namespace
}  // namespace byeorisom::server
