// The records server's SQL: the versioned migrations and every operation of Storage. One
// text per statement for both databases (numbered parameters; the id column type is the
// only word that differs); names are sorted here, not by either database's collation.
#include "storage.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

#include "local_time.hpp"
#include "player_names.hpp"
#include "secrets.hpp"

namespace byeorisom::server {

namespace {

// Each version's statements; `{id}` is the connection's own increasing id column. Never
// edit a version once released: add the next one.
const std::vector<std::vector<std::string_view>>& migrations() {
    // The position in this list is the version number, counted from 1: the first inner list is
    // version 1 and the fifth is version 5. Inserting or reordering lists would give the versions
    // already noted in a database a different meaning. The vector is built once, on the first
    // call.
    static const std::vector<std::vector<std::string_view>> versions = {
        {
            "CREATE TABLE caregivers (id {id}, login TEXT NOT NULL UNIQUE, "
            "password_hash TEXT NOT NULL, admin INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE players (id {id}, name TEXT NOT NULL, "
            "archived INTEGER NOT NULL DEFAULT 0, medicines TEXT NOT NULL DEFAULT '[]')",
            "CREATE TABLE player_caregivers ("
            "player_id BIGINT NOT NULL REFERENCES players (id), "
            "caregiver_id BIGINT NOT NULL REFERENCES caregivers (id), "
            "PRIMARY KEY (player_id, caregiver_id))",
            "CREATE TABLE pair_codes (code_hash TEXT PRIMARY KEY, expires_at BIGINT NOT NULL)",
            "CREATE TABLE devices (id {id}, token_hash TEXT NOT NULL UNIQUE, "
            "paired_at BIGINT NOT NULL, last_seen BIGINT, revoked INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE sessions (id_hash TEXT PRIMARY KEY, "
            "caregiver_id BIGINT NOT NULL REFERENCES caregivers (id), "
            "expires_at BIGINT NOT NULL)",
            "CREATE TABLE sign_in_failures (key_hash TEXT NOT NULL, at BIGINT NOT NULL)",
            "CREATE INDEX sign_in_failures_by_key ON sign_in_failures (key_hash, at)",
            "CREATE TABLE records (seq {id}, id TEXT NOT NULL UNIQUE, "
            "player_id BIGINT NOT NULL REFERENCES players (id), file INTEGER NOT NULL, "
            "started_at TEXT NOT NULL, text TEXT NOT NULL, device_id BIGINT)",
            "CREATE INDEX records_in_play_order ON records (player_id, file, started_at, seq)",
        },
        {
            // 천천히 보기: the answer's toast waits for 다음 on this player's tablet.
            "ALTER TABLE players ADD COLUMN slow_feedback INTEGER NOT NULL DEFAULT 0",
        },
        {
            // A resident's note tells two of one name apart; a device paired for one
            // resident (a home device) names them, and every device has a label; a record
            // keeps whether it is a recovered copy, and the level an answer finished.
            "ALTER TABLE players ADD COLUMN note TEXT NOT NULL DEFAULT ''",
            "ALTER TABLE pair_codes ADD COLUMN player_id BIGINT",
            "ALTER TABLE pair_codes ADD COLUMN label TEXT NOT NULL DEFAULT ''",
            "ALTER TABLE devices ADD COLUMN player_id BIGINT REFERENCES players (id)",
            "ALTER TABLE devices ADD COLUMN label TEXT NOT NULL DEFAULT ''",
            "ALTER TABLE records ADD COLUMN recovered INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE records ADD COLUMN copy_at BIGINT NOT NULL DEFAULT 0",
            "ALTER TABLE records ADD COLUMN copy_seq BIGINT NOT NULL DEFAULT 0",
            "ALTER TABLE records ADD COLUMN finished_level INTEGER NOT NULL DEFAULT 0",
        },
        {
            // Accounts that can be managed, sessions that idle out, locks per login and
            // address, and the access records.
            "ALTER TABLE caregivers ADD COLUMN disabled INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE caregivers ADD COLUMN must_change_password INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE caregivers ADD COLUMN last_sign_in BIGINT",
            "ALTER TABLE sessions ADD COLUMN last_used BIGINT NOT NULL DEFAULT 0",
            "CREATE INDEX sessions_by_caregiver ON sessions (caregiver_id)",
            "ALTER TABLE sign_in_failures ADD COLUMN caregiver_id BIGINT",
            "ALTER TABLE sign_in_failures ADD COLUMN address TEXT",
            "CREATE TABLE access_records (seq {id}, at BIGINT NOT NULL, "
            "caregiver TEXT NOT NULL, address TEXT NOT NULL, player_id BIGINT, "
            "action TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '')",
            "CREATE INDEX access_records_by_time ON access_records (at)",
            "CREATE INDEX access_records_by_player ON access_records (player_id, at)",
        },
        {
            // Each resident's highest finished level is read at every 누구세요?.
            "CREATE INDEX records_finished_levels ON records (player_id, file, finished_level)",
        },
    };
    return versions;
}

// The answers kept before records noted the level they finished: read from their lines.
constexpr int FINISHED_LEVEL_VERSION = 3;

// Runs once, inside the migration that adds the column. It reads each stored answer's text through
// check_record_line again and copies the level found there into the new column. Rows whose level
// is 0 are left alone, since the column's default already says 0.
void note_finished_levels(Connection& connection) {
    const Result answers = connection.run("SELECT seq, text FROM records WHERE file = $1",
                                          {std::int64_t{static_cast<int>(RecordFile::answers)}});
    for (const Row& row : answers.rows) {
        const LineCheck check = check_record_line(RecordFile::answers, row[1].value_or(""));
        if (check.finished_level > 0) {
            connection.run("UPDATE records SET finished_level = $2 WHERE seq = $1",
                           {std::stoll(row[0].value_or("0")), std::int64_t{check.finished_level}});
        }
    }
}

// A tablet's last sighting is written at most once a minute, not on every request.
constexpr std::int64_t LAST_SEEN_STEP_SECONDS = 60;
// A session's last use likewise, at most every few seconds.
constexpr std::int64_t SESSION_USE_STEP_SECONDS = 5;

// Results arrive as optional text. NULL reads as 0 here, so a caller that must tell NULL from a
// real 0 has to test the optional first, as account_of does for last_sign_in. Text that is not a
// number makes std::stoll throw.
std::int64_t number(const std::optional<std::string>& text) {
    return text ? std::stoll(*text) : 0;
}

// NULL and an empty string look the same after this, which suits columns where the difference does
// not matter.
std::string text(const std::optional<std::string>& value) {
    return value.value_or("");
}

// Holds the connection's schema lock for as long as the object lives, so migrate gives it up on
// every way out, a thrown error included.
class SchemaLock {
  public:
    explicit SchemaLock(Connection& connection) : connection_(connection) {
        connection_.lock_schema();
    }
    // Destructors are noexcept by default, so a DatabaseError leaving this one would end the
    // process. It is caught here for that reason, and also because it could otherwise hide the
    // error that is already unwinding migrate.
    ~SchemaLock() {
        try {
            connection_.unlock_schema();
        } catch (const DatabaseError&) {
            // The lock ends with the connection.
        }
    }
    // A copy would unlock a second time, while the first holder still counts on the lock.
    SchemaLock(const SchemaLock&) = delete;
    SchemaLock& operator=(const SchemaLock&) = delete;

