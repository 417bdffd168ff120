#include "classroom/store/ClassStore.h"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdint>

namespace fig::classroom {

namespace {

// Step n brings a file of user_version n to n + 1. A new step is appended, never edited:
// files made by earlier versions climb the same stairs.
constexpr std::array<const char*, ClassStore::schemaVersion> migrations{
    "CREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE rounds(id INTEGER PRIMARY KEY, album_size INTEGER NOT NULL,"
    " pack_size INTEGER NOT NULL, glued_count INTEGER NOT NULL, pack_limit INTEGER NOT NULL,"
    " pack_price INTEGER NOT NULL, open INTEGER NOT NULL, created INTEGER NOT NULL);"
    "CREATE TABLE pupils(id TEXT PRIMARY KEY, nickname TEXT NOT NULL);"
    "CREATE TABLE posts(id INTEGER PRIMARY KEY, round INTEGER NOT NULL REFERENCES rounds(id),"
    " pupil TEXT NOT NULL REFERENCES pupils(id), client_id TEXT, kind TEXT NOT NULL,"
    " source TEXT NOT NULL, runs INTEGER NOT NULL, time INTEGER NOT NULL,"
    " UNIQUE(pupil, client_id));"
    "CREATE INDEX posts_by_round ON posts(round, pupil);"
    "CREATE TABLE runs(post INTEGER NOT NULL REFERENCES posts(id) ON DELETE CASCADE,"
    " number INTEGER NOT NULL, packs_bought INTEGER NOT NULL, total_cost INTEGER NOT NULL,"
    " new_count INTEGER NOT NULL, repeated_count INTEGER NOT NULL,"
    " missing_count INTEGER NOT NULL, album_complete INTEGER NOT NULL,"
    " PRIMARY KEY(post, number)) WITHOUT ROWID;",
    "CREATE TABLE tickets(id TEXT PRIMARY KEY, round INTEGER NOT NULL REFERENCES rounds(id),"
    " pupil TEXT NOT NULL, kind INTEGER NOT NULL, sequence INTEGER NOT NULL,"
    " source TEXT NOT NULL, fate INTEGER NOT NULL, runs INTEGER NOT NULL);"
    "CREATE TABLE made_pupils(id TEXT PRIMARY KEY) WITHOUT ROWID;",
};

long long now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

class ClassStore::Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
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
            const std::string message = sqlite3_errmsg(db_);
            reset();
            throw StoreError(message);
        }
        return false;
    }
    void run() {
        step();
        reset();
    }
    void reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    [[nodiscard]] long long whole(int column) const {
        return sqlite3_column_int64(statement_, column);
    }
    [[nodiscard]] std::string text(int column) const {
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
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StoreError(message);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);
        // A write acknowledged is in the journal: a killed server loses nothing it answered.
        execute("PRAGMA journal_mode=WAL");
        execute("PRAGMA synchronous=NORMAL");
        execute("PRAGMA foreign_keys=ON");
        migrate();
    } catch (...) {
        statements_.clear();
        sqlite3_close(db_);
        throw;
    }
}

ClassStore::~ClassStore() {
    statements_.clear();
    sqlite3_close(db_);
}

void ClassStore::execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw StoreError(message);
    }
}

