// What the records server keeps, as operations on one database connection: caregivers and
// their password hashes, players and who may see them, tablets and pairing codes, sign-in
// sessions and failures, the record lines, each player's medicine list and the access
// records. The SQL is the same for SQLite and PostgreSQL; every value goes in as a parameter.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "database.hpp"
#include "record_copies.hpp"
#include "record_lines.hpp"

namespace byeorisom::server {

// Brings the schema up to the newest version; the versions applied are listed in the
// table schema_migrations. Safe when several processes start at once.
void migrate(Connection& connection);
// The newest schema version this program knows.
int schema_version();

struct Caregiver {
    std::int64_t id = 0;
    std::string login;
    bool admin = false;
};

// A caregiver as an admin manages them.
struct Account {
    Caregiver caregiver;
    bool disabled = false;
    bool must_change_password = false;  // signed in with a temporary password
    std::optional<std::int64_t> last_sign_in;
};

// A caregiver's session as a request finds it.
struct SessionInfo {
    Caregiver caregiver;
    bool must_change_password = false;
    std::int64_t expires_at = 0;  // the latest it may last, whatever its use
};

// Failed sign-ins under one key within a window.
struct FailureCount {
    std::int64_t count = 0;
    std::int64_t latest = 0;  // when the newest failed; 0 when none did
};

// A login locked from one address.
struct SignInLock {
    Caregiver caregiver;
    std::string address;
    std::int64_t failures = 0;
    std::int64_t latest = 0;
};

// One access of staff to the system: who, when, from where, whose data, what.
struct AccessRecord {
    std::int64_t seq = 0;
    std::int64_t at = 0;
    std::string caregiver;  // the login; empty for a sign-in under an unknown login
    std::string address;
    std::optional<std::int64_t> player;
    std::string action;  // one of the names in access_log.hpp
    std::string reason;  // why a file was downloaded; empty otherwise
};

struct AccessFilter {
    std::optional<std::string> caregiver;
    std::optional<std::int64_t> player;
    std::optional<std::int64_t> from;   // at >= from
    std::optional<std::int64_t> until;  // at < until
    std::int64_t limit = 1000;          // newest first
};

struct Player {
    std::int64_t id = 0;
    std::string name;
    bool archived = false;
    // 천천히 보기: the answer's toast stays until the player moves on.
    bool slow_feedback = false;
    // Tells two residents of the same name apart (for example 3반, or a birth year).
    std::string note;
};

// A player as the dashboard lists them.
struct PlayerSummary {
    Player player;
    std::vector<std::string> caregivers;      // logins, in order
    std::optional<std::string> last_session;  // the latest session's start time
    std::int64_t games_this_week = 0;
};

// A paired device: a centre's shared tablet, or one resident's own (a family's phone).
struct Device {
    std::int64_t id = 0;
    std::int64_t paired_at = 0;
    std::optional<std::int64_t> last_seen;
    bool revoked = false;
    std::optional<std::int64_t> player;  // set: the one resident a home device is for
    std::string label;                   // given at pairing, for example 1층 태블릿 2
};

// What a pairing code pairs: the centre's tablet, or the home device of `player`.
struct PairingFor {
    std::optional<std::int64_t> player;
    std::string label;
};

struct Record {
    std::string id;
    std::int64_t player = 0;
    RecordFile file = RecordFile::sessions;
    std::string started_at;  // from the line: orders the file
    std::string text;        // the line with its CR LF
    // A session's copy written for a page that was gone (see record_copies.hpp).
    RecordCopy copy = {};
    int finished_level = 0;  // an answer that finished its level: that level
};

struct StoreOutcome {
    std::int64_t stored = 0;
    std::int64_t duplicates = 0;
    std::optional<std::int64_t> unknown_player;  // set: nothing was stored
    // Set: nothing was stored, and why (the record's place in the batch, from 1).
    std::optional<std::pair<std::size_t, std::string>> conflict;
};

class Storage {
  public:
    explicit Storage(Connection& connection) : db_(connection) {}

    // ---- caregivers ----
    // False when the login is taken.
    bool add_caregiver(const std::string& login, const std::string& password_hash, bool admin);
    // The caregiver and their password hash.
    std::optional<std::pair<Caregiver, std::string>> caregiver_account(const std::string& login);
    std::vector<Caregiver> caregivers();
    std::vector<Account> accounts();
    std::optional<Account> account(std::int64_t id);
    std::optional<Account> account_named(const std::string& login);
    // A new password hash; every session of the caregiver ends. `must_change` for a
    // temporary password.
    bool set_password(std::int64_t caregiver, const std::string& password_hash, bool must_change);
    // Disables or re-enables; every session of the caregiver ends either way.
    bool set_disabled(std::int64_t caregiver, bool disabled);
    void note_sign_in(std::int64_t caregiver, std::int64_t now);
    // Ends every session of the caregiver but the one kept (by its hash), if any.
    void end_sessions(std::int64_t caregiver, const std::string& keep_hash = "");
    // Enabled admins: the last one is never disabled from the dashboard.
    std::int64_t enabled_admins();

