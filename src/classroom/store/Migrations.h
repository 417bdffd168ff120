#pragma once

#include <array>

namespace fig::classroom {

// The schema's history: step n brings a file of user_version n to n + 1. A new step is
// appended, never edited: files made by earlier versions climb the same stairs. The number
// of steps is the schema's version.
inline constexpr std::array<const char*, 6> schemaMigrations{
    // 1: the first schema.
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
    // 2: a post's id and its replay state have the names the pages and the API give them;
    // a block's seed, which shared the replay state's column, has one of its own.
    "ALTER TABLE posts RENAME COLUMN client_id TO post_id;"
    "ALTER TABLE posts ADD COLUMN replay_state TEXT;"
    "ALTER TABLE posts ADD COLUMN seed TEXT;"
    "UPDATE posts SET replay_state = source WHERE kind = 'canvas';"
    "UPDATE posts SET seed = source WHERE kind = 'block';"
    "ALTER TABLE posts DROP COLUMN source;",
    // 3: the tickets the server deals, and the pupil ids it made.
    "CREATE TABLE tickets(id TEXT PRIMARY KEY, round INTEGER NOT NULL REFERENCES rounds(id),"
    " pupil TEXT NOT NULL, kind INTEGER NOT NULL, sequence INTEGER NOT NULL,"
    " source TEXT NOT NULL, fate INTEGER NOT NULL, runs INTEGER NOT NULL);"
    "CREATE TABLE made_pupils(id TEXT PRIMARY KEY) WITHOUT ROWID;",
    // 4: who ran a post's runs: its pupil, or the server, replaying a ticket that did not
    // come back (passed over, held past its time, or held when its round closed). The
    // server's runs are kept as its pupil's tickets were dealt, under that pupil's id.
    "ALTER TABLE posts ADD COLUMN ran_by TEXT NOT NULL DEFAULT 'pupil'"
    " CHECK(ran_by IN ('pupil', 'server'));",
    // 5: rounds that ask each pupil for a guess of the packs before their runs count, and
    // the guesses, one a pupil in a round.
    "ALTER TABLE rounds ADD COLUMN guesses INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE rounds ADD COLUMN guesses_revealed INTEGER NOT NULL DEFAULT 0;"
    "CREATE TABLE guesses(round INTEGER NOT NULL REFERENCES rounds(id), pupil TEXT NOT NULL,"
    " packs INTEGER NOT NULL, time INTEGER NOT NULL, PRIMARY KEY(round, pupil));",
    // 6: classes, one a period: each with a name, a code, and rounds and pupils of its own.
    // What an older file holds becomes its first class, under the code it had; the rest of
    // the program never reads that setting again.
    "CREATE TABLE classes(id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL"
    " UNIQUE, code TEXT NOT NULL UNIQUE, created INTEGER NOT NULL);"
    "INSERT INTO classes(id, name, name_key, code, created) SELECT 1, 'Turma 1', 'turma 1',"
    " value, CAST(strftime('%s', 'now') AS INTEGER) FROM settings WHERE name = 'classCode';"
    "INSERT INTO settings(name, value) SELECT 'currentClass', id FROM classes;"
    "ALTER TABLE rounds ADD COLUMN class_id INTEGER REFERENCES classes(id);"
    "ALTER TABLE pupils ADD COLUMN class_id INTEGER REFERENCES classes(id);"
    "ALTER TABLE made_pupils ADD COLUMN class_id INTEGER REFERENCES classes(id);"
    "UPDATE rounds SET class_id = (SELECT id FROM classes);"
    "UPDATE pupils SET class_id = (SELECT id FROM classes);"
    "UPDATE made_pupils SET class_id = (SELECT id FROM classes);"
    "DELETE FROM settings WHERE name = 'classCode';",
};

}  // namespace fig::classroom
