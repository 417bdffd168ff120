// The class's SQLite file on its own: its schema's steps, a file of a newer program, the
// removal of one pupil's runs, and every write whole or not at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classroom/ClassServerFixture.h"
#include "classroom/store/ClassStore.h"
#include "classroom/store/StoreFile.h"

namespace fig::classroom::test {
namespace {

// Only carried from column to column and compared; no test here replays it.
const std::string canvasState(64, 'a');

// Ten packs give {10, 1000, 10, 40, 0, 1}: the fourth value is five a pack less the third, as in
// the rows of writeFirstSchema, where 40 * 5 - 102 is 98. The tests tell runs apart by their
// packs, so each should have its own number.
std::vector<SimulationResult> runsOfPacks(std::vector<int> packs) {
    std::vector<SimulationResult> runs;
    for (const int p : packs) {
        runs.push_back({p, p * 100, 10, p * 5 - 10, 0, 1});
    }
    return runs;
}

// Kind, seed and time are the same for every post, so tests tell posts apart by round, pupil and
// post id. Leaving the id out makes a post that may be repeated.
PostRecord post(long long round, const std::string& pupil, const std::string& postId = "") {
    PostRecord record;
    record.round = round;
    record.pupil = pupil;
    record.postId = postId;
    record.kind = "block";
    record.seed = "7";
    record.time = 1'700'000'000;
    return record;
}

// Every stored run's pupil and packs, round by round: "ROUND:PUPIL:PACKS ...".
std::string runsIn(ClassStore& store) {
    // Runs stand in the order eachRun gives them, so a comparison checks order as well as content.
    // Two runs of one pupil read "1:ana:10 1:ana:11".
    std::string seen;
    store.eachRun([&seen](const StoredRun& run) {
        seen += (seen.empty() ? "" : " ") + std::to_string(run.round) + ":" + run.pupil + ":" +
                std::to_string(run.run.packsBought);
    });
    return seen;
}

TEST(ClassStore, ANewFileHasTheNewestSchema) {
    const TemporaryFolder folder;
    const std::string path = (folder.path() / "class.sqlite").string();
    { const ClassStore store(path); }
    // The store was closed at the end of its braces, so this second connection sees what was
    // really left in the file.
    StoreFile file(path);
    EXPECT_EQ(file.column("PRAGMA user_version"), std::to_string(ClassStore::schemaVersion));
    // Rows come back joined by a bar. Ordering by cid gives the table's own order, in which
    // columns added by ALTER TABLE stand last.
    EXPECT_EQ(file.column("SELECT name FROM pragma_table_info('posts') ORDER BY cid"),
              "id|round|pupil|post_id|kind|runs|time|replay_state|seed|ran_by");
}

// A file as the first version of the program left it: one canvas post with its post id,
// one block post without.
void writeFirstSchema(StoreFile& file) {
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(file.run(schemaMigrations[0])) << file.error;
    // The version is written by hand, since it tells the store which steps are still to run. In
    // this schema one column of posts holds the canvas post's state or the block post's seed. That
    // seed is the largest unsigned 64-bit number, too large for an SQLite integer, so it has to
    // survive as text.
    ASSERT_TRUE(
        file.run("PRAGMA user_version=1;"
                 "INSERT INTO rounds VALUES(1, 102, 5, 0, 500, 100, 1, 1700000000);"
                 "INSERT INTO pupils VALUES('pupil-aaaaaaaaaaaaaaaa', 'Ana');"
                 "INSERT INTO posts VALUES(1, 1, 'pupil-aaaaaaaaaaaaaaaa', 'post-0123456789abcdef',"
                 " 'canvas', '" +
                 canvasState +
                 "', 1, 1700000001);"
                 "INSERT INTO posts VALUES(2, 1, 'pupil-aaaaaaaaaaaaaaaa', NULL, 'block',"
                 " '18446744073709551615', 2, 1700000002);"
                 "INSERT INTO runs VALUES(1, 0, 40, 4000, 102, 98, 0, 1);"
                 "INSERT INTO runs VALUES(2, 0, 50, 5000, 102, 148, 0, 1);"
                 "INSERT INTO runs VALUES(2, 1, 60, 6000, 102, 198, 0, 1);"))
        << file.error;
}

TEST(ClassStore, AFileOfTheFirstSchemaClimbsToTheNewestWithEveryPost) {
    const TemporaryFolder folder;
    const std::string path = (folder.path() / "class.sqlite").string();
    {
        StoreFile file(path);
        writeFirstSchema(file);
    }
    {
        // Opening the store is what runs the missing steps; nothing else in the test asks for
        // them.
        ClassStore store(path);
        EXPECT_EQ(runsIn(store),
                  "1:pupil-aaaaaaaaaaaaaaaa:40 1:pupil-aaaaaaaaaaaaaaaa:50 "
                  "1:pupil-aaaaaaaaaaaaaaaa:60");
        const auto again = store.findPost("pupil-aaaaaaaaaaaaaaaa", "post-0123456789abcdef");
        ASSERT_TRUE(again);
        // The pair is the post's round and its number of runs: round 1, with the single run of 40
        // packs.
        EXPECT_EQ(*again, std::make_pair(1LL, 1LL));
        ASSERT_EQ(store.rounds().size(), 1U);
        // The round's columns were written as 102, 5, 0, 500 and 100, so this also shows that none
        // changed places on the way.
        EXPECT_EQ(store.rounds()[0].values, defaultParameters);
    }
    StoreFile file(path);
    EXPECT_EQ(file.column("PRAGMA user_version"), std::to_string(ClassStore::schemaVersion));
    EXPECT_EQ(file.column("SELECT post_id FROM posts ORDER BY id"), "post-0123456789abcdef|NULL");
    // The old shared column is split by the kind of post: the canvas post keeps its state and has
    // no seed, the block post the reverse.
    EXPECT_EQ(file.column("SELECT replay_state FROM posts ORDER BY id"), canvasState + "|NULL");
    EXPECT_EQ(file.column("SELECT seed FROM posts ORDER BY id"), "NULL|18446744073709551615");
}

// The fourth step: every post made before it is its pupil's own, and a post says who ran it
// with one of two words only.
TEST(ClassStore, ThePostsOfAThirdSchemaFileAreThePupilsAndTheServersAreToldApart) {
    const TemporaryFolder folder;
    const std::string path = (folder.path() / "class.sqlite").string();
    {
        StoreFile file(path);
        writeFirstSchema(file);
        // schemaMigrations[n] takes a file from version n to n + 1, so entries 1 and 2 lead from
        // the first schema to the third.
        ASSERT_TRUE(file.run(std::string(schemaMigrations[1]) + schemaMigrations[2] +
                             "PRAGMA user_version=3;"))
            << file.error;
    }
    {
        ClassStore store(path);
        PostRecord replay;
        replay.round = 1;
        replay.pupil = "pupil-aaaaaaaaaaaaaaaa";
        replay.kind = "canvas";
        replay.replayState = canvasState;
        // The one field that sets this post apart from the pupil's own; it is stored as the word
        // 'server' in ran_by.
        replay.byServer = true;
        store.addReplay({replay, {{70, 7000, 102, 248, 0, 1}}}, {});
        std::string runners;
        store.eachRun([&](const StoredRun& run) { runners += run.byServer ? "s" : "p"; });
        // Three runs from the old file, one of the canvas post and two of the block, then the
        // server's one.
        EXPECT_EQ(runners, "ppps");
    }
    StoreFile file(path);
    EXPECT_EQ(file.column("SELECT ran_by FROM posts ORDER BY id"), "pupil|pupil|server");
    // Plain SQL goes round ClassStore, so it is the table itself that has to refuse a third word.
    EXPECT_FALSE(file.run("UPDATE posts SET ran_by = 'robot' WHERE id = 1"));
}

// A step that fails leaves the file as it was, at its old version, for a fixed program.
TEST(ClassStore, AStepThatFailsLeavesTheFileAsItWas) {
    const TemporaryFolder folder;
    const std::string path = (folder.path() / "class.sqlite").string();
    {
        StoreFile file(path);
        writeFirstSchema(file);
        // The second step adds this column: here it is already, so the step fails midway.
        ASSERT_TRUE(file.run("ALTER TABLE posts ADD COLUMN seed TEXT")) << file.error;
    }
    // Braces are needed: ClassStore(path) as a statement would declare a variable named path
    // rather than open the file.
    EXPECT_THROW(ClassStore{path}, StoreError);
    StoreFile file(path);
    EXPECT_EQ(file.column("PRAGMA user_version"), "1");
    // The old name client_id still answers and neither new column exists below, so nothing of the
    // failed step was kept, not even the parts that had worked.
    EXPECT_EQ(file.column("SELECT client_id FROM posts ORDER BY id"), "post-0123456789abcdef|NULL");
    EXPECT_EQ(file.column("SELECT count(*) FROM pragma_table_info('posts')"
                          " WHERE name IN ('post_id', 'replay_state')"),
              "0");
}

// The fourth step on a file the third version left: its rounds ask for no guesses, and the
// guesses' table takes one a pupil in a round.
TEST(ClassStore, TheGuessesStepKeepsTheOldRoundsAsTheyWere) {
    const TemporaryFolder folder;
    const std::string path = (folder.path() / "class.sqlite").string();
    {
        StoreFile file(path);
        // Starting from an empty file, entries 0 to 2 build the third version's tables; the
        // version number is then set by hand.
        for (std::size_t step = 0; step < 3; ++step) {
            ASSERT_TRUE(file.run(schemaMigrations[step])) << file.error;
        }
        ASSERT_TRUE(
            file.run("PRAGMA user_version=3;"
                     "INSERT INTO rounds VALUES(1, 102, 5, 0, 500, 100, 1, 1700000000);"))
            << file.error;
    }
    {
        ClassStore store(path);
        ASSERT_EQ(store.rounds().size(), 1U);
        EXPECT_FALSE(store.rounds()[0].guesses);
        EXPECT_FALSE(store.rounds()[0].guessesRevealed);
        // The true in the last argument is what makes the round ask for guesses.
        const Round asking = store.addRound(defaultParameters, 2, {std::nullopt, true});
        EXPECT_TRUE(asking.guesses);
        store.addGuess({asking.id, "ana", 130, 1'700'000'100});
        store.addGuess({asking.id, "bia", 90, 1'700'000'101});
        // The same pupil and round with another number: refused, not taken as a correction. The
        // 130 read back below shows that the first guess stands.
        EXPECT_THROW(store.addGuess({asking.id, "ana", 131, 1'700'000'102}), StoreError);
        store.revealGuesses(asking.id);
    }
    // Opened anew, so that the rounds and guesses below come from the file and not from what the
    // first store held in memory.
    ClassStore store(path);
    const auto rounds = store.rounds();
    ASSERT_EQ(rounds.size(), 2U);
    EXPECT_FALSE(rounds[0].guesses);
    EXPECT_TRUE(rounds[1].guesses);
    EXPECT_TRUE(rounds[1].guessesRevealed);
    // Revealing the guesses leaves their round open, while the older round is closed once a newer
    // one has been added.
    EXPECT_TRUE(rounds[1].open);
    EXPECT_FALSE(rounds[0].open);
    const auto guesses = store.guesses();
    // Two and not three: the refused guess left no row behind.
    ASSERT_EQ(guesses.size(), 2U);
    EXPECT_EQ(guesses[0].pupil, "ana");
    EXPECT_EQ(guesses[0].packs, 130);
    EXPECT_EQ(guesses[1].pupil, "bia");
    EXPECT_EQ(guesses[1].time, 1'700'000'101);
    StoreFile file(path);
    EXPECT_EQ(file.column("PRAGMA user_version"), std::to_string(ClassStore::schemaVersion));
}

TEST(ClassStore, AFileOfANewerProgramIsRefusedAndLeftAlone) {
    const TemporaryFolder folder;
    const std::string path = (folder.path() / "class.sqlite").string();
    // One past the newest version known here, so the test stays right when a step is added.
    const std::string newer = std::to_string(ClassStore::schemaVersion + 1);
    {
        StoreFile file(path);
        ASSERT_TRUE(file.run("CREATE TABLE future(x); PRAGMA user_version=" + newer)) << file.error;
    }
    // Caught by hand rather than with EXPECT_THROW, because the message has to be read: it must
    // tell the user that the file is newer.
    try {
        const ClassStore store(path);
        ADD_FAILURE() << "a newer file was opened";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("newer"), std::string::npos) << error.what();
    }
    StoreFile file(path);
    EXPECT_EQ(file.column("PRAGMA user_version"), newer);
    // sqlite_master lists every table and index, so a table made before the version was checked
    // would appear beside "future".
    EXPECT_EQ(file.column("SELECT group_concat(name) FROM sqlite_master"), "future");
}

// A file as the third version left it: a class code in its settings, two rounds, a pupil
// the server made. It becomes the file's first class, under the same code.
TEST(ClassStore, AFileOfOneClassBecomesItsFirstClassWithItsCodeRoundsAndPupils) {
    const TemporaryFolder folder;
    const std::string path = (folder.path() / "class.sqlite").string();
    {
        StoreFile file(path);
        writeFirstSchema(file);
        // writeFirstSchema has already applied entry 0 and set version 1, so the steps start at 1;
        // version 3 is written over it below.
        for (std::size_t step = 1; step < 3; ++step) {
            ASSERT_TRUE(file.run(schemaMigrations[step])) << file.error;
        }
        ASSERT_TRUE(
            file.run("PRAGMA user_version=3;"
                     "INSERT INTO settings VALUES('classCode', 'K7XMPQ');"
                     "INSERT INTO rounds VALUES(2, 50, 5, 0, 100, 100, 0, 1700000100);"
                     "INSERT INTO made_pupils VALUES('pupil-aaaaaaaaaaaaaaaa');"))
            << file.error;
    }
    {
        ClassStore store(path);
        const auto classes = store.classes();
        ASSERT_EQ(classes.size(), 1U);
        EXPECT_EQ(classes[0].code, "K7XMPQ");
        // The old file had a code but no name for its class, so the step supplies this one.
        EXPECT_EQ(classes[0].name, "Turma 1");
        EXPECT_EQ(store.currentClass(), classes[0].id);
        // Both rounds, the one from writeFirstSchema and the one added above, must belong to the
        // class.
        for (const Round& round : store.rounds()) {
            EXPECT_EQ(round.classId, classes[0].id) << round.id;
        }
        EXPECT_EQ(store.pupils(classes[0].id).size(), 1U);
        // The mark of a pupil made by the server has to survive the move, or it would pass for one
        // who joined.
        EXPECT_EQ(store.madePupils(classes[0].id),
                  std::vector<std::string>{"pupil-aaaaaaaaaaaaaaaa"});
        EXPECT_EQ(runsIn(store),
                  "1:pupil-aaaaaaaaaaaaaaaa:40 1:pupil-aaaaaaaaaaaaaaaa:50 "
                  "1:pupil-aaaaaaaaaaaaaaaa:60");
    }
    StoreFile file(path);
    EXPECT_EQ(file.column("PRAGMA user_version"), std::to_string(ClassStore::schemaVersion));
    // The code now lives with its class; a copy left in the settings could come to disagree with
    // it.
    EXPECT_EQ(file.column("SELECT count(*) FROM settings WHERE name = 'classCode'"), "0");
}

// A file with no class code yet (never served) gets no class from the step; the first
// class made takes its rounds and pupils.
TEST(ClassStore, TheFirstClassMadeTakesTheRoundsOfNoClass) {
    const TemporaryFolder folder;
    const std::string path = (folder.path() / "class.sqlite").string();
    {
        StoreFile file(path);
        writeFirstSchema(file);
    }
    ClassStore store(path);
    EXPECT_TRUE(store.classes().empty());
    // A classId of 0 means that the round belongs to no class yet.
    EXPECT_EQ(store.rounds().at(0).classId, 0);
    // The 0 stands in the place of the id, which the store assigns; the returned record carries
    // the real one.
    const ClassRecord made = store.addClass({0, "Manhã", "manhã", "ABCDEF", 1});
    EXPECT_EQ(store.rounds().at(0).classId, made.id);
    // The adopted round comes into the class closed.
    EXPECT_EQ(store.rounds().at(0).open, false);
    EXPECT_EQ(store.pupils(made.id).size(), 1U);
    // The newest class becomes the current one, but it takes no pupils, since the first class
    // already has them.
    const ClassRecord second = store.addClass({0, "Tarde", "tarde", "GHJKMN", 2});
    EXPECT_EQ(store.currentClass(), second.id);
    EXPECT_TRUE(store.pupils(second.id).empty());
    // The third value is the name in small letters. "Tarde" and "tarde" share it, so the class is
    // refused although its code is new and its name is written differently.
    EXPECT_THROW(store.addClass({0, "tarde", "tarde", "PQRSTU", 3}), StoreError);
}

TEST(ClassStore, RemovingAPupilsRunsInOneRoundLeavesTheirOtherRoundsAndOtherPupils) {
    // SQLite keeps this database in memory and drops it with the store, so no folder is needed.
    ClassStore store(":memory:");
    store.savePupil("ana", "Ana");
    store.savePupil("bia", "Bia");
    const long long first = store.addRound(defaultParameters, 1).id;
    store.addPost(post(first, "ana"), runsOfPacks({10, 11}));
    store.addPost(post(first, "bia"), runsOfPacks({20}));
    const long long second = store.addRound(defaultParameters, 2).id;
    store.addPost(post(second, "ana"), runsOfPacks({30, 31, 32}));
    store.addPost(post(second, "bia"), runsOfPacks({40}));

    store.removePupilRuns(first, "ana");
    // Seven runs went in and two are gone: those of 10 and 11 packs. The other pupil's run in that
    // round and the same pupil's three in the second remain.
    EXPECT_EQ(runsIn(store), "1:bia:20 2:ana:30 2:ana:31 2:ana:32 2:bia:40");
    // A pupil without runs is no error; the call changes nothing.
    store.removePupilRuns(second, "nobody");
    EXPECT_EQ(runsIn(store), "1:bia:20 2:ana:30 2:ana:31 2:ana:32 2:bia:40");
}

TEST(ClassStore, APostIdIsFoundForItsPupilOnly) {
    ClassStore store(":memory:");
    store.savePupil("ana", "Ana");
    store.savePupil("bia", "Bia");
    const long long round = store.addRound(defaultParameters, 1).id;
    store.addPost(post(round, "ana", "post-0000000000000001"), runsOfPacks({10, 11}));
    // Posts without an id are never taken for one another.
    store.addPost(post(round, "ana"), runsOfPacks({12}));
    store.addPost(post(round, "ana"), runsOfPacks({13}));
    // The 2 counts the runs of this one post, even though the pupil has four in the round by now.
    EXPECT_EQ(store.findPost("ana", "post-0000000000000001"), std::make_pair(round, 2LL));
    // An id counts only together with its pupil, so another pupil asking with it learns of no
    // post.
    EXPECT_FALSE(store.findPost("bia", "post-0000000000000001"));
    EXPECT_FALSE(store.findPost("ana", "post-0000000000000002"));
    // The same id again from the same pupil is refused whole: neither post nor runs.
    EXPECT_THROW(store.addPost(post(round, "ana", "post-0000000000000001"), runsOfPacks({99})),
                 StoreError);
    // The run of 99 packs is absent, so a refused post leaves no runs without a post behind.
    EXPECT_EQ(runsIn(store), "1:ana:10 1:ana:11 1:ana:12 1:ana:13");
}

}  // namespace
}  // namespace fig::classroom::test
