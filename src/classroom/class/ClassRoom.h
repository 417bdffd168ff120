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
#include <string>
#include <vector>

#include "classroom/class/Presence.h"
#include "classroom/class/Pupils.h"
#include "classroom/class/RoundTally.h"
#include "classroom/class/Tickets.h"
#include "classroom/store/ClassStore.h"
#include "classroom/store/RoundValues.h"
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
    RoundValues values;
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
};

struct PostOutcome {
    std::optional<PostRefusal> refusal;  // none: taken (or taken before, the same post)
    long long round = 0;
    std::uint64_t accepted = 0;
    std::string reason;         // the refusal said more precisely, when it can be
    long long waitSeconds = 0;  // tooManyPosts: when the pupil's pace lets the post in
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
    std::vector<std::pair<std::uint64_t, double>> trail;
    std::shared_ptr<const LoneRunTheory> theory;
};

// The class: its rounds, pupils and pooled runs, kept in the store and tallied in memory.
// Every call is safe from any thread; a post's replay runs outside the lock.
class ClassRoom {
  public:
    // Where the class writes a line for the teacher's terminal (a replay given up, say).
    using LogLine = std::function<void(const std::string&)>;
    ClassRoom(std::unique_ptr<ClassStore> store, PostLimits limits = {}, LogLine log = {});
    // The clock the pupils' pace is kept by: the system's steady clock unless a test gives
    // another, to cross the pace's minute without waiting for it.
    using PaceClock = std::function<std::chrono::steady_clock::time_point()>;
    void usePaceClock(PaceClock clock) { paceClock_ = std::move(clock); }

    [[nodiscard]] const std::string& code() const { return code_; }
    // The bounds the class was made with; the API reads them from here.
    [[nodiscard]] const PostLimits& limits() const { return limits_; }
    [[nodiscard]] std::optional<Round> openRound() const;
    [[nodiscard]] std::vector<Round> rounds() const;
    [[nodiscard]] std::optional<Round> round(long long id) const;

    void join(const std::string& pupil, const std::string& nickname);
    // A pupil joins, or changes nickname (see Pupils::enter).
    Entry enter(const std::string& pupil, const std::string& nickname);
    [[nodiscard]] bool madePupil(const std::string& pupil) const;
    [[nodiscard]] std::string nicknameOf(const std::string& pupil) const;
    // The pupil's tickets of the open round `round` not used yet, new ones dealt first when
    // fewer than a batch are held; nullopt when the round is not open.
    std::optional<std::vector<TicketRecord>> deal(const std::string& pupil, long long round,
                                                  TicketRecord::Kind kind);
    PostOutcome post(const RunPost& post);

    Round addRound(const RoundValues& values);
    bool setRoundOpen(long long id, bool open);  // false: no such round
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
    // The round's stored runs as CSV (the experiment's columns, then pupil, nickname, time).
    std::optional<std::string> csv(long long round);

    // Changes so far; waitForChange returns once it passes `seen` or after `timeout`, or
    // when the class closes.
    [[nodiscard]] std::uint64_t changes() const;
    std::uint64_t waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) const;
    void close();
    [[nodiscard]] bool closed() const;

    [[nodiscard]] std::shared_ptr<const LoneRunTheory> theory(const RoundValues& values) const;

  private:
    using Clock = std::chrono::steady_clock;
    struct Sent {
        Clock::time_point when;
        std::uint64_t runs;
    };
    std::optional<PostOutcome> admit(const RunPost& post, std::uint64_t runs);
    std::optional<PostOutcome> replay(const RunPost& post, const RoundValues& values,
                                      std::vector<SimulationResult>& replayed) const;
    std::optional<PostOutcome> earlier(const RunPost& post);
    std::optional<PostOutcome> keep(
        const RunPost& post, const Round& target, const std::vector<SimulationResult>& replayed,
        const std::map<std::string, std::vector<SimulationResult>>& passedRuns);
    void rebuild(std::optional<long long> round);
    void addAbandonedRuns(std::optional<long long> round);
    void poolAbandoned(long long round, const std::vector<SimulationResult>& runs);
    std::unique_ptr<Tickets, std::function<void(Tickets*)>> releasedAtTheEnd(
        const std::string& ticket);
    void poolPassedOver(const Round& round, const std::vector<TicketRecord>& settled,
                        const std::map<std::string, std::vector<SimulationResult>>& passedRuns);
    std::optional<PostOutcome> replayPassedOver(
        std::vector<TicketRecord>& passed, const RoundValues& values, std::uint64_t runs,
        std::map<std::string, std::vector<SimulationResult>>& replayed) const;
    void addTicketCounts(RoundView& view) const;
    void addPresence(RoundView& view) const;
    void abandonClosedRoundsTickets();
    void changed();
    Round* findRound(long long id);
    [[nodiscard]] const Round* findRound(long long id) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable change_;
    std::condition_variable replaySlot_;
    std::unique_ptr<ClassStore> store_;
    PostLimits limits_;
    std::string code_;
    std::vector<Round> rounds_;
    std::map<long long, RoundTally> tallies_;
    std::map<std::string, std::string> nicknames_;
    Pupils pupils_{{}, {}};
    Tickets tickets_;
    Presence presence_;
    std::uint64_t removals_ = 0;
    std::map<std::string, std::vector<long long>> removedFrom_;
    std::map<std::string, std::deque<Sent>> sent_;
    mutable std::map<std::vector<int>, std::shared_ptr<const LoneRunTheory>> theories_;
    std::uint64_t changes_ = 0;
    bool closed_ = false;
    // Set with closed_; read by replays outside the lock, so that none outlives a stop.
    std::atomic<bool> stopping_{false};
    unsigned replaying_ = 0;
    LogLine log_;
    PaceClock paceClock_ = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace fig::classroom