  private:
    Connection& connection_;
};

}  // namespace

// Adding a list to migrations() is enough to raise this number; there is no separate constant to
// keep in step.
int schema_version() {
    return static_cast<int>(migrations().size());
}

// Brings a database from whatever version it has to schema_version(), one transaction per version.
// Calling it on a current database applies nothing. The lock comes first, so that two servers
// starting together do not both find the same version missing.
void migrate(Connection& connection) {
    const SchemaLock lock(connection);
    // Must exist before the next query can ask for its newest version, on a brand new database
    // too.
    connection.run(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
        "applied_at BIGINT NOT NULL)");
    const Result newest = connection.run("SELECT MAX(version) FROM schema_migrations");
    // MAX over an empty table still gives one row, holding NULL, so the value is tested as well as
    // the row. A new database passes. A database at version 6 met by a program with five lists is
    // refused here, before any migration statement runs.
    if (!newest.rows.empty() && newest.rows[0][0] && number(newest.rows[0][0]) > schema_version()) {
        throw DatabaseError("데이터베이스가 이 프로그램보다 새 버전의 것입니다");
    }
    // Each version has its own transaction, so a failure in version 4 leaves versions 1 to 3
    // applied and noted, and the next start goes on from 4.
    for (int version = 1; version <= schema_version(); ++version) {
        Transaction transaction(connection);
        // Asks for this very version, not just whether it is below the newest, so a gap in the
        // noted versions would be filled. Nothing has been written when the loop moves on without
        // a commit.
        if (!connection.run("SELECT 1 FROM schema_migrations WHERE version = $1", {version})
                 .rows.empty()) {
            continue;
        }
        // Versions count from 1 and the vector from 0, hence the minus one. The order inside a
        // list matters: tables come before the indexes and references that name them.
        for (const std::string_view statement :
             migrations()[static_cast<std::size_t>(version - 1)]) {
            std::string sql(statement);
            // The search starts again from the front after each replacement, so the text from
            // id_column() must not itself contain the marker, or this loop would never end. The 4
            // below is the marker's length.
            for (std::size_t at = sql.find("{id}"); at != std::string::npos;
                 at = sql.find("{id}")) {
                sql.replace(at, 4, connection.id_column());
            }
            connection.run(sql);
        }
        // Has to come after this version's statements, because one of them adds the finished_level
        // column that is filled here, and before the commit, so that the column never appears as
        // finished without its values.
        if (version == FINISHED_LEVEL_VERSION) {
            note_finished_levels(connection);
        }
        // Written in the same transaction as the statements it vouches for: a version is either
        // applied and noted, or neither.
        connection.run("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)",
                       {version, now_seconds()});
        transaction.commit();
    }
}

// ---- caregivers ----

bool Storage::add_caregiver(const std::string& login, const std::string& password_hash,
                            bool admin) {
    // A login that is already taken is not an error: the conflict clause inserts nothing, the
    // changed count is 0 and the caller gets false. The existing account keeps its password and
    // its admin flag.
    return db_.run(
                  "INSERT INTO caregivers (login, password_hash, admin) VALUES ($1, $2, $3) "
                  "ON CONFLICT (login) DO NOTHING",
                  {login, password_hash, std::int64_t{admin ? 1 : 0}})
               .changed == 1;
}

// Gives the stored password hash beside the caregiver, for the caller to compare. The disabled
// flag is neither selected nor tested, so a caller that cares has to read it through account() or
// account_named().
std::optional<std::pair<Caregiver, std::string>> Storage::caregiver_account(
    const std::string& login) {
    const Result result =
        db_.run("SELECT id, login, admin, password_hash FROM caregivers WHERE login = $1", {login});
    if (result.rows.empty()) {
        return std::nullopt;
    }
    const Row& row = result.rows[0];
    return std::pair{Caregiver{number(row[0]), text(row[1]), number(row[2]) != 0}, text(row[3])};
}

namespace {

// account_of reads these columns by position, so the two must change together. The text stops
// before any WHERE, and the callers append theirs with a leading space.
constexpr std::string_view ACCOUNT_COLUMNS =
    "SELECT id, login, admin, disabled, must_change_password, last_sign_in FROM caregivers";

Account account_of(const Row& row) {
    Account account{{number(row[0]), text(row[1]), number(row[2]) != 0},
                    number(row[3]) != 0,
                    number(row[4]) != 0,
                    std::nullopt};
    // Goes round number(), which would turn "has not signed in yet" into the time 0.
    if (row[5]) {
        account.last_sign_in = number(row[5]);
    }
    return account;
}

}  // namespace

// Lists disabled accounts too. The sort compares the logins' bytes, which gives the same order on
// both databases.
std::vector<Account> Storage::accounts() {
    std::vector<Account> list;
    for (const Row& row : db_.run(ACCOUNT_COLUMNS).rows) {
        list.push_back(account_of(row));
    }
    std::sort(list.begin(), list.end(), [](const Account& a, const Account& b) {
        return a.caregiver.login < b.caregiver.login;
    });
    return list;
}

std::optional<Account> Storage::account(std::int64_t id) {
    const Result found = db_.run(std::string(ACCOUNT_COLUMNS) + " WHERE id = $1", {id});
    return found.rows.empty() ? std::nullopt : std::optional(account_of(found.rows[0]));
}

// The login has to match exactly as stored; no folding of case or spaces is done here.
std::optional<Account> Storage::account_named(const std::string& login) {
    const Result found = db_.run(std::string(ACCOUNT_COLUMNS) + " WHERE login = $1", {login});
    return found.rows.empty() ? std::nullopt : std::optional(account_of(found.rows[0]));
}

// Returns false for an unknown id and leaves without committing. On success the caregiver is
// signed out everywhere, including in the session that asked for the change, so a caller who wants
// that person to stay signed in must add a new session afterwards.
bool Storage::set_password(std::int64_t caregiver, const std::string& password_hash,
                           bool must_change) {
    Transaction transaction(db_);
    if (db_.run("UPDATE caregivers SET password_hash = $2, must_change_password = $3 WHERE id = $1",
                {caregiver, password_hash, std::int64_t{must_change ? 1 : 0}})
            .changed != 1) {
        return false;
    }
    // Shares the transaction with the new hash, so there is no moment when the new password is in
    // force and a session opened with the old one still works.
    db_.run("DELETE FROM sessions WHERE caregiver_id = $1", {caregiver});
    transaction.commit();
    return true;
}

// The sessions go in both directions, on enabling as well as on disabling. An account that is
// enabled again therefore starts with a fresh sign-in and cannot pick up an old session.
bool Storage::set_disabled(std::int64_t caregiver, bool disabled) {
    Transaction transaction(db_);
    if (db_.run("UPDATE caregivers SET disabled = $2 WHERE id = $1",
                {caregiver, std::int64_t{disabled ? 1 : 0}})
            .changed != 1) {
        return false;
    }
    db_.run("DELETE FROM sessions WHERE caregiver_id = $1", {caregiver});
    transaction.commit();
    return true;
}

void Storage::note_sign_in(std::int64_t caregiver, std::int64_t now) {
    db_.run("UPDATE caregivers SET last_sign_in = $2 WHERE id = $1", {caregiver, now});
}

// Signs the caregiver out of everything except the session whose hash is given. If that hash
// belongs to no session of theirs, all of them end.
void Storage::end_sessions(std::int64_t caregiver, const std::string& keep_hash) {
    db_.run("DELETE FROM sessions WHERE caregiver_id = $1 AND id_hash <> $2",
            {caregiver, keep_hash});
}

// Counts the accounts that are both admin and not disabled. COUNT gives one row even when nothing
// matches, so at(0) holds and the result is then 0.
std::int64_t Storage::enabled_admins() {
    return number(
        db_.run("SELECT COUNT(*) FROM caregivers WHERE admin = 1 AND disabled = 0").rows.at(0)[0]);
}

// The shorter form of accounts(): the same rows in the same order, without the account state, so a
// disabled caregiver cannot be told apart here.
std::vector<Caregiver> Storage::caregivers() {
    std::vector<Caregiver> list;
    for (const Row& row : db_.run("SELECT id, login, admin FROM caregivers").rows) {
        list.push_back({number(row[0]), text(row[1]), number(row[2]) != 0});
    }
    std::sort(list.begin(), list.end(),
              [](const Caregiver& a, const Caregiver& b) { return a.login < b.login; });
    return list;
}

// ---- players ----

std::optional<std::int64_t> Storage::add_player(const std::string& name,
                                                const std::vector<std::string>& caregivers,
                                                const std::string& note) {
    // add_named_player calls this with a transaction of its own already open on the same
    // connection, so Transaction has to allow nesting.
    Transaction transaction(db_);
    // RETURNING hands back the new id from the INSERT itself, so no second query has to guess
    // which row was just made.
    const std::int64_t id = number(
        db_.run("INSERT INTO players (name, note) VALUES ($1, $2) RETURNING id", {name, note})
            .rows.at(0)[0]);
    // _assign gives back a login it does not know. The player row is already inserted by then, and
    // leaving before the commit is what keeps a player without the wanted caregivers from staying
    // behind.
    if (_assign(id, caregivers)) {
        return std::nullopt;
    }
    transaction.commit();
    return id;
}

// The result has three forms: an id alone when the player was made, the other player's id alone
// when name and note are taken, and both empty when one of the caregiver logins is unknown.
Storage::NamedPlayer Storage::add_named_player(const std::string& name,
                                               const std::vector<std::string>& caregivers,
                                               const std::string& note) {
    Transaction transaction(db_);
    // Taken before the look for the same name. Otherwise two requests could both find the name
    // free and then both insert it. It has to stay in force until the commit below.
    db_.exclude_writers("players");
    if (const auto other = same_name(name, note)) {
        return {std::nullopt, other};
    }
    const std::optional<std::int64_t> id = add_player(name, caregivers, note);
    if (!id) {
        return {};
    }
    transaction.commit();
    return {id, std::nullopt};
}

// Answers in the same three forms as add_named_player, with both parts empty here meaning that the
// player does not exist.
Storage::NamedPlayer Storage::change_named_player(std::int64_t id,
                                                  const std::optional<std::string>& name,
                                                  std::optional<bool> archived,
                                                  std::optional<bool> slow_feedback,
                                                  const std::optional<std::string>& note) {
    Transaction transaction(db_);
    db_.exclude_writers("players");
    // Read only after other writers are shut out, because the name or note taken from it below
    // completes the pair that is checked. An earlier read could check against a value that has
    // since changed.
    const std::optional<Player> before = player(id);
    if (!before) {
        return {};
    }
    // Skipped when neither part changes, so archiving a player or switching slow_feedback is not
    // stopped by a namesake that is already there.
    if (name || note) {
        // The pair is checked as it will stand after the change. If a player is named A with note
        // 1 and only the note changes to 2, the search is for A with 2. Passing the player's own
        // id keeps them from clashing with themselves.
        if (const auto other =
                same_name(name.value_or(before->name), note.value_or(before->note), id)) {
            return {std::nullopt, other};
        }
    }
    if (!update_player(id, name, archived, slow_feedback, note)) {
        return {};
    }
    transaction.commit();
    return {id, std::nullopt};
}

// Returns the lowest id whose name and note both match, or nothing. Two players may share a name
// as long as their notes differ.
std::optional<std::int64_t> Storage::same_name(const std::string& name, const std::string& note,
                                               std::optional<std::int64_t> except) {
    // The comparison uses name_key's form of the texts, not the stored spelling, which is why it
    // is done here over all the rows and not in a WHERE clause.
    const std::string name_wanted = name_key(name);
    const std::string note_wanted = name_key(note);
    // Every player, archived too: the dashboard lists them all side by side.
    for (const Row& row : db_.run("SELECT id, name, note FROM players ORDER BY id").rows) {
        const std::int64_t id = number(row[0]);
        // An empty `except` compares unequal to any id, so without one no player is left out.
        if (id != except && name_key(text(row[1])) == name_wanted &&
            name_key(text(row[2])) == note_wanted) {
            return id;
        }
    }
    return std::nullopt;
}

std::optional<Player> Storage::player(std::int64_t id) {
    const Result result =
        db_.run("SELECT id, name, archived, slow_feedback, note FROM players WHERE id = $1", {id});
    if (result.rows.empty()) {
        return std::nullopt;
    }
    const Row& row = result.rows[0];
    return Player{number(row[0]), text(row[1]), number(row[2]) != 0, number(row[3]) != 0,
                  text(row[4])};
}

// An empty optional leaves its column as it is, while a given value is written even if it equals
// the old one. Names are not compared here; change_named_player does that before it calls this.
bool Storage::update_player(std::int64_t id, const std::optional<std::string>& name,
                            std::optional<bool> archived, std::optional<bool> slow_feedback,
                            const std::optional<std::string>& note) {
    Transaction transaction(db_);
    // Settles whether the player exists before any field is looked at, so a call with all four
    // fields empty still returns true for a known id and false for an unknown one.
    if (db_.run("SELECT 1 FROM players WHERE id = $1", {id}).rows.empty()) {
        return false;
    }
    if (name) {
        db_.run("UPDATE players SET name = $2 WHERE id = $1", {id, *name});
    }
    if (archived) {
        db_.run("UPDATE players SET archived = $2 WHERE id = $1",
                {id, std::int64_t{*archived ? 1 : 0}});
    }
    if (slow_feedback) {
        db_.run("UPDATE players SET slow_feedback = $2 WHERE id = $1",
                {id, std::int64_t{*slow_feedback ? 1 : 0}});
    }
    if (note) {
        db_.run("UPDATE players SET note = $2 WHERE id = $1", {id, *note});
    }
    transaction.commit();
    return true;
}

namespace {

// The id comes last so that two players with the same name and note still have one fixed order,
// whichever way the database returned them.
bool by_name(const Player& a, const Player& b) {
    return std::tie(a.name, a.note, a.id) < std::tie(b.name, b.note, b.id);
}

}  // namespace

std::vector<Player> Storage::active_players() {
    std::vector<Player> list;
    for (const Row& row :
         db_.run("SELECT id, name, slow_feedback, note FROM players WHERE archived = 0").rows) {
        // The query leaves out the archived column, as its WHERE clause has settled it, so it is
        // filled in as false and the columns after it sit one place earlier than in player().
        list.push_back({number(row[0]), text(row[1]), false, number(row[2]) != 0, text(row[3])});
    }
    std::sort(list.begin(), list.end(), by_name);
    return list;
}

// Builds the list from three queries joined in memory by player id. The first decides who is in
// the list; the other two only add to players already there. Archived players are included.
std::vector<PlayerSummary> Storage::player_summaries(const Caregiver& caregiver,
                                                     const std::string& week_start) {
    // An admin gets all players, others only those they are assigned to. Both queries give the
    // same five columns in the same order, since one loop reads either result.
    const Result players =
        caregiver.admin ? db_.run("SELECT id, name, archived, slow_feedback, note FROM players")
                        : db_.run(
                              "SELECT p.id, p.name, p.archived, p.slow_feedback, p.note "
                              "FROM players p JOIN player_caregivers pc "
                              "ON pc.player_id = p.id WHERE pc.caregiver_id = $1",
                              {caregiver.id});
    std::map<std::int64_t, PlayerSummary> summaries;
    for (const Row& row : players.rows) {
        const std::int64_t id = number(row[0]);
        summaries[id].player = {id, text(row[1]), number(row[2]) != 0, number(row[3]) != 0,
                                text(row[4])};
    }
    // Reads the assignments of all players, whoever asks. The find below drops those outside the
    // first query's result, so it must not become an operator[], which would add players the
    // caregiver may not see.
    for (const Row& row : db_.run("SELECT pc.player_id, c.login FROM player_caregivers pc "
                                  "JOIN caregivers c ON c.id = pc.caregiver_id")
                              .rows) {
        if (const auto found = summaries.find(number(row[0])); found != summaries.end()) {
            found->second.caregivers.push_back(text(row[1]));
        }
    }
    // started_at is text and is compared as text, so week_start has to be written in the same form
    // for the sum to be right; a record exactly at week_start counts. A player with no such record
    // has no row here and keeps the summary's initial values.
    for (const Row& row : db_.run("SELECT player_id, MAX(started_at), "
                                  "SUM(CASE WHEN started_at >= $1 THEN 1 ELSE 0 END) FROM records "
                                  "WHERE file = 0 GROUP BY player_id",
                                  {week_start})
                              .rows) {
        if (const auto found = summaries.find(number(row[0])); found != summaries.end()) {
            found->second.last_session = row[1];
            found->second.games_this_week = number(row[2]);
        }
    }
    std::vector<PlayerSummary> list;
    // Sorts each player's logins and then moves the summary out, so the map's values must not be
    // used after this loop. The map is in id order, hence the sort by name that follows.
    for (auto& [id, summary] : summaries) {
        std::sort(summary.caregivers.begin(), summary.caregivers.end());
        list.push_back(std::move(summary));
    }
    std::sort(list.begin(), list.end(), [](const PlayerSummary& a, const PlayerSummary& b) {
        return by_name(a.player, b.player);
    });
    return list;
}

// Answers false for a player that does not exist, for admins too: their branch checks that the row
// is there and does not simply say yes.
bool Storage::may_see(const Caregiver& caregiver, std::int64_t player) {
    if (caregiver.admin) {
        return !db_.run("SELECT 1 FROM players WHERE id = $1", {player}).rows.empty();
    }
    return !db_.run("SELECT 1 FROM player_caregivers WHERE player_id = $1 AND caregiver_id = $2",
                    {player, caregiver.id})
                .rows.empty();
}

// Replaces the whole list of caregivers; an empty list removes them all. The return value is the
// first login that is not known, in which case the old list stays, and nothing when it worked.
std::optional<std::string> Storage::set_player_caregivers(std::int64_t player,
                                                          const std::vector<std::string>& logins) {
    Transaction transaction(db_);
    if (auto unknown = _assign(player, logins)) {
        return unknown;
    }
    transaction.commit();
    return std::nullopt;
}

// Rows that refer to the player go or let go first, and the player's own row last, because the
// foreign keys of records, player_caregivers and devices point at it. Access records have no such
// key, so they stay and keep the player's id.
bool Storage::delete_player(std::int64_t id) {
    Transaction transaction(db_);
    db_.run("DELETE FROM records WHERE player_id = $1", {id});
    db_.run("DELETE FROM player_caregivers WHERE player_id = $1", {id});
    // A device paired for this resident alone is revoked and names nobody any more, its
    // label (often their name) gone too; codes made for them go.
    db_.run("UPDATE devices SET revoked = 1, player_id = NULL, label = '' WHERE player_id = $1",
            {id});
    db_.run("DELETE FROM pair_codes WHERE player_id = $1", {id});
    // Only here does an unknown id show itself. The statements before it matched nothing in that
    // case, and the function leaves without a commit.
    if (db_.run("DELETE FROM players WHERE id = $1", {id}).changed != 1) {
        return false;
    }
    transaction.commit();
    return true;
}

// Opens no transaction of its own: the delete and the inserts below belong together, so the caller
// must have one open and must commit it. An unknown login is given back for the caller to report.
std::optional<std::string> Storage::_assign(std::int64_t player,
                                            const std::vector<std::string>& logins) {
    // All logins are looked up before anything is deleted, so an unknown one returns with the old
    // assignments untouched. The set also folds repeats: a login given twice yields one id, where
    // two inserts would break the table's primary key.
    std::set<std::int64_t> ids;
    for (const std::string& login : logins) {
        const Result found = db_.run("SELECT id FROM caregivers WHERE login = $1", {login});
        if (found.rows.empty()) {
            return login;
        }
        ids.insert(number(found.rows[0][0]));
    }
    db_.run("DELETE FROM player_caregivers WHERE player_id = $1", {player});
    for (const std::int64_t id : ids) {
        db_.run("INSERT INTO player_caregivers (player_id, caregiver_id) VALUES ($1, $2)",
                {player, id});
    }
    return std::nullopt;
}

// ---- tablets ----

void Storage::add_pair_code(const std::string& code_hash, std::int64_t expires_at, std::int64_t now,
                            const PairingFor& pairing) {
    Transaction transaction(db_);
    // Clears expired codes whenever a new one is made, so the table stays small even between calls
    // to purge.
    db_.run("DELETE FROM pair_codes WHERE expires_at <= $1", {now});
    // A code for no particular resident stores NULL. pair_device and delete_player both rely on
    // the column naming either a real player or none.
    const Value player = pairing.player ? Value(*pairing.player) : Value(nullptr);
    // If the same hash is already stored, the newer call wins: its expiry, player and label
    // overwrite the old ones and no second row appears.
    db_.run(
        "INSERT INTO pair_codes (code_hash, expires_at, player_id, label) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (code_hash) DO UPDATE SET expires_at = $2, player_id = $3, label = $4",
        {code_hash, expires_at, player, pairing.label});
    transaction.commit();
}

// Trades a valid code for a device row and returns the new device's id, or nothing when the code
// is unknown, used or expired. A code with expires_at 1000 still works at 999 and no longer at
// 1000, the same edge at which purge removes it.
std::optional<std::int64_t> Storage::pair_device(const std::string& code_hash,
                                                 const std::string& token_hash, std::int64_t now) {
    Transaction transaction(db_);
    // Read before the delete, which takes the player and the label with it.
    const Result code =
        db_.run("SELECT player_id, label FROM pair_codes WHERE code_hash = $1 AND expires_at > $2",
                {code_hash, now});
    // Deleting it is what makes the code one-time, across every server process.
    if (code.rows.empty() ||
        db_.run("DELETE FROM pair_codes WHERE code_hash = $1 AND expires_at > $2", {code_hash, now})
                .changed != 1) {
        return std::nullopt;
    }
    // number() alone would turn NULL into player 0, and the devices table accepts only ids that
    // exist in players, or NULL.
    const Value player = code.rows[0][0] ? Value(number(code.rows[0][0])) : Value(nullptr);
    const std::int64_t id =
        number(db_.run("INSERT INTO devices (token_hash, paired_at, player_id, label) "
                       "VALUES ($1, $2, $3, $4) RETURNING id",
                       {token_hash, now, player, text(code.rows[0][1])})
                   .rows.at(0)[0]);
    // The spent code and the new device become final together, so a failing insert does not cost
    // the user the code.
    transaction.commit();
    return id;
}

// Goes through device_with_token, so asking for the id alone also moves the device's last
// sighting.
std::optional<std::int64_t> Storage::device_for_token(const std::string& token_hash,
                                                      std::int64_t now) {
    const std::optional<Device> device = device_with_token(token_hash, now);
    return device ? std::optional(device->id) : std::nullopt;
}

// Finds the device that holds this token unless it is revoked, and notes that it was seen. The
// Device returned carries the sighting from before this call, not `now`.
std::optional<Device> Storage::device_with_token(const std::string& token_hash, std::int64_t now) {
    const Result found = db_.run(
        "SELECT id, token_hash, paired_at, last_seen, player_id, label FROM devices "
        "WHERE token_hash = $1 AND revoked = 0",
        {token_hash});
    // The hash that came back is compared once more through same_secret, so the row counts only if
    // that agrees too and not on the database's idea of equality alone.
    if (found.rows.empty() || !same_secret(text(found.rows[0][1]), token_hash)) {
        return std::nullopt;
    }
    const Row& row = found.rows[0];
    Device device{number(row[0]), number(row[2]), std::nullopt, false, std::nullopt, text(row[5])};
    if (row[3]) {
        device.last_seen = number(row[3]);
    }
    if (row[4]) {
        device.player = number(row[4]);
    }
    // Written only when due: on SQLite even an UPDATE that changes nothing takes the file's
    // write lock, and every request of a tablet would wait for the commit running.
    if (!device.last_seen || *device.last_seen < now - LAST_SEEN_STEP_SECONDS) {
        // With now at 1000 a sighting of 940 is left alone and one of 939 is renewed. The UPDATE
        // repeats the test because another process may have written since the SELECT; in that case
        // it changes nothing.
        Transaction transaction(db_);
        db_.run(
            "UPDATE devices SET last_seen = $2 WHERE id = $1 AND "
            "(last_seen IS NULL OR last_seen < $3)",
            {device.id, now, now - LAST_SEEN_STEP_SECONDS});
        transaction.commit();
    }
    return device;
}

// Revoked devices are listed as well, which is why the flag is read here, while device_with_token
// can fill in false.
std::vector<Device> Storage::devices() {
    std::vector<Device> list;
    for (const Row& row : db_.run("SELECT id, paired_at, last_seen, revoked, player_id, label "
                                  "FROM devices ORDER BY id")
                              .rows) {
        Device device{number(row[0]),      number(row[1]), std::nullopt,
                      number(row[3]) != 0, std::nullopt,   text(row[5])};
        if (row[2]) {
            device.last_seen = number(row[2]);
        }
        if (row[4]) {
            device.player = number(row[4]);
        }
        list.push_back(device);
    }
    return list;
}

bool Storage::rename_device(std::int64_t id, const std::string& label) {
    return db_.run("UPDATE devices SET label = $2 WHERE id = $1", {id, label}).changed == 1;
}

// Only sets the flag. The row, its label and its player stay, so devices() still shows it, while
// device_with_token stops finding it from the next request on.
bool Storage::revoke_device(std::int64_t id) {
    return db_.run("UPDATE devices SET revoked = 1 WHERE id = $1", {id}).changed == 1;
}

// ---- sign-in ----

void Storage::add_session(const std::string& id_hash, std::int64_t caregiver,
                          std::int64_t expires_at, std::int64_t now) {
    // last_used starts at `now` and not at the column's default of 0, which session() would take
    // for a session idle since long ago.
    db_.run(
        "INSERT INTO sessions (id_hash, caregiver_id, expires_at, last_used) "
        "VALUES ($1, $2, $3, $4)",
        {id_hash, caregiver, expires_at, now});
}

// One query applies all the conditions: the session has not expired, was used after `idle_since`,
// and its caregiver is not disabled. The caller gets nothing in each of these cases and cannot
// tell which one it was.
std::optional<SessionInfo> Storage::session(const std::string& id_hash, std::int64_t now,
                                            std::int64_t idle_since) {
    const Result found = db_.run(
        "SELECT c.id, c.login, c.admin, s.id_hash, c.must_change_password, s.expires_at, "
        "s.last_used FROM sessions s JOIN caregivers c ON c.id = s.caregiver_id "
        "WHERE s.id_hash = $1 AND s.expires_at > $2 AND s.last_used > $3 AND c.disabled = 0",
        {id_hash, now, idle_since});
    if (found.rows.empty() || !same_secret(text(found.rows[0][3]), id_hash)) {
        return std::nullopt;
    }
    const Row& row = found.rows[0];
    // With now at 1000, a last use of 995 is left as it is and 994 is rewritten. The stored time
    // can therefore lag the real one by up to five seconds, so an idle limit has to be well above
    // that.
    if (number(row[6]) < now - SESSION_USE_STEP_SECONDS) {
        db_.run("UPDATE sessions SET last_used = $2 WHERE id_hash = $1", {id_hash, now});
    }
    return SessionInfo{
        {number(row[0]), text(row[1]), number(row[2]) != 0}, number(row[4]) != 0, number(row[5])};
}

// The smallest possible time as the idle limit switches that test off in practice; expiry and the
// disabled flag still apply. The session counts as used through this call too.
std::optional<Caregiver> Storage::session_caregiver(const std::string& id_hash, std::int64_t now) {
    const auto found = session(id_hash, now, std::numeric_limits<std::int64_t>::min());
    return found ? std::optional(found->caregiver) : std::nullopt;
}

void Storage::remove_session(const std::string& id_hash) {
    db_.run("DELETE FROM sessions WHERE id_hash = $1", {id_hash});
}

void Storage::add_failure(const std::string& key_hash, std::int64_t at,
                          std::optional<std::int64_t> caregiver, const std::string& address) {
    // The address is kept only together with a caregiver. A failure without one stores NULL for
    // both, still counts under its key in failures(), and cannot appear in sign_in_locks, whose
    // join needs the caregiver.
    db_.run(
        "INSERT INTO sign_in_failures (key_hash, at, caregiver_id, address) "
        "VALUES ($1, $2, $3, $4)",
        {key_hash, at, caregiver ? Value(*caregiver) : Value(nullptr),
         caregiver ? Value(address) : Value(nullptr)});
}

// With no failure after `since` the count is 0 and MAX is NULL, which number() also turns into 0.
// A latest time of 0 therefore means nothing while the count is 0.
FailureCount Storage::failures(const std::string& key_hash, std::int64_t since) {
    const Row row = db_.run(
                           "SELECT COUNT(*), MAX(at) FROM sign_in_failures "
                           "WHERE key_hash = $1 AND at > $2",
                           {key_hash, since})
                        .rows.at(0);
    return {number(row[0]), number(row[1])};
}

// Groups by caregiver and address, not by key_hash, so the same person failing from two addresses
// gives two entries, each judged by its own count. With a limit of 5, four failures are not listed
// and five are. A failure exactly at `since` is not counted.
std::vector<SignInLock> Storage::sign_in_locks(std::int64_t since, std::int64_t limit) {
    std::vector<SignInLock> list;
    for (const Row& row :
         db_.run("SELECT c.id, c.login, c.admin, f.address, COUNT(*), MAX(f.at) "
                 "FROM sign_in_failures f JOIN caregivers c ON c.id = f.caregiver_id "
                 "WHERE f.at > $1 GROUP BY c.id, c.login, c.admin, f.address "
                 "HAVING COUNT(*) >= $2",
                 {since, limit})
             .rows) {
        list.push_back({{number(row[0]), text(row[1]), number(row[2]) != 0},
                        text(row[3]),
                        number(row[4]),
                        number(row[5])});
    }
    std::sort(list.begin(), list.end(), [](const SignInLock& a, const SignInLock& b) {
        return a.caregiver.login != b.caregiver.login ? a.caregiver.login < b.caregiver.login
                                                      : a.address < b.address;
    });
    return list;
}

// Deletes this caregiver's failures from all addresses. Those stored without a caregiver stay, and
// so do their counts by key; clear_failures removes those.
void Storage::release_sign_in_locks(std::int64_t caregiver) {
    db_.run("DELETE FROM sign_in_failures WHERE caregiver_id = $1", {caregiver});
}

std::int64_t Storage::failures_since(const std::string& key_hash, std::int64_t since) {
    return number(db_.run("SELECT COUNT(*) FROM sign_in_failures WHERE key_hash = $1 AND at > $2",
                          {key_hash, since})
                      .rows.at(0)[0]);
}

void Storage::clear_failures(const std::string& key_hash) {
    db_.run("DELETE FROM sign_in_failures WHERE key_hash = $1", {key_hash});
}

// The expiry tests mirror those in session() and pair_device, so only rows that those already
// refuse are dropped. `failures_before` must not be later than the `since` given to failures(), or
// attempts that should still count would vanish.
void Storage::purge(std::int64_t now, std::int64_t failures_before) {
    db_.run("DELETE FROM sessions WHERE expires_at <= $1", {now});
    db_.run("DELETE FROM pair_codes WHERE expires_at <= $1", {now});
    db_.run("DELETE FROM sign_in_failures WHERE at <= $1", {failures_before});
}

// ---- access records ----

void Storage::add_access(const AccessRecord& record) {
    // The caregiver is stored as text and the player as a plain id without a foreign key, so an
    // entry outlives the deletion of what it names.
    db_.run(
        "INSERT INTO access_records (at, caregiver, address, player_id, action, reason) "
        "VALUES ($1, $2, $3, $4, $5, $6)",
        {record.at, record.caregiver, record.address,
         record.player ? Value(*record.player) : Value(nullptr), record.action, record.reason});
}

// Returns the newest entries first, at most filter.limit of them; seq decides between entries of
// the same second. The range takes in `from` and leaves out `until`, so neighbouring ranges do not
// show an entry twice.
std::vector<AccessRecord> Storage::access_records(const AccessFilter& filter) {
    // Every condition is always there; a missing one matches everything.
    const Result found = db_.run(
        "SELECT seq, at, caregiver, address, player_id, action, reason FROM access_records "
        "WHERE ($1 = 0 OR caregiver = $2) AND ($3 = 0 OR player_id = $4) "
        "AND at >= $5 AND at < $6 ORDER BY at DESC, seq DESC LIMIT $7",
        {std::int64_t{filter.caregiver ? 1 : 0}, filter.caregiver.value_or(""),
         std::int64_t{filter.player ? 1 : 0}, filter.player.value_or(0),
         filter.from.value_or(std::numeric_limits<std::int64_t>::min()),
         filter.until.value_or(std::numeric_limits<std::int64_t>::max()), filter.limit});
    std::vector<AccessRecord> list;
    for (const Row& row : found.rows) {
        AccessRecord record{number(row[0]), number(row[1]), text(row[2]), text(row[3]),
                            std::nullopt,   text(row[5]),   text(row[6])};
        if (row[4]) {
            record.player = number(row[4]);
        }
        list.push_back(std::move(record));
    }
    return list;
}

// Returns how many entries were removed. One made exactly at `before` stays.
std::int64_t Storage::prune_access_records(std::int64_t before) {
    return db_.run("DELETE FROM access_records WHERE at < $1", {before}).changed;
}

// ---- records ----

namespace {

// What the server does with a record whose id it already keeps.
enum class Meeting { duplicate, replace, conflict };

// The order of the tests matters: the player first, so that one person's record can never replace
// another's, then equal text, and only then the copy details. `held` is read by position and must
// match the SELECT in store_records.
Meeting meeting(const Record& incoming, const Row& held) {
    // held: player_id, text, recovered, copy_at, copy_seq
    if (number(held[0]) != incoming.player) {
        return Meeting::conflict;
    }
    // Equal text settles it whatever the copy fields say, so a tablet that sends a record again
    // after a lost reply gets a quiet duplicate.
    if (text(held[1]) == incoming.text) {
        return Meeting::duplicate;
    }
    // replaces() is asked in both directions. If the incoming copy wins, the record is replaced;
    // if the kept one wins, the incoming copy is counted as a duplicate; if neither does, two
    // different texts claim one id and that is a conflict.
    const RecordCopy kept{number(held[2]) != 0, number(held[3]), number(held[4])};
    if (replaces(incoming.copy, kept)) {
        return Meeting::replace;
    }
    // A copy that the record already kept replaces has nothing more to say.
    return replaces(kept, incoming.copy) ? Meeting::duplicate : Meeting::conflict;
}

}  // namespace

std::int64_t Storage::record_count() {
    return number(db_.run("SELECT COUNT(*) FROM records").rows.at(0)[0]);
}

// Stores the batch as a whole or not at all: an unknown player or a conflict returns before the
// commit. The counts gathered up to then are still in the outcome, so a caller must look at
// unknown_player and conflict before trusting them.
StoreOutcome Storage::store_records(const std::vector<Record>& records, std::int64_t device) {
    StoreOutcome outcome;
    Transaction transaction(db_);
    // Each player is looked up once, however many records of theirs the batch holds, and before
    // the first insert.
    std::set<std::int64_t> players;
    for (const Record& record : records) {
        players.insert(record.player);
    }
    for (const std::int64_t player : players) {
        if (db_.run("SELECT 1 FROM players WHERE id = $1", {player}).rows.empty()) {
            outcome.unknown_player = player;
            return outcome;
        }
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        // One list serves both the INSERT and the UPDATE below through the numbered parameters, so
        // a value added or moved here changes the numbers in both statements.
        const std::vector<Value> values = {record.id,
                                           record.player,
                                           std::int64_t{static_cast<int>(record.file)},
                                           record.started_at,
                                           record.text,
                                           device,
                                           std::int64_t{record.copy.recovered ? 1 : 0},
                                           record.copy.at,
                                           record.copy.seq,
                                           std::int64_t{record.finished_level}};
        // The unique id decides, inside the database, whether the record is new. Looking first and
        // inserting afterwards would let another request put the same id in between.
        const Result inserted = db_.run(
            "INSERT INTO records (id, player_id, file, started_at, text, device_id, recovered, "
            "copy_at, copy_seq, finished_level) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
            "ON CONFLICT (id) DO NOTHING",
            values);
        if (inserted.changed == 1) {
            ++outcome.stored;
            continue;
        }
        // Reached only when the insert met an existing id, so a row is expected. It may come from
        // earlier in this same batch, and is then judged like any other.
        const Result held = db_.run(
            "SELECT player_id, text, recovered, copy_at, copy_seq FROM records WHERE id = $1",
            {record.id});
        switch (meeting(record, held.rows.at(0))) {
            case Meeting::duplicate:
                ++outcome.duplicates;
                break;
            case Meeting::replace:
                // seq is left as it is, so a replaced record keeps its place among those with the
                // same started_at when record_file puts them in order.
                db_.run(
                    "UPDATE records SET started_at = $4, text = $5, device_id = $6, recovered = "
                    "$7, "
                    "copy_at = $8, copy_seq = $9, finished_level = $10 "
                    "WHERE id = $1 AND player_id = $2 AND file = $3",
                    values);
                ++outcome.stored;
                break;
            case Meeting::conflict:
                // The position is counted from 1: a conflict in the third record, at i = 2, is
                // reported as 3. The message depends on whether the player or only the content
                // differs.
                outcome.conflict = {i + 1,
                                    number(held.rows[0][0]) != record.player
                                        ? "이 기록 번호는 이미 다른 사람의 기록으로 받았습니다."
                                        : "이 기록 번호는 이미 다른 내용의 기록으로 받았습니다."};
                return outcome;
        }
    }
    transaction.commit();
    return outcome;
}

// Puts the file together from its header and the stored texts. Nothing is added between the texts,
// so each has to bring its own line end. seq keeps arrival order among equal start times. A player
// without records, or an unknown one, gets the header alone.
std::string Storage::record_file(std::int64_t player, RecordFile file) {
    std::string bytes = file_header(file);
    for (const Row& row : db_.run("SELECT text FROM records WHERE player_id = $1 AND file = $2 "
                                  "ORDER BY started_at, seq",
                                  {player, std::int64_t{static_cast<int>(file)}})
                              .rows) {
        bytes += text(row[0]);
    }
    return bytes;
}

// Each id asked for gets an entry, so a caller can look it up without a test; 0 stands for no
// finished level, for a player without answers and for an unknown id.
std::map<std::int64_t, int> Storage::finished_levels(const std::vector<std::int64_t>& players) {
    std::map<std::int64_t, int> levels;
    // One look into the index per resident, however many answers each has.
    for (const std::int64_t player : players) {
        const Result found =
            db_.run("SELECT MAX(finished_level) FROM records WHERE player_id = $1 AND file = $2",
                    {player, std::int64_t{static_cast<int>(RecordFile::answers)}});
        levels[player] = found.rows.empty() ? 0 : static_cast<int>(number(found.rows[0][0]));
    }
    return levels;
}

// ---- medicines ----

std::string Storage::medicines_json(std::int64_t player) {
    // An unknown player reads as an empty list, the same text the column holds by default, so the
    // caller cannot tell the two apart.
    const Result found = db_.run("SELECT medicines FROM players WHERE id = $1", {player});
    return found.rows.empty() ? "[]" : text(found.rows[0][0]);
}

// Stores the text as given without parsing it, so it has to be valid JSON when it arrives. An
// unknown id changes no row and is not reported.
void Storage::set_medicines_json(std::int64_t player, const std::string& json) {
    db_.run("UPDATE players SET medicines = $2 WHERE id = $1", {player, json});
}

}  // namespace byeorisom::server
