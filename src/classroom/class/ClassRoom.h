#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "classroom/class/ClassNames.h"
#include "classroom/class/Guesses.h"
#include "classroom/class/Presence.h"
#include "classroom/class/Pupils.h"
#include "classroom/class/RoundTally.h"
#include "classroom/class/Tickets.h"
#include "classroom/store/ClassStore.h"
#include "classroom/store/Round.h"
#include "experiment/theory/LoneTheory.h"
#include "platform/Random.h"

namespace fig::classroom {

// Bounds on what one pupil may send.
struct PostLimits {
    std::uint64_t postsPerMinute = 120;
    std::uint64_t runsPerMinute = 200'000;
    std::uint64_t runsPerPost = 100'000;
    // Replays at once, whoever sends them: pupil ids are the pages' own, so only a bound on
    // the whole server keeps a flood of made-up pupils from taking every core.
    unsigned replaysAtOnce = 4;
    // How long a dealt canvas ticket may stay in a pupil's hand: past it the server runs the
    // ticket itself, so that holding tickets to post only the short runs until the close
    // moves nothing. A page that runs it later is told its run was already counted.
    std::chrono::milliseconds ticketLife = std::chrono::minutes(5);
};

// A post already read and checked for its form; what it claims is not yet trusted.
struct RunPost {
    std::string pupil;
    std::string nickname;
    std::string postId;  // the page's own id of the post, so a post sent again counts once
    std::string ticket;  // the ticket its randomness was dealt with
    long long round = 0;
    bool canvas = true;
    // canvas
    AlbumParameters values;
    bool valuesGiven = true;
    Random::State replayState{};
    SimulationResult report;
    // block
    std::uint64_t seed = 0;
    std::uint64_t runs = 1;
    std::uint64_t packsTotal = 0;
    std::uint64_t completeCount = 0;
};

// Why a post was not taken. The class says only why; the API words it for the pupil and
// gives it its status.
enum class PostRefusal {
    runsOutOfBounds,       // no runs, or more than a post may hold
    stuckState,            // a replay state the generator could never leave
    roundNotOpen,          // no such round, or it is closed
    otherValues,           // values that are not the round's
    roundClosedMeanwhile,  // the round closed while the post was replayed
    tooManyPosts,          // past the pupil's pace for this minute
    serverBusy,            // every replay slot stayed taken
    stopping,              // the server is stopping
    runDiffers,            // a canvas run's figures are not its replay's
    runsDiffer,            // a block's totals are not its replay's
    replayTooLong,         // past the work any honest run of the round needs
    notKept,               // the data file took no more (a full disk)
    ticket,                // a ticket not dealt, not this pupil's or round's, or used
    countedOtherwise,      // the server ran the ticket itself, with other runs than these
    guessFirst,            // the round asks for the pupil's guess before any run
    noGuesses,             // a guess for a round that asks for none
    guessesRevealed,       // a guess after the teacher revealed the round's guesses
    guessOutOfRange,       // packs no run of the round buys: fewer than any can, past the limit
    guessGiven,            // a second guess, other than the pupil's first
    classEnded,            // the code of an earlier class: the teacher started a new one
};

// A guess taken (or refused), and the pupil's guess the round keeps.
struct GuessOutcome {
    std::optional<PostRefusal> refusal;
    std::optional<long long> kept;  // this guess, or the pupil's first one
    GuessRange range;
};

struct PostOutcome {
    std::optional<PostRefusal> refusal;  // none: taken (or taken before, the same post)
    long long round = 0;
    std::uint64_t accepted = 0;
    std::string reason;         // the refusal said more precisely, when it can be
    long long waitSeconds = 0;  // tooManyPosts: when the pupil's pace lets the post in
    // Taken as already in the pool: the server had run its ticket itself, to the same runs.
    bool alreadyCounted = false;
};

// A round's figures for the board, taken under the lock.
struct RoundView {
    Round round;
    std::uint64_t runs = 0;
    std::uint64_t completeRuns = 0;
    double meanPacks = 0;
    double packsDeviation = 0;
    std::vector<std::uint64_t> packCounts;
    struct Pupil {
        std::string pupil;
        std::string nickname;
        std::uint64_t runs = 0;
        double meanPacks = 0;
        TicketCounts tickets;
        long long seenAgo = -1;  // seconds since the pupil's page was heard; -1: not yet
        bool here = false;       // a page of theirs follows the class now
        bool left = false;       // their page closed
    };
    std::vector<Pupil> pupils;
    TicketCounts tickets;                 // the whole round's
    std::uint64_t abandonedReplayed = 0;  // runs of abandoned tickets the server pooled itself
    std::uint64_t awaitingReplay = 0;     // abandoned canvas tickets of the class not replayed yet
    std::vector<std::pair<std::uint64_t, double>> trail;
    std::shared_ptr<const LoneRunTheory> theory;
    GuessFigures guesses;  // a round that asks for guesses
};

// What starting a class came to: the class, whether it was made now (rather than an earlier
// one taken up again), or why it was not started.
struct ClassStart {
    ClassRecord started;
    bool made = false;
    std::string refusal;
};

// Whose code a pupil's request gives.
enum class CodeOwner { current, earlier, none };

// A class as the board lists it: its rounds and the runs each holds.
struct ClassSummary {
    ClassRecord record;
    bool current = false;
    std::vector<std::pair<Round, std::uint64_t>> rounds;
};

// The classes, one a period, each with its own code, pupils, nicknames and rounds; one is
// current: the one the pupils' pages join and the board shows. Earlier classes stay in the
// store with their rounds and runs (their CSV can still be had), but their codes no longer
// let a pupil in. Every call is safe from any thread; a post's replay runs outside the lock.
class ClassRoom {
  public:
    // Where the class writes a line for the teacher's terminal (a replay given up, say).
    using LogLine = std::function<void(const std::string&)>;
    ClassRoom(std::unique_ptr<ClassStore> store, PostLimits limits = {}, LogLine log = {});
    // The clock the pupils' pace is kept by: the system's steady clock unless a test gives
    // another, to cross the pace's minute without waiting for it.
    using PaceClock = std::function<std::chrono::steady_clock::time_point()>;
    void usePaceClock(PaceClock clock) { paceClock_ = std::move(clock); }

