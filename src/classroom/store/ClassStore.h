#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classroom/store/GuessRecord.h"
#include "classroom/store/Migrations.h"
#include "classroom/store/Round.h"
#include "classroom/store/StoreError.h"
#include "classroom/store/TicketRecord.h"
#include "simulation/SharedRecords.h"

struct sqlite3;
struct sqlite3_stmt;

namespace fig::classroom {

// A post as stored: who sent it, to which round, and what it was.
struct PostRecord {
    long long round = 0;
    std::string pupil;
    std::string postId;       // the page's own id of the post; empty: none given
    std::string kind;         // "canvas" or "block"
    std::string replayState;  // a canvas run's: 64 hex digits
    std::string seed;         // a block's: decimal
    long long time = 0;       // seconds since the epoch
    bool byServer = false;    // the server's replay of the pupil's ticket, not the pupil's post
};

// A post and its runs, kept together.
struct PostRuns {
    PostRecord post;
    std::vector<SimulationResult> runs;
};

// A class: one period's pupils and rounds, under a name and a code of their own.
struct ClassRecord {
    long long id = 0;
    std::string name;
    std::string nameKey;  // what two names share when the board would show them alike
    std::string code;
    long long created = 0;  // seconds since the epoch
};

struct StoredRun {
    long long post = 0;
    long long number = 0;  // the run's place in its post
    long long round = 0;
    std::string pupil;
    long long time = 0;
    bool byServer = false;
    SimulationResult run;
};

// A run as the round's export shows it: with its pupil's nickname.
struct ExportedRun {
    StoredRun stored;
    std::string nickname;
};

// What a new round is beside its values: its class, and whether it asks for guesses.
struct NewRound {
    std::optional<long long> inClass;  // none: a file's rounds before it had classes
    bool guesses = false;
};

// The class's SQLite file: WAL journal, a schema versioned by user_version and brought up
// to date step by step when opened, every write one transaction that is committed before
// it returns. Every statement is prepared with bound values. Not thread-safe: the caller
// holds one lock around it.
class ClassStore {
  public:
    // ":memory:" for a store that lives in memory only.
    explicit ClassStore(const std::string& path);
    ~ClassStore();
    ClassStore(const ClassStore&) = delete;
    ClassStore& operator=(const ClassStore&) = delete;

    // The stored setting, or `fallback` stored as it.
    std::string setting(const std::string& name, const std::string& fallback);
    // `value` stored as the setting, whatever it was.
    void replaceSetting(const std::string& name, const std::string& value);

    // Every class, in the order they were made.
    std::vector<ClassRecord> classes();
    // The class made becomes the current one and every round closes, in one transaction.
    // The first class made in a file that holds rounds or pupils of no class (kept before
    // classes were) takes them.
    ClassRecord addClass(const ClassRecord& made);
    // An earlier class becomes the current one again, with `reopen` (one of its rounds) the
    // only round open, in one transaction.
    void takeUpClass(long long id, std::optional<long long> reopen);
    // The current class's id, as the last of addClass or takeUpClass left it; nullopt: none.
    std::optional<long long> currentClass();

    std::vector<Round> rounds();
    // The other rounds close; `created` in seconds since the epoch.
    Round addRound(const AlbumParameters& values, long long created, const NewRound& kind = {});
    void setRoundOpen(long long round, bool open);
    void revealGuesses(long long round);

    void addGuess(const GuessRecord& guess);
    // Every guess stored, round by round in the order given.
    std::vector<GuessRecord> guesses();

    void savePupil(const std::string& pupil, const std::string& nickname,
                   std::optional<long long> inClass = std::nullopt);
    // id, nickname: of one class's pupils, or of every pupil.
    std::vector<std::pair<std::string, std::string>> pupils(
        std::optional<long long> inClass = std::nullopt);

    // The post's round and runs when this pupil already sent a post with this post id.
    std::optional<std::pair<long long, long long>> findPost(const std::string& pupil,
                                                            const std::string& postId);
    // The post and its runs, in one transaction; the post's id.
    // With the fates of the tickets the post settles and the server's replays of those it
    // passed over, in the same transaction.
    long long addPost(const PostRecord& post, const std::vector<SimulationResult>& runs,
                      const std::vector<TicketRecord>& fates = {},
                      const std::vector<PostRuns>& replays = {});
    // The server's replay of a ticket and the ticket's fate, in one transaction.
    void addReplay(const PostRuns& replay, const TicketRecord& fate);
    // The pupil's posts to the round, and the server's replays of their tickets with them:
    // a pupil's runs go whole, those that came back and those that did not, so that what
    // stays is still runs nobody chose.
    void removePupilRuns(long long round, const std::string& pupil);

    // Every stored run in the order the posts came, and within a post in run order.
    void eachRun(const std::function<void(const StoredRun&)>& take,
                 std::optional<long long> round = std::nullopt);
    // At most `most` runs of the round after run `number` of post `post`, in the same order.
    std::vector<ExportedRun> runsAfter(long long round, long long post, long long number,
                                       std::size_t most);

    // Tickets dealt (one transaction for them all), their fates as they change, and every
    // ticket stored, in the order dealt.
    void addTickets(const std::vector<TicketRecord>& tickets);
    void setTicketFates(const std::vector<TicketRecord>& tickets);
    std::vector<TicketRecord> tickets();
    // The pupil ids the server made (ids of older pages' own making are not among them).
    void addMadePupil(const std::string& pupil, std::optional<long long> inClass = std::nullopt);
    std::vector<std::string> madePupils(std::optional<long long> inClass = std::nullopt);

    static constexpr long long schemaVersion = schemaMigrations.size();

  private:
    class Statement;
    void checkWhole();
    void updateFates(const std::vector<TicketRecord>& tickets);
    long long insertPost(const PostRecord& post, const std::vector<SimulationResult>& runs);
    void migrate();
    Statement& prepared(const char* sql);
    static void bindClass(Statement& statement, int index, std::optional<long long> inClass);

    sqlite3* db_ = nullptr;
    std::vector<std::pair<const char*, std::unique_ptr<Statement>>> statements_;
};

}  // namespace fig::classroom