void ClassStore::migrate() {
    Statement version(db_, "PRAGMA user_version");
    version.step();
    const long long found = version.whole(0);
    version.reset();
    if (found > schemaVersion) {
        throw StoreError("the data file was made by a newer version of the program");
    }
    for (long long step = found; step < schemaVersion; ++step) {
        execute("BEGIN IMMEDIATE");
        try {
            execute(migrations[static_cast<std::size_t>(step)]);
            // PRAGMA takes no bound value; the number is ours.
            execute(("PRAGMA user_version=" + std::to_string(step + 1)).c_str());
            execute("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

ClassStore::Statement& ClassStore::prepared(const char* sql) {
    for (auto& [text, statement] : statements_) {
        if (text == sql) {
            return *statement;
        }
    }
    statements_.emplace_back(sql, std::make_unique<Statement>(db_, sql));
    return *statements_.back().second;
}

std::string ClassStore::setting(const std::string& name, const std::string& fallback) {
    Statement& read = prepared("SELECT value FROM settings WHERE name = ?");
    read.bind(1, name);
    if (read.step()) {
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

std::vector<Round> ClassStore::rounds() {
    Statement& read = prepared(
        "SELECT id, album_size, pack_size, glued_count, pack_limit, pack_price, open FROM rounds "
        "ORDER BY id");
    std::vector<Round> found;
    while (read.step()) {
        found.push_back({read.whole(0),
                         {static_cast<int>(read.whole(1)), static_cast<int>(read.whole(2)),
                          static_cast<int>(read.whole(3)), static_cast<int>(read.whole(4)),
                          static_cast<int>(read.whole(5))},
                         read.whole(6) != 0});
    }
    read.reset();
    return found;
}

Round ClassStore::addRound(const RoundValues& values) {
    execute("BEGIN IMMEDIATE");
    try {
        prepared("UPDATE rounds SET open = 0").run();
        prepared(
            "INSERT INTO rounds(album_size, pack_size, glued_count, pack_limit, pack_price, open,"
            " created) VALUES(?, ?, ?, ?, ?, 1, ?)")
            .bind(1, values.albumSize)
            .bind(2, values.packSize)
            .bind(3, values.gluedCount)
            .bind(4, values.packLimit)
            .bind(5, values.packPrice)
            .bind(6, now())
            .run();
        const long long id = sqlite3_last_insert_rowid(db_);
        execute("COMMIT");
        return {id, values, true};
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void ClassStore::setRoundOpen(long long round, bool open) {
    execute("BEGIN IMMEDIATE");
    try {
        // One round is open at a time: the one the pupils' pages show.
        if (open) {
            prepared("UPDATE rounds SET open = 0").run();
        }
        prepared("UPDATE rounds SET open = ? WHERE id = ?")
            .bind(1, open ? 1 : 0)
            .bind(2, round)
            .run();
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void ClassStore::savePupil(const std::string& pupil, const std::string& nickname) {
    prepared(
        "INSERT INTO pupils(id, nickname) VALUES(?, ?) "
        "ON CONFLICT(id) DO UPDATE SET nickname = excluded.nickname")
        .bind(1, pupil)
        .bind(2, nickname)
        .run();
}

std::vector<std::pair<std::string, std::string>> ClassStore::pupils() {
    Statement& read = prepared("SELECT id, nickname FROM pupils ORDER BY rowid");
    std::vector<std::pair<std::string, std::string>> found;
    while (read.step()) {
        found.emplace_back(read.text(0), read.text(1));
    }
    read.reset();
    return found;
}

std::optional<std::pair<long long, long long>> ClassStore::findPost(const std::string& pupil,
                                                                    const std::string& clientId) {
    Statement& read = prepared("SELECT round, runs FROM posts WHERE pupil = ? AND client_id = ?");
    read.bind(1, pupil).bind(2, clientId);
    std::optional<std::pair<long long, long long>> found;
    if (read.step()) {
        found.emplace(read.whole(0), read.whole(1));
    }
    read.reset();
    return found;
}

long long ClassStore::addPost(const PostRecord& post, const std::vector<SimulationResult>& runs) {
    execute("BEGIN IMMEDIATE");
    try {
        Statement& insertPost = prepared(
            "INSERT INTO posts(round, pupil, client_id, kind, source, runs, time) "
            "VALUES(?, ?, ?, ?, ?, ?, ?)");
        insertPost.bind(1, post.round).bind(2, post.pupil);
        if (post.clientId.empty()) {
            insertPost.bindNull(3);
        } else {
            insertPost.bind(3, post.clientId);
        }
        insertPost.bind(4, post.kind)
            .bind(5, post.source)
            .bind(6, static_cast<long long>(runs.size()))
            .bind(7, post.time)
            .run();
        const long long id = sqlite3_last_insert_rowid(db_);
        Statement& insertRun = prepared(
            "INSERT INTO runs(post, number, packs_bought, total_cost, new_count, repeated_count,"
            " missing_count, album_complete) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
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
        execute("COMMIT");
        return id;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void ClassStore::removePupilRuns(long long round, const std::string& pupil) {
    prepared("DELETE FROM posts WHERE round = ? AND pupil = ?").bind(1, round).bind(2, pupil).run();
}

void ClassStore::eachRun(const std::function<void(const StoredRun&)>& take,
                         std::optional<long long> round) {
    Statement& read = prepared(
        "SELECT p.id, p.round, p.pupil, p.time, r.packs_bought, r.total_cost, r.new_count,"
        " r.repeated_count, r.missing_count, r.album_complete FROM posts p JOIN runs r ON"
        " r.post = p.id WHERE ? IS NULL OR p.round = ? ORDER BY p.id, r.number");
    if (round) {
        read.bind(1, *round).bind(2, *round);
    }
    try {
        StoredRun stored;
        while (read.step()) {
            stored.post = read.whole(0);
            stored.round = read.whole(1);
            stored.pupil = read.text(2);
            stored.time = read.whole(3);
            stored.run = {static_cast<int>(read.whole(4)), static_cast<int>(read.whole(5)),
                          static_cast<int>(read.whole(6)), static_cast<int>(read.whole(7)),
                          static_cast<int>(read.whole(8)), static_cast<int>(read.whole(9))};
            take(stored);
        }
    } catch (...) {
        read.reset();
        throw;
    }
    read.reset();
}

void ClassStore::addTickets(const std::vector<TicketRecord>& tickets) {
    execute("BEGIN IMMEDIATE");
    try {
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
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void ClassStore::setTicketFates(const std::vector<TicketRecord>& tickets) {
    execute("BEGIN IMMEDIATE");
    try {
        Statement& update = prepared("UPDATE tickets SET fate = ?, runs = ? WHERE id = ?");
        for (const TicketRecord& t : tickets) {
            update.bind(1, static_cast<long long>(t.fate)).bind(2, t.runs).bind(3, t.id).run();
        }
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::vector<TicketRecord> ClassStore::tickets() {
    Statement& read = prepared(
        "SELECT id, round, pupil, kind, sequence, source, fate, runs FROM tickets ORDER BY rowid");
    std::vector<TicketRecord> found;
    while (read.step()) {
        found.push_back({read.text(0), read.whole(1), read.text(2),
                         static_cast<TicketRecord::Kind>(read.whole(3)), read.whole(4),
                         read.text(5), static_cast<TicketRecord::Fate>(read.whole(6)),
                         read.whole(7)});
    }
    read.reset();
    return found;
}

void ClassStore::addMadePupil(const std::string& pupil) {
    prepared("INSERT OR IGNORE INTO made_pupils(id) VALUES(?)").bind(1, pupil).run();
}

std::vector<std::string> ClassStore::madePupils() {
    Statement& read = prepared("SELECT id FROM made_pupils");
    std::vector<std::string> found;
    while (read.step()) {
        found.push_back(read.text(0));
    }
    read.reset();
    return found;
}

}  // namespace fig::classroom