    // The current class's code.
    [[nodiscard]] std::string code() const;
    [[nodiscard]] ClassRecord currentClass() const;
    [[nodiscard]] long long currentClassId() const;
    [[nodiscard]] CodeOwner ownerOf(const std::string& code) const;
    // A class named `name` (empty: the next "Turma N") starts: a new one with a new code, no
    // pupils and a round of the default values open, or, when `takeUp` and a class has that
    // name, that class again with its last round open. Either way the class that was current
    // ends. Without `takeUp`, a name already given is refused.
    ClassStart startClass(const std::string& name, bool takeUp);
    [[nodiscard]] std::vector<ClassSummary> classes() const;
    // The bounds the class was made with; the API reads them from here.
    [[nodiscard]] const PostLimits& limits() const { return limits_; }
    [[nodiscard]] std::optional<Round> openRound() const;
    // The current class's rounds.
    [[nodiscard]] std::vector<Round> rounds() const;
    [[nodiscard]] std::optional<Round> round(long long id) const;

    void join(const std::string& pupil, const std::string& nickname);
    // A pupil joins, or changes nickname (see Pupils::enter).
    Entry enter(const std::string& pupil, const std::string& nickname);
    [[nodiscard]] bool madePupil(const std::string& pupil) const;
    [[nodiscard]] std::string nicknameOf(const std::string& pupil) const;
    // The pupil's tickets of the open round `round` not used yet, new ones dealt first when
    // fewer than a batch are held; nullopt when the round is not open, or awaits the
    // pupil's guess.
    std::optional<std::vector<TicketRecord>> deal(const std::string& pupil, long long round,
                                                  TicketRecord::Kind kind);
    PostOutcome post(const RunPost& post);

