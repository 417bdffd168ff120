#include "classroom/store/ClassStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "classroom/store/Sql.h"
#include "classroom/store/Transaction.h"
#include "platform/Messages.h"
#include "simulation/ValueRules.h"

namespace fig::classroom {

namespace {

// The five values' columns, or `each` once for every one of them, joined by `between`.
std::string valueColumns(const char* between, const char* each = nullptr) {
    std::string text;
    for (const AlbumValue& value : albumValues) {
        // The separator goes in only once there is text before it. With ", " and "?" the five
        // values give "?, ?, ?, ?, ?".
        text += text.empty() ? "" : between;
        text += each != nullptr ? std::string_view(each) : value.column;
    }
    return text;
}

// A run's row: the post's id, round, pupil and time, the run's six figures, its number and
// who ran it, in that order.
template <class Row>
StoredRun storedRunOf(const Row& read) {
    // The column numbers are a contract with the SELECT lists in eachRun and runsAfter: a column
    // added there must come after these twelve, as the nickname does in runsAfter.
    StoredRun stored;
    stored.post = read.whole(0);
    stored.round = read.whole(1);
    stored.pupil = read.text(2);
    stored.time = read.whole(3);
    stored.run = {static_cast<int>(read.whole(4)), static_cast<int>(read.whole(5)),
                  static_cast<int>(read.whole(6)), static_cast<int>(read.whole(7)),
                  static_cast<int>(read.whole(8)), static_cast<int>(read.whole(9))};
    stored.number = read.whole(10);
    stored.byServer = read.text(11) == "server";
    return stored;
}

// addClass and takeUpClass write this setting and currentClass reads it; the id is kept as decimal
// text.
constexpr const char* currentClassSetting = "currentClass";

}  // namespace

// Owns one compiled statement and turns SQLite's error codes into StoreError. The binds return the
// statement so that calls can be chained. A loop over step() must be followed by reset() before
// the statement is bound again, since SQLite refuses to bind one that is still under way.
class ClassStore::Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // The persistent flag tells SQLite that the statement will be kept for long. When
        // preparing fails, statement_ stays null and there is nothing to finalize.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) !=
            SQLITE_OK) {
            throw StoreError(sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, long long value) {
        check(sqlite3_bind_int64(statement_, index, value));
        return *this;
    }
    Statement& bind(int index, const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so a temporary
        // string may be bound.
        check(sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bindNull(int index) {
        check(sqlite3_bind_null(statement_, index));
        return *this;
    }
    // True while a row is there; false when done.
    bool step() {
        const int status = sqlite3_step(statement_);
        if (status == SQLITE_ROW) {
            return true;
        }
        if (status != SQLITE_DONE) {
            // The message is copied first, because the reset can change the connection's error
            // text. After a throw the statement is ready for its next use.
            const std::string message = sqlite3_errmsg(db_);
            reset();
            throw StoreError(message);
        }
        return false;
    }
    // For statements whose rows don't matter: one step carries out the change, and the reset frees
    // the statement for the next set of values.
    void run() {
        step();
        reset();
    }
    // sqlite3_reset alone keeps the old bindings. Clearing them makes each unbound parameter NULL
    // on the next use, which eachRun relies on when it is given no round.
    void reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    [[nodiscard]] long long whole(int column) const {
        return sqlite3_column_int64(statement_, column);
    }
    [[nodiscard]] std::string text(int column) const {
        // The text is asked for before its length, since sqlite3_column_bytes must count the bytes
        // of the UTF-8 form. NULL comes back as an empty string.
        const auto* bytes = sqlite3_column_text(statement_, column);
        return bytes == nullptr
                   ? std::string()
                   : std::string(
                         reinterpret_cast<const char*>(bytes),
                         static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
    }

  private:
    void check(int status) const {
        if (status != SQLITE_OK) {
            throw StoreError(sqlite3_errmsg(db_));
        }
    }
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

ClassStore::ClassStore(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite leaves the handle null only when it could not allocate one. Otherwise the handle
        // holds the message, so the text is copied before closing, and a failed open still has to
        // be closed.
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StoreError(message);
    }
    try {
        // A lock held by another connection is waited for up to five seconds before a call fails
        // as busy.
        sqlite3_busy_timeout(db_, 5000);
        // Found at start, not by the first pupil's post.
        if (sqlite3_db_readonly(db_, "main") == 1) {
            throw StoreError(translate("the file is read-only"));
        }
        checkWhole();
        // A write acknowledged is in the journal: a killed server loses nothing it answered.
        executeSql(db_, "PRAGMA journal_mode=WAL");
        // With the write-ahead log, NORMAL doesn't sync on each commit: a commit survives the
        // death of the process, but the latest ones can be lost when the power fails.
        executeSql(db_, "PRAGMA synchronous=NORMAL");
        // SQLite keeps this setting per connection and ignores it inside a transaction, so it is
        // set at each opening and before migrate().
        executeSql(db_, "PRAGMA foreign_keys=ON");
        migrate();
    } catch (...) {
        // The destructor doesn't run when a constructor throws, so the clean-up is repeated here.
        statements_.clear();
        sqlite3_close(db_);
        throw;
    }
}

ClassStore::~ClassStore() {
    // sqlite3_close refuses to close while statements are not finalized, and the members would be
    // destroyed only after this body.
    statements_.clear();
    sqlite3_close(db_);
}

// The file's pages all read and fit together; a damaged one ends the start with its first
// fault.
void ClassStore::checkWhole() {
    // A statement of its own rather than one from prepared(), as it is needed once per start. The
    // argument 1 stops the check at the first fault.
    Statement check(db_, "PRAGMA quick_check(1)");
    // No row at all leaves the verdict empty, which counts as damaged.
    const std::string verdict = check.step() ? check.text(0) : "";
    check.reset();
    if (verdict != "ok") {
        // Its report spans lines; the terminal gets one.
        std::string fault = verdict.substr(0, 200);
        std::replace(fault.begin(), fault.end(), '\n', ' ');
        throw StoreError(translate("the file is damaged (%s)", {fault}));
    }
}

// user_version holds the number of migrations already applied. A new file has 0 and runs them all;
// a file at 2 with schemaVersion 4 would run entries 2 and 3 and end at 4. Entries already
// released must therefore keep their place in the list.
void ClassStore::migrate() {
    Statement version(db_, "PRAGMA user_version");
    version.step();
    const long long found = version.whole(0);
    version.reset();
    // A higher number means tables this code doesn't know, so the file is refused before anything
    // is migrated.
    if (found > schemaVersion) {
        throw StoreError("the data file was made by a newer version of the program");
    }
    for (long long step = found; step < schemaVersion; ++step) {
        // The step and its new number are committed together. If a later step fails, the earlier
        // ones stay, and the next start goes on from there.
        Transaction transaction(db_);
        executeSql(db_, schemaMigrations[static_cast<std::size_t>(step)]);
        // PRAGMA takes no bound value; the number is ours.
        executeSql(db_, ("PRAGMA user_version=" + std::to_string(step + 1)).c_str());
        transaction.commit();
    }
}

// The same SQL gives the same Statement, so one use must be finished before the next begins. Each
// Statement sits behind its own pointer, so a reference handed out stays valid when statements_
// grows.
ClassStore::Statement& ClassStore::prepared(const char* sql) {
    for (auto& [text, statement] : statements_) {
        if (text == sql) {
            return *statement;
        }
    }
    statements_.emplace_back(sql, std::make_unique<Statement>(db_, sql));
    return *statements_.back().second;
}

// Reads a setting, or stores the fallback when there is none. The first fallback therefore sticks:
// a later call with another one still gets the stored value.
std::string ClassStore::setting(const std::string& name, const std::string& fallback) {
    Statement& read = prepared("SELECT value FROM settings WHERE name = ?");
    read.bind(1, name);
    if (read.step()) {
        // Copied out before the reset, which ends the life of the column's memory.
        std::string value = read.text(0);
        read.reset();
        return value;
    }
    read.reset();
    prepared("INSERT INTO settings(name, value) VALUES(?, ?)")
        .bind(1, name)
        .bind(2, fallback)
        .run();
    return fallback;
}

// Opens no transaction, so that addClass and takeUpClass can make it part of theirs.
void ClassStore::replaceSetting(const std::string& name, const std::string& value) {
    prepared("INSERT OR REPLACE INTO settings(name, value) VALUES(?, ?)")
        .bind(1, name)
        .bind(2, value)
        .run();
}

std::vector<ClassRecord> ClassStore::classes() {
    Statement& read = prepared("SELECT id, name, name_key, code, created FROM classes ORDER BY id");
    std::vector<ClassRecord> found;
    while (read.step()) {
        found.push_back({read.whole(0), read.text(1), read.text(2), read.text(3), read.whole(4)});
    }
    read.reset();
    return found;
}

// Adds a class and makes it the current one, all in one transaction. Rounds, pupils and made
// pupils stored without a class go to it: what was collected before the first class existed ends
// up in that class.
ClassRecord ClassStore::addClass(const ClassRecord& made) {
    Transaction transaction(db_);
    prepared("INSERT INTO classes(name, name_key, code, created) VALUES(?, ?, ?, ?)")
        .bind(1, made.name)
        .bind(2, made.nameKey)
        .bind(3, made.code)
        .bind(4, made.created)
        .run();
    ClassRecord added = made;
    // Read straight after the INSERT, because the one in replaceSetting further down could change
    // it.
    added.id = sqlite3_last_insert_rowid(db_);
    for (const char* adopt : {"UPDATE rounds SET class_id = ? WHERE class_id IS NULL",
                              "UPDATE pupils SET class_id = ? WHERE class_id IS NULL",
                              "UPDATE made_pupils SET class_id = ? WHERE class_id IS NULL"}) {
        prepared(adopt).bind(1, added.id).run();
    }
    prepared("UPDATE rounds SET open = 0").run();
    replaceSetting(currentClassSetting, std::to_string(added.id));
    transaction.commit();
    return added;
}

// Closing the rounds, reopening one and changing the current class are committed together, so the
// open round and the class can't part ways. Without `reopen`, no round is left open.
void ClassStore::takeUpClass(long long id, std::optional<long long> reopen) {
    Transaction transaction(db_);
    prepared("UPDATE rounds SET open = 0").run();
    if (reopen) {
        prepared("UPDATE rounds SET open = 1 WHERE id = ?").bind(1, *reopen).run();
    }
    replaceSetting(currentClassSetting, std::to_string(id));
    transaction.commit();
}

std::optional<long long> ClassStore::currentClass() {
    Statement& read = prepared("SELECT value FROM settings WHERE name = ?");
    read.bind(1, std::string(currentClassSetting));
    std::optional<long long> found;
    if (read.step()) {
        const std::string text = read.text(0);
        long long id = 0;
        const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), id);
        // The whole text must be a number: "12" gives 12, while "12x" and an empty text give none.
        // Unlike setting(), this stores nothing when the row is missing.
        if (fault == std::errc() && end == text.data() + text.size()) {
            found = id;
        }
    }
    read.reset();
    return found;
}

std::vector<Round> ClassStore::rounds() {
    // The five values' columns come from their table, as text of the program's own.
    static const std::string sql =
        "SELECT " + valueColumns(", ") +
        ", id, open, guesses, guesses_revealed, class_id FROM rounds ORDER BY id";
    Statement& read = prepared(sql.c_str());
    std::vector<Round> found;
    while (read.step()) {
        AlbumParameters values;
        int column = 0;
        for (const AlbumValue& value : albumValues) {
            values.*value.member = static_cast<double>(read.whole(column++));
        }
        // The loop leaves `column` just past the values: with five of them in 0 to 4, the id is 5,
        // open 6, guesses 7, guesses_revealed 8 and class_id 9. A NULL class reads as 0, the same
        // "no class" that addRound returns.
        found.push_back({read.whole(column), values, read.whole(column + 1) != 0,
                         read.whole(column + 2) != 0, read.whole(column + 3) != 0,
                         read.whole(column + 4)});
    }
    read.reset();
    return found;
}

Round ClassStore::addRound(const AlbumParameters& values, long long created,
                           const NewRound& kind) {
    static const std::string sql = "INSERT INTO rounds(" + valueColumns(", ") +
                                   ", open, created, class_id, guesses) VALUES(" +
                                   valueColumns(", ", "?") +
                                   ", 1, ?, ?, ?)";
    Transaction transaction(db_);
    // The new row is inserted with open = 1, so the others are closed first to keep a single round
    // open.
    prepared("UPDATE rounds SET open = 0").run();
    Statement& insert = prepared(sql.c_str());
    int column = 1;
    for (const AlbumValue& value : albumValues) {
        // The parameters are doubles but are stored as whole numbers, and rounds() turns them back
        // into doubles.
        insert.bind(column++, static_cast<long long>(values.*value.member));
    }
    // Parameters count from 1, so after five values `column` is 6: created is 6, the class 7 and
    // guesses 8. The open flag is written into the SQL and takes no parameter.
    insert.bind(column, created);
    bindClass(insert, column + 1, kind.inClass);
    insert.bind(column + 2, kind.guesses ? 1 : 0).run();
    const long long id = sqlite3_last_insert_rowid(db_);
    transaction.commit();
    return {id, values, true, kind.guesses, false, kind.inClass.value_or(0)};
}

// Opening a round closes every other in the same transaction; closing one leaves the others as
// they are.
void ClassStore::setRoundOpen(long long round, bool open) {
    Transaction transaction(db_);
    // One round is open at a time: the one the pupils' pages show.
    if (open) {
        prepared("UPDATE rounds SET open = 0").run();
    }
    prepared("UPDATE rounds SET open = ? WHERE id = ?").bind(1, open ? 1 : 0).bind(2, round).run();
    transaction.commit();
}

// Goes one way: no method here sets the flag back to 0.
void ClassStore::revealGuesses(long long round) {
    prepared("UPDATE rounds SET guesses_revealed = 1 WHERE id = ?").bind(1, round).run();
}

void ClassStore::addGuess(const GuessRecord& guess) {
    prepared("INSERT INTO guesses(round, pupil, packs, time) VALUES(?, ?, ?, ?)")
        .bind(1, guess.round)
        .bind(2, guess.pupil)
        .bind(3, guess.packs)
        .bind(4, guess.time)
        .run();
}

std::vector<GuessRecord> ClassStore::guesses() {
    Statement& read =
        prepared("SELECT round, pupil, packs, time FROM guesses ORDER BY round, time, rowid");
    std::vector<GuessRecord> found;
    while (read.step()) {
        found.push_back({read.whole(0), read.text(1), read.whole(2), read.whole(3)});
    }
    read.reset();
    return found;
}

void ClassStore::savePupil(const std::string& pupil, const std::string& nickname,
                           std::optional<long long> inClass) {
    Statement& save = prepared(
        "INSERT INTO pupils(id, nickname, class_id) VALUES(?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET nickname = excluded.nickname");
    save.bind(1, pupil).bind(2, nickname);
    bindClass(save, 3, inClass);
    save.run();
}

std::vector<std::pair<std::string, std::string>> ClassStore::pupils(
    std::optional<long long> inClass) {
    Statement& read =
        prepared("SELECT id, nickname FROM pupils WHERE ? IS NULL OR class_id = ? ORDER BY rowid");
    // Each "?" is a parameter of its own, so the class is bound twice. Without a class the first
    // is NULL, its test is true and all pupils are returned.
    bindClass(read, 1, inClass);
    bindClass(read, 2, inClass);
    std::vector<std::pair<std::string, std::string>> found;
    while (read.step()) {
        found.emplace_back(read.text(0), read.text(1));
    }
    read.reset();
    return found;
}

// Gives the round and the number of runs of a post already stored. An empty postId finds nothing,
// because insertPost stores it as NULL and NULL equals no text.
std::optional<std::pair<long long, long long>> ClassStore::findPost(const std::string& pupil,
                                                                    const std::string& postId) {
    Statement& read = prepared("SELECT round, runs FROM posts WHERE pupil = ? AND post_id = ?");
    read.bind(1, pupil).bind(2, postId);
    std::optional<std::pair<long long, long long>> found;
    if (read.step()) {
        found.emplace(read.whole(0), read.whole(1));
    }
    read.reset();
    return found;
}

// Ticket fates, the post and the replays are stored together or not at all, so a ticket can't be
// marked without the posts saved beside it. The id returned is that of `post`; those of the
// replays are dropped.
long long ClassStore::addPost(const PostRecord& post, const std::vector<SimulationResult>& runs,
                              const std::vector<TicketRecord>& fates,
                              const std::vector<PostRuns>& replays) {
    Transaction transaction(db_);
    updateFates(fates);
    const long long id = insertPost(post, runs);
    for (const PostRuns& replay : replays) {
        insertPost(replay.post, replay.runs);
    }
    transaction.commit();
    return id;
}

void ClassStore::addReplay(const PostRuns& replay, const TicketRecord& fate) {
    Transaction transaction(db_);
    updateFates({fate});
    insertPost(replay.post, replay.runs);
    transaction.commit();
}

// Inside a transaction of the caller's.
long long ClassStore::insertPost(const PostRecord& post,
                                 const std::vector<SimulationResult>& runs) {
    Statement& insertPost = prepared(
        "INSERT INTO posts(round, pupil, post_id, kind, replay_state, seed, runs, time, ran_by) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Parameters 3, 5 and 6 are skipped here because they may be empty and go through bindText
    // below.
    insertPost.bind(1, post.round).bind(2, post.pupil).bind(4, post.kind);
    // An empty text is no value: NULL, which UNIQUE(pupil, post_id) lets repeat.
    const auto bindText = [&insertPost](int index, const std::string& text) {
        if (text.empty()) {
            insertPost.bindNull(index);
        } else {
            insertPost.bind(index, text);
        }
    };
    bindText(3, post.postId);
    bindText(5, post.replayState);
    bindText(6, post.seed);
    insertPost.bind(7, static_cast<long long>(runs.size()))
        .bind(8, post.time)
        .bind(9, std::string(post.byServer ? "server" : "pupil"))
        .run();
    // Read before the runs are inserted, since each of those inserts can change the last rowid.
    const long long id = sqlite3_last_insert_rowid(db_);
    Statement& insertRun = prepared(
        "INSERT INTO runs(post, number, packs_bought, total_cost, new_count, repeated_count,"
        " missing_count, album_complete) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    // Runs are numbered from 0 within their post. eachRun sorts by this number and runsAfter
    // continues from it.
    for (std::size_t n = 0; n < runs.size(); ++n) {
        const SimulationResult& r = runs[n];
        insertRun.bind(1, id)
            .bind(2, static_cast<long long>(n))
            .bind(3, r.packsBought)
            .bind(4, r.totalCost)
            .bind(5, r.newCount)
            .bind(6, r.repeatedCount)
            .bind(7, r.missingCount)
            .bind(8, r.albumComplete)
            .run();
    }
    return id;
}

void ClassStore::removePupilRuns(long long round, const std::string& pupil) {
    prepared("DELETE FROM posts WHERE round = ? AND pupil = ?").bind(1, round).bind(2, pupil).run();
}

// Hands over the runs one at a time, so memory holds one however many there are. `take` is called
// while the statement is still stepping, so it must not call eachRun itself: that would use the
// same statement.
void ClassStore::eachRun(const std::function<void(const StoredRun&)>& take,
                         std::optional<long long> round) {
    Statement& read = prepared(
        "SELECT p.id, p.round, p.pupil, p.time, r.packs_bought, r.total_cost, r.new_count,"
        " r.repeated_count, r.missing_count, r.album_complete, r.number, p.ran_by FROM posts p"
        " JOIN runs r ON r.post = p.id WHERE ? IS NULL OR p.round = ? ORDER BY p.id, r.number");
    // Without a round both parameters stay unbound and so NULL, which lets every round through.
    if (round) {
        read.bind(1, *round).bind(2, *round);
    }
    try {
        StoredRun stored;
        while (read.step()) {
            stored = storedRunOf(read);
            take(stored);
        }
    } catch (...) {
        // An exception from `take` would otherwise leave the read open, holding its view of the
        // database and blocking the statement's next use.
        read.reset();
        throw;
    }
    read.reset();
}

// Returns up to `most` runs that follow run `number` of post `post`. If post 7 has runs 0 to 4 and
// post 9 comes next in the round, then asking after 7 and 2 for three runs gives 7/3 and 7/4 from
// the first query and 9/0 from the second. The caller passes the last pair it received to go on.
std::vector<ExportedRun> ClassStore::runsAfter(long long round, long long post, long long number,
                                               std::size_t most) {
    // The rest of the post's runs, then the later posts', each read by its key: no page
    // reads again the runs before it, however large the round.
    static const std::string columns =
        "SELECT p.id, p.round, p.pupil, p.time, r.packs_bought, r.total_cost, r.new_count,"
        " r.repeated_count, r.missing_count, r.album_complete, r.number, p.ran_by,"
        " coalesce(n.nickname, '') FROM posts p JOIN runs r ON r.post = p.id"
        " LEFT JOIN pupils n ON n.id = p.pupil WHERE p.round = ? ";
    static const std::string restOfPost =
        columns + "AND p.id = ? AND r.number > ? ORDER BY r.number LIMIT ?";
    static const std::string laterPosts = columns + "AND p.id > ? ORDER BY p.id, r.number LIMIT ?";
    std::vector<ExportedRun> found;
    const auto take = [&](Statement& read) {
        try {
            while (read.step()) {
                // Column 12 is the nickname. The LEFT JOIN keeps the run of a pupil with no row in
                // pupils, and coalesce makes that name empty.
                found.push_back({storedRunOf(read), read.text(12)});
            }
        } catch (...) {
            read.reset();
            throw;
        }
        read.reset();
    };
    // Worked out at each call: all of `most` for the first query, what is left for the second.
    // LIMIT keeps found.size() from passing `most`, so the subtraction can't wrap.
    const auto wanted = [&] { return static_cast<long long>(most - found.size()); };
    take(prepared(restOfPost.c_str())
             .bind(1, round)
             .bind(2, post)
             .bind(3, number)
             .bind(4, wanted()));
    if (found.size() < most) {
        take(prepared(laterPosts.c_str()).bind(1, round).bind(2, post).bind(3, wanted()));
    }
    return found;
}

void ClassStore::addTickets(const std::vector<TicketRecord>& tickets) {
    // One transaction for the whole list: if one ticket fails, none is stored.
    Transaction transaction(db_);
    Statement& insert = prepared(
        "INSERT INTO tickets(id, round, pupil, kind, sequence, source, fate, runs) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    for (const TicketRecord& t : tickets) {
        insert.bind(1, t.id)
            .bind(2, t.round)
            .bind(3, t.pupil)
            .bind(4, static_cast<long long>(t.kind))
            .bind(5, t.sequence)
            .bind(6, t.source)
            .bind(7, static_cast<long long>(t.fate))
            .bind(8, t.runs)
            .run();
    }
    transaction.commit();
}

void ClassStore::setTicketFates(const std::vector<TicketRecord>& tickets) {
    Transaction transaction(db_);
    updateFates(tickets);
    transaction.commit();
}

// Inside a transaction of the caller's.
void ClassStore::updateFates(const std::vector<TicketRecord>& tickets) {
    // Only the fate and the runs are written; the record's other fields are ignored. An id that
    // isn't stored changes no row and raises no error.
    Statement& update = prepared("UPDATE tickets SET fate = ?, runs = ? WHERE id = ?");
    for (const TicketRecord& t : tickets) {
        update.bind(1, static_cast<long long>(t.fate)).bind(2, t.runs).bind(3, t.id).run();
    }
}

std::vector<TicketRecord> ClassStore::tickets() {
    Statement& read = prepared(
        "SELECT id, round, pupil, kind, sequence, source, fate, runs FROM tickets ORDER BY rowid");
    std::vector<TicketRecord> found;
    while (read.step()) {
        // kind and fate are stored as the numbers of their enumerators and cast back here, so
        // renumbering those would change the meaning of rows already saved.
        found.push_back({read.text(0), read.whole(1), read.text(2),
                         static_cast<TicketRecord::Kind>(read.whole(3)), read.whole(4),
                         read.text(5), static_cast<TicketRecord::Fate>(read.whole(6)),
                         read.whole(7)});
    }
    read.reset();
    return found;
}

void ClassStore::addMadePupil(const std::string& pupil, std::optional<long long> inClass) {
    // OR IGNORE passes over a row that would break a uniqueness rule of the table, leaving the
    // stored one and its class as they were.
    Statement& add = prepared("INSERT OR IGNORE INTO made_pupils(id, class_id) VALUES(?, ?)");
    add.bind(1, pupil);
    bindClass(add, 2, inClass);
    add.run();
}

std::vector<std::string> ClassStore::madePupils(std::optional<long long> inClass) {
    // There is no ORDER BY, so callers can't count on the order of the ids.
    Statement& read = prepared("SELECT id FROM made_pupils WHERE ? IS NULL OR class_id = ?");
    bindClass(read, 1, inClass);
    bindClass(read, 2, inClass);
    std::vector<std::string> found;
    while (read.step()) {
        found.push_back(read.text(0));
    }
    read.reset();
    return found;
}

// A class's id, or NULL for none.
void ClassStore::bindClass(Statement& statement, int index, std::optional<long long> inClass) {
    // What NULL means depends on the statement: in an INSERT the row has no class until addClass
    // adopts it, while in the filters of pupils() and madePupils() it lets every class through.
    if (inClass) {
        statement.bind(index, *inClass);
    } else {
        statement.bindNull(index);
    }
}

}  // namespace fig::classroom