    // ---- players ----
    // Adds a player looked after by `caregivers`; nothing (and nothing written) when one of
    // those logins is unknown. `name` and `note` come cleaned (player_names.hpp); nothing
    // checks them against the other players (add_named_player does).
    std::optional<std::int64_t> add_player(const std::string& name,
                                           const std::vector<std::string>& caregivers = {},
                                           const std::string& note = "");
    // What adding or changing a player under the same-name rule came to: the player, or
    // the other player whose name and note read the same (then nothing was written).
    // Neither: an unknown caregiver login (adding) or no such player (changing).
    struct NamedPlayer {
        std::optional<std::int64_t> id;
        std::optional<std::int64_t> same_name;
    };
    // add_player, refused when another player reads the same (`same_name`). The check and
    // the insert are one transaction that holds off every other writer of players, so two
    // staff adding one name at the same moment (server or command line) get one resident.
    NamedPlayer add_named_player(const std::string& name,
                                 const std::vector<std::string>& caregivers = {},
                                 const std::string& note = "");
    // update_player, refused when the new name or note would read as another player's;
    // checked and written as one, like add_named_player.
    NamedPlayer change_named_player(std::int64_t id, const std::optional<std::string>& name,
                                    std::optional<bool> archived, std::optional<bool> slow_feedback,
                                    const std::optional<std::string>& note);
    // Another player whose name and note read as these do (compared by name_key).
    std::optional<std::int64_t> same_name(const std::string& name, const std::string& note,
                                          std::optional<std::int64_t> except = std::nullopt);
    std::optional<Player> player(std::int64_t id);
    // False when there is no such player.
    bool update_player(std::int64_t id, const std::optional<std::string>& name,
                       std::optional<bool> archived,
                       std::optional<bool> slow_feedback = std::nullopt,
                       const std::optional<std::string>& note = std::nullopt);
    // Players not archived, by name: who may play on a tablet.
    std::vector<Player> active_players();
    // Every player `caregiver` may see (all for an admin), by name, with the dashboard's
    // figures; sessions from `week_start` on count as this week's.
    std::vector<PlayerSummary> player_summaries(const Caregiver& caregiver,
                                                const std::string& week_start);
    bool may_see(const Caregiver& caregiver, std::int64_t player);
    // Replaces who looks after `player`; the unknown login when one is, and nothing changes.
    std::optional<std::string> set_player_caregivers(std::int64_t player,
                                                     const std::vector<std::string>& logins);
    // Removes the player with every record, medicine list, note and assignment, and revokes
    // a device paired for them alone; the access records about them stay. False when there
    // is no such player.
    bool delete_player(std::int64_t id);

    // ---- tablets ----
    void add_pair_code(const std::string& code_hash, std::int64_t expires_at, std::int64_t now,
                       const PairingFor& pairing = {});
    // Uses the code once, if it is known and not expired, and pairs a new tablet with the
    // token's hash. Nothing when the code does not hold.
    std::optional<std::int64_t> pair_device(const std::string& code_hash,
                                            const std::string& token_hash, std::int64_t now);
    // The tablet a token belongs to, if not revoked; notes that it was seen.
    std::optional<std::int64_t> device_for_token(const std::string& token_hash, std::int64_t now);
    // The same, with what the device is for.
    std::optional<Device> device_with_token(const std::string& token_hash, std::int64_t now);
    std::vector<Device> devices();
    bool revoke_device(std::int64_t id);
    // False when there is no such device.
    bool rename_device(std::int64_t id, const std::string& label);

    // ---- sign-in ----
    // `now` starts the idle clock.
    void add_session(const std::string& id_hash, std::int64_t caregiver, std::int64_t expires_at,
                     std::int64_t now = 0);
    // The session's caregiver while it is neither past `expires_at` nor unused since
    // `idle_since`, and its caregiver not disabled; its use at `now` slides the idle clock.
    std::optional<SessionInfo> session(const std::string& id_hash, std::int64_t now,
                                       std::int64_t idle_since);
    std::optional<Caregiver> session_caregiver(const std::string& id_hash, std::int64_t now);
    void remove_session(const std::string& id_hash);
    // A failure under `key_hash`; a failure of a known caregiver from one address also names
    // both, so an admin can see and release that lock.
    void add_failure(const std::string& key_hash, std::int64_t at,
                     std::optional<std::int64_t> caregiver = std::nullopt,
                     const std::string& address = "");
    std::int64_t failures_since(const std::string& key_hash, std::int64_t since);
    FailureCount failures(const std::string& key_hash, std::int64_t since);
    void clear_failures(const std::string& key_hash);
    // Logins with at least `limit` failures from one address since `since`.
    std::vector<SignInLock> sign_in_locks(std::int64_t since, std::int64_t limit);
    // Forgets the caregiver's failures from every address.
    void release_sign_in_locks(std::int64_t caregiver);
    // Drops expired sessions, codes and failures older than `failures_before`.
    void purge(std::int64_t now, std::int64_t failures_before);

    // ---- access records: only ever added, and removed once old enough ----
    void add_access(const AccessRecord& record);
    std::vector<AccessRecord> access_records(const AccessFilter& filter);
    // Removes records older than `before`; how many went.
    std::int64_t prune_access_records(std::int64_t before);

    // ---- records ----
    // Stores the batch whole, each record once by its id, with its player and `device`. The
    // same id with the same player and text is a duplicate; a recovered copy gives way by
    // the rule of record_copies.hpp; any other record of a kept id is a conflict. Nothing
    // is stored when a record names an unknown player or conflicts.
    StoreOutcome store_records(const std::vector<Record>& records, std::int64_t device);
    // The file for `player` as the game writes it: header, then lines in play order.
    std::string record_file(std::int64_t player, RecordFile file);
    // The highest level each of `players` has finished, from their answers (0: none).
    std::map<std::int64_t, int> finished_levels(const std::vector<std::int64_t>& players);
    std::int64_t record_count();

    // ---- medicines ----
    // The player's list as JSON text ("[]" for the built-in table).
    std::string medicines_json(std::int64_t player);
    void set_medicines_json(std::int64_t player, const std::string& json);

  private:
    std::optional<std::string> _assign(std::int64_t player, const std::vector<std::string>& logins);

    Connection& db_;
};

}  // namespace byeorisom::server