    Round addRound(const AlbumParameters& values, bool guesses = false);
    bool setRoundOpen(long long id, bool open);  // false: no such round in the current class

    // The pupil's guess of the packs that fill the album, in the open round `round`; the
    // same guess sent again is taken as before, another one refused.
    GuessOutcome guess(const std::string& pupil, long long round, long long packs);
    // Whether the round still waits for the pupil's guess before dealing them tickets: it
    // asks for guesses, they are not revealed yet, and the pupil has given none.
    [[nodiscard]] bool awaitsGuess(const std::string& pupil, long long round) const;
    // The board shows the round's guesses and no more are taken; false when the round does
    // not exist or asks for none.
    bool revealGuesses(long long round);
    bool removePupilRuns(long long round, const std::string& pupil);

    [[nodiscard]] std::optional<RoundView> view(long long round) const;

    // Who is here (Presence): a request of a pupil's, a page's stream opening or ending, a
    // page that said it closed. What the board shows of it changes the class.
    void pupilSeen(const std::string& pupil);
    void pupilFollows(const std::string& pupil, bool following);
    void pupilLeaves(const std::string& pupil);
    // What a pupil's page follows: the open round, how many times the teacher took runs out
    // of the board, and the rounds this pupil's were taken out of.
    struct PupilView {
        std::optional<Round> round;
        std::uint64_t removals = 0;
        std::vector<long long> removedFrom;
    };
    [[nodiscard]] PupilView pupilView(const std::string& pupil) const;
    // The round's stored runs as CSV (the experiment's columns, then pupil, nickname, time
    // and who ran it, pupil or server), a page at a time: each call gives the next page,
    // the columns' line first, and an empty text at the end. The lock is held for one page
    // only, so an export never holds up the posts, and one given up reads no further.
    class CsvPages;
    std::optional<CsvPages> csvPages(long long round);
    // The whole export in one text (tests and small rounds).
    std::optional<std::string> csv(long long round);
    // The round's guesses as CSV: pupil, nickname, guess, time.
    std::optional<std::string> guessesCsv(long long round);

    // The server's own replays: tickets held past their time are abandoned, and abandoned
    // tickets are replayed (one at a time, within the replay slots) and their runs stored
    // and pooled. Works for a bounded while and returns when it should be called again
    // (nullopt: when the alarm says). Called on the server's pool, one call at a time.
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> replayDue();
    // Told when replayDue should next be called, if earlier than it was told before; set
    // before the class serves. It may be called with the class's lock held: it must only
    // hand the time on (to a timer), never call back into the class.
    using ReplayAlarm = std::function<void(Clock::time_point)>;
    void onReplayDue(ReplayAlarm alarm);

    // Changes so far; waitForChange returns once it passes `seen` or after `timeout`, or
    // when the class closes.
    [[nodiscard]] std::uint64_t changes() const;
    std::uint64_t waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) const;
    void close();
    [[nodiscard]] bool closed() const;

    [[nodiscard]] std::shared_ptr<const LoneRunTheory> theory(const AlbumParameters& values) const;

  private:
    struct Sent {
        Clock::time_point when;
        std::uint64_t runs;
    };
    std::optional<PostOutcome> admit(const RunPost& post, std::uint64_t runs,
                                     std::optional<TicketRecord>& ranByServer);
    PostOutcome lateReplay(const RunPost& post, const TicketRecord& ticket,
                           const AlbumParameters& values);
    std::string csvPage(long long round, const AlbumParameters& values, long long& post,
                        long long& number);
    void expireDue(Clock::time_point now);
    std::optional<TicketRecord> nextReplay(AlbumParameters& values);
    bool replayTicket(const TicketRecord& ticket, const AlbumParameters& values);
    std::optional<Clock::time_point> nextAlarm();
    void ask(Clock::time_point when);
    std::optional<PostOutcome> replay(const RunPost& post, const AlbumParameters& values,
                                      std::vector<SimulationResult>& replayed) const;
    std::optional<PostOutcome> earlier(const RunPost& post);
    std::optional<PostOutcome> keep(
        const RunPost& post, const Round& target, const std::vector<SimulationResult>& replayed,
        const std::map<std::string, std::vector<SimulationResult>>& passedRuns);
    void rebuild(std::optional<long long> round);
    void poolAbandoned(long long round, const std::vector<SimulationResult>& runs);
    std::unique_ptr<unsigned, std::function<void(unsigned*)>> replayEnds();
    std::unique_ptr<Tickets, std::function<void(Tickets*)>> releasedAtTheEnd(
        const std::string& ticket);
    std::vector<PostRuns> passedOverRuns(
        const Round& round, const std::vector<TicketRecord>& settled,
        const std::map<std::string, std::vector<SimulationResult>>& passedRuns);
    std::optional<PostOutcome> replayPassedOver(
        std::vector<TicketRecord>& passed, const AlbumParameters& values, std::uint64_t runs,
        std::map<std::string, std::vector<SimulationResult>>& replayed) const;
    void addTicketCounts(RoundView& view) const;
    [[nodiscard]] std::optional<PostRefusal> guessRefusal(const Round* round,
                                                          const std::string& pupil,
                                                          long long packs) const;
    [[nodiscard]] bool waitsForGuess(const Round& round, const std::string& pupil) const;
    void addPresence(RoundView& view) const;
    void abandonClosedRoundsTickets();
    void changed();
    void takeUpClass(const ClassRecord& chosen);
    ClassRecord madeClass(const ClassName& name);
    const ClassRecord& current() const;
    Round* findRound(long long id);
    [[nodiscard]] const Round* findRound(long long id) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable change_;
    std::condition_variable replaySlot_;
    std::unique_ptr<ClassStore> store_;
    PostLimits limits_;
    std::vector<ClassRecord> classes_;
    long long current_ = 0;
    std::vector<Round> rounds_;  // every class's
    std::map<long long, RoundTally> tallies_;
    std::map<std::string, std::string> nicknames_;
    Pupils pupils_{{}, {}};
    Tickets tickets_;
    Guesses guesses_;
    Presence presence_;
    std::uint64_t removals_ = 0;
    std::map<std::string, std::vector<long long>> removedFrom_;
    std::map<std::string, std::deque<Sent>> sent_;
    mutable std::map<std::vector<double>, std::shared_ptr<const LoneRunTheory>> theories_;
    std::uint64_t changes_ = 0;
    bool closed_ = false;
    // Set with closed_; read by replays outside the lock, so that none outlives a stop.
    std::atomic<bool> stopping_{false};
    unsigned replaying_ = 0;
    LogLine log_;
    PaceClock paceClock_ = [] { return std::chrono::steady_clock::now(); };
    // The held tickets' deadlines, the earliest first; a ticket no longer held is passed by.
    std::set<std::pair<Clock::time_point, std::string>> deadlines_;
    ReplayAlarm alarm_;
    std::optional<Clock::time_point> alarmAt_;  // the earliest time the alarm was told
    std::mutex replayingDue_;                   // one replayDue at a time
};

class ClassRoom::CsvPages {
  public:
    CsvPages(ClassRoom& room, long long round, const AlbumParameters& values)
        : room_(&room), round_(round), values_(values) {}
    // The next page; empty at the end.
    std::string next();

  private:
    ClassRoom* room_;
    long long round_;
    AlbumParameters values_;
    bool started_ = false;
    bool ended_ = false;
    long long post_ = 0;
    long long number_ = -1;
};

}  // namespace fig::classroom
