#include "classroom/class/ClassRoom.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>

#include "classroom/class/CsvCells.h"
#include "classroom/class/EpochSeconds.h"
#include "classroom/class/RunReplay.h"
#include "classroom/class/Secrets.h"
#include "platform/HexText.h"
#include "platform/Messages.h"

namespace fig::classroom {

namespace {

bool sameFigures(const SimulationResult& a, const SimulationResult& b) {
    return a.packsBought == b.packsBought && a.totalCost == b.totalCost &&
           a.newCount == b.newCount && a.repeatedCount == b.repeatedCount &&
           a.missingCount == b.missingCount && a.albumComplete == b.albumComplete;
}

std::string isoTime(long long seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    std::array<char, 32> text{};
    const std::size_t length =
        std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return {text.data(), length};
}

PostOutcome refused(PostRefusal why) {
    return {why, 0, 0, {}, 0};
}

// Seconds until the pupil's pace lets a post of `runs` runs in: until enough of the posts of
// the last minute are a minute old. At least one.
template <typename SentPosts>
long long paceWait(const SentPosts& sent, std::uint64_t runs,
                   std::chrono::steady_clock::time_point now, const PostLimits& limits) {
    std::size_t count = sent.size();
    std::uint64_t total = 0;
    for (const auto& s : sent) {
        total += s.runs;
    }
    auto free = now;
    for (const auto& s : sent) {
        if (count < limits.postsPerMinute && total + runs <= limits.runsPerMinute) {
            break;
        }
        --count;
        total -= s.runs;
        free = s.when + std::chrono::minutes(1);
    }
    const auto wait = std::chrono::ceil<std::chrono::seconds>(free - now).count();
    return std::max<long long>(wait, 1);
}

// The round of this id among `rounds` (const or not), or null.
template <typename Rounds>
auto roundIn(Rounds& rounds, long long id) -> decltype(&rounds.front()) {
    const auto found =
        std::find_if(rounds.begin(), rounds.end(), [id](const Round& r) { return r.id == id; });
    return found == rounds.end() ? nullptr : &*found;
}

// What the post's ticket must hold: the state it began from, or its seed.
std::string sourceOf(const RunPost& post) {
    if (!post.canvas) {
        return std::to_string(post.seed);
    }
    return stateHex(post.replayState);
}

TicketRecord::Kind kindOf(const RunPost& post) {
    return post.canvas ? TicketRecord::Kind::canvas : TicketRecord::Kind::block;
}

// An abandoned ticket's runs as the server replays them: a canvas one's run; a block one's
// as many runs as the block that passed it over.
std::vector<SimulationResult> abandonedRuns(const AlbumParameters& values,
                                            const TicketRecord& ticket,
                                            const std::atomic<bool>& stopping) {
    if (ticket.kind == TicketRecord::Kind::block) {
        return replayBlock(values, std::stoull(ticket.source),
                           static_cast<std::uint64_t>(std::max(ticket.runs, 0LL)), stopping);
    }
    // Dealt by this server: always a state's 64 digits.
    return {replayCanvasRun(values, stateOfHex(ticket.source).value_or(Random::State{}), stopping)};
}

// The server's replay of a ticket, kept as a post under the ticket's pupil.
PostRecord serverPost(const TicketRecord& ticket) {
    PostRecord record;
    record.round = ticket.round;
    record.pupil = ticket.pupil;
    record.byServer = true;
    record.time = secondsNow();
    if (ticket.kind == TicketRecord::Kind::canvas) {
        record.kind = "canvas";
        record.replayState = ticket.source;
    } else {
        record.kind = "block";
        record.seed = ticket.source;
    }
    return record;
}

}  // namespace

ClassRoom::ClassRoom(std::unique_ptr<ClassStore> store, PostLimits limits, LogLine log)
    : store_(std::move(store)), limits_(limits), log_(std::move(log)) {
    classes_ = store_->classes();
    const auto kept = store_->currentClass();
    if (classes_.empty()) {
        classes_.push_back(
            madeClass(judgeClassName(defaultClassName(0, [](auto&) { return false; }))));
    }
    const bool known = kept && std::any_of(classes_.begin(), classes_.end(),
                                           [&](const ClassRecord& c) { return c.id == *kept; });
    current_ = known ? *kept : classes_.back().id;
    rounds_ = store_->rounds();
    if (std::none_of(rounds_.begin(), rounds_.end(),
                     [this](const Round& r) { return r.classId == current_; })) {
        rounds_.push_back(store_->addRound(defaultParameters, secondsNow(), {current_}));
    }
    for (const auto& [pupil, nickname] : store_->pupils()) {
        nicknames_[pupil] = nickname;
    }
    pupils_ = Pupils(store_->pupils(current_), store_->madePupils(current_));
    tickets_ = Tickets(store_->tickets());
    // The time a ticket was dealt is not kept: the canvas ones held when the class comes
    // back have their whole time again.
    const auto deadline = paceClock_() + limits_.ticketLife;
    for (const std::string& held : tickets_.heldTickets(TicketRecord::Kind::canvas)) {
        deadlines_.emplace(deadline, held);
    }
    guesses_ = Guesses(store_->guesses());
    rebuild(std::nullopt);
}

// A class of this name, stored as the current one with a code no class had.
ClassRecord ClassRoom::madeClass(const ClassName& name) {
    std::string code;
    do {
        code = randomClassCode();
    } while (std::any_of(classes_.begin(), classes_.end(),
                         [&code](const ClassRecord& c) { return c.code == code; }));
    return store_->addClass({0, name.shown, name.key, code, secondsNow()});
}

const ClassRecord& ClassRoom::current() const {
    return *std::find_if(classes_.begin(), classes_.end(),
                         [this](const ClassRecord& c) { return c.id == current_; });
}

std::string ClassRoom::code() const {
    const std::lock_guard lock(mutex_);
    return current().code;
}

ClassRecord ClassRoom::currentClass() const {
    const std::lock_guard lock(mutex_);
    return current();
}

long long ClassRoom::currentClassId() const {
    const std::lock_guard lock(mutex_);
    return current_;
}

CodeOwner ClassRoom::ownerOf(const std::string& code) const {
    const std::lock_guard lock(mutex_);
    CodeOwner owner = CodeOwner::none;
    // Every code is compared whole, so the time taken tells nothing of which one is near.
    for (const ClassRecord& c : classes_) {
        if (sameSecret(code, c.code)) {
            owner = c.id == current_ ? CodeOwner::current : CodeOwner::earlier;
        }
    }
    return owner;
}

ClassStart ClassRoom::startClass(const std::string& name, bool takeUp) {
    const std::lock_guard lock(mutex_);
    const auto taken = [this](const std::string& key) {
        return std::any_of(classes_.begin(), classes_.end(),
                           [&key](const ClassRecord& c) { return c.nameKey == key; });
    };
    const ClassName judged =
        judgeClassName(name.empty() ? defaultClassName(classes_.size(), taken) : name);
    if (!judged.refusal.empty()) {
        return {{}, false, judged.refusal};
    }
    const auto existing = std::find_if(classes_.begin(), classes_.end(), [&](const ClassRecord& c) {
        return c.nameKey == judged.key;
    });
    if (existing != classes_.end() && !takeUp) {
        return {{}, false, translate("there is a class named %s already", {existing->name})};
    }
    ClassStart start{{}, existing == classes_.end(), ""};
    if (start.made) {
        start.started = madeClass(judged);
        classes_.push_back(start.started);
        current_ = start.started.id;
        for (Round& r : rounds_) {
            r.open = false;
        }
        rounds_.push_back(store_->addRound(defaultParameters, secondsNow(), {current_}));
    } else {
        start.started = *existing;
        takeUpClass(*existing);
    }
    pupils_ = Pupils(store_->pupils(current_), store_->madePupils(current_));
    abandonClosedRoundsTickets();
    changed();
    return start;
}

// Under the lock: an earlier class is the current one again, its last round open.
void ClassRoom::takeUpClass(const ClassRecord& chosen) {
    Round* last = nullptr;
    for (Round& r : rounds_) {
        r.open = false;
        if (r.classId == chosen.id) {
            last = &r;
        }
    }
    store_->takeUpClass(chosen.id, last != nullptr ? std::optional(last->id) : std::nullopt);
    current_ = chosen.id;
    if (last == nullptr) {
        rounds_.push_back(store_->addRound(defaultParameters, secondsNow(), {current_}));
    } else {
        last->open = true;
    }
}

std::vector<ClassSummary> ClassRoom::classes() const {
    const std::lock_guard lock(mutex_);
    std::vector<ClassSummary> summaries;
    for (const ClassRecord& c : classes_) {
        ClassSummary summary{c, c.id == current_, {}};
        for (const Round& r : rounds_) {
            if (r.classId == c.id) {
                const auto tally = tallies_.find(r.id);
                summary.rounds.emplace_back(r, tally == tallies_.end() ? 0 : tally->second.runs());
            }
        }
        summaries.push_back(std::move(summary));
    }
    return summaries;
}

void ClassRoom::rebuild(std::optional<long long> round) {
    if (round) {
        tallies_[*round] = RoundTally();
    } else {
        tallies_.clear();
    }
    long long lastPost = -1;
    RoundTally* last = nullptr;
    store_->eachRun(
        [&](const StoredRun& stored) {
            if (stored.post != lastPost && last != nullptr) {
                last->endPost();
            }
            lastPost = stored.post;
            last = &tallies_[stored.round];
            // The server's runs are kept apart from every pupil's.
            last->add(stored.byServer ? "" : stored.pupil, stored.run);
        },
        round);
    if (last != nullptr) {
        last->endPost();
    }
}

// Under the lock; the server's own runs are kept apart from every pupil's.
void ClassRoom::poolAbandoned(long long round, const std::vector<SimulationResult>& runs) {
    if (runs.empty()) {
        return;
    }
    RoundTally& tally = tallies_[round];
    for (const SimulationResult& run : runs) {
        tally.add("", run);
    }
    tally.endPost();
}

// The ticket's reservation ends with the guard: released, unless settled meanwhile.
std::unique_ptr<Tickets, std::function<void(Tickets*)>> ClassRoom::releasedAtTheEnd(
    const std::string& ticket) {
    return {&tickets_, [this, ticket](Tickets* tickets) {
                const std::lock_guard lock(mutex_);
                tickets->release(ticket);
            }};
}

// Under the lock: the runs of the tickets a post's ticket passed over (settled[0] is its
// own), replayed before; one passed over by another post meanwhile is replayed here, rarely.
std::vector<PostRuns> ClassRoom::passedOverRuns(
    const Round& round, const std::vector<TicketRecord>& settled,
    const std::map<std::string, std::vector<SimulationResult>>& passedRuns) {
    std::vector<PostRuns> replays;
    for (std::size_t n = 1; n < settled.size(); ++n) {
        const auto found = passedRuns.find(settled[n].id);
        replays.push_back(
            {serverPost(settled[n]), found != passedRuns.end()
                                         ? found->second
                                         : abandonedRuns(round.values, settled[n], stopping_)});
    }
    return replays;
}

// Outside the lock: the runs of the tickets a post passes over, as many as the post's own.
std::optional<PostOutcome> ClassRoom::replayPassedOver(
    std::vector<TicketRecord>& passed, const AlbumParameters& values, std::uint64_t runs,
    std::map<std::string, std::vector<SimulationResult>>& replayed) const {
    try {
        for (TicketRecord& t : passed) {
            t.runs = static_cast<long long>(runs);
            replayed[t.id] = abandonedRuns(values, t, stopping_);
        }
    } catch (const ReplayStopped&) {
        return refused(PostRefusal::stopping);
    }
    return std::nullopt;
}

Round* ClassRoom::findRound(long long id) {
    return roundIn(rounds_, id);
}

const Round* ClassRoom::findRound(long long id) const {
    return roundIn(rounds_, id);
}

std::optional<Round> ClassRoom::openRound() const {
    const std::lock_guard lock(mutex_);
    for (const Round& r : rounds_) {
        if (r.open) {
            return r;
        }
    }
    return std::nullopt;
}

std::vector<Round> ClassRoom::rounds() const {
    const std::lock_guard lock(mutex_);
    std::vector<Round> shown;
    std::copy_if(rounds_.begin(), rounds_.end(), std::back_inserter(shown),
                 [this](const Round& r) { return r.classId == current_; });
    return shown;
}

std::optional<Round> ClassRoom::round(long long id) const {
    const std::lock_guard lock(mutex_);
    const Round* found = findRound(id);
    return found == nullptr ? std::nullopt : std::optional<Round>(*found);
}

Entry ClassRoom::enter(const std::string& pupil, const std::string& nickname) {
    const std::lock_guard lock(mutex_);
    Entry entry = pupils_.enter(pupil, nickname);
    if (entry.status == 200) {
        if (entry.made) {
            store_->addMadePupil(entry.pupil, current_);
        }
        if (nicknames_[entry.pupil] != entry.nickname) {
            store_->savePupil(entry.pupil, entry.nickname, current_);
            nicknames_[entry.pupil] = entry.nickname;
            changed();
        }
    }
    return entry;
}

bool ClassRoom::madePupil(const std::string& pupil) const {
    const std::lock_guard lock(mutex_);
    return pupils_.made(pupil);
}

std::string ClassRoom::nicknameOf(const std::string& pupil) const {
    const std::lock_guard lock(mutex_);
    const auto found = nicknames_.find(pupil);
    return found == nicknames_.end() ? std::string() : found->second;
}

std::optional<std::vector<TicketRecord>> ClassRoom::deal(const std::string& pupil, long long round,
                                                         TicketRecord::Kind kind) {
    const std::lock_guard lock(mutex_);
    const Round* target = findRound(round);
    if (target == nullptr || !target->open || waitsForGuess(*target, pupil)) {
        return std::nullopt;
    }
    if (tickets_.inHand(pupil, round, kind).size() < Tickets::batch) {
        const auto dealt = tickets_.deal(pupil, round, kind);
        store_->addTickets(dealt);
        // A block ticket has no time: a page keeps a few for the lab's next blocks, most
        // never started, and the server cannot know the size of one.
        if (kind == TicketRecord::Kind::canvas && !dealt.empty()) {
            const auto deadline = paceClock_() + limits_.ticketLife;
            for (const TicketRecord& t : dealt) {
                deadlines_.emplace(deadline, t.id);
            }
            ask(deadline);
        }
        changed();
    }
    return tickets_.inHand(pupil, round, kind);
}

void ClassRoom::join(const std::string& pupil, const std::string& nickname) {
    const std::lock_guard lock(mutex_);
    if (nicknames_[pupil] != nickname) {
        store_->savePupil(pupil, nickname, current_);
        nicknames_[pupil] = nickname;
        changed();
    }
}

std::optional<PostOutcome> ClassRoom::earlier(const RunPost& post) {
    if (post.postId.empty()) {
        return std::nullopt;
    }
    if (const auto stored = store_->findPost(post.pupil, post.postId)) {
        return PostOutcome{
            std::nullopt, stored->first, static_cast<std::uint64_t>(stored->second), {}, 0};
    }
    return std::nullopt;
}

// The checks made before any replay, under the lock: an earlier identical post, the round,
// the values, the pupil's pace. The pace counts the post now, so a flood of refusals to
// come costs no replay either. A ticket the server ran itself goes to `ranByServer`: its
// post is checked against the server's runs, in a round open or closed since.
std::optional<PostOutcome> ClassRoom::admit(const RunPost& post, std::uint64_t runs,
                                            std::optional<TicketRecord>& ranByServer) {
    if (auto again = earlier(post)) {
        return again;
    }
    const Round* target = findRound(post.round);
    if (target == nullptr) {
        return refused(PostRefusal::roundNotOpen);
    }
    ranByServer =
        tickets_.ranByServer(post.ticket, post.pupil, post.round, kindOf(post), sourceOf(post));
    if (!target->open && !ranByServer) {
        return refused(PostRefusal::roundNotOpen);
    }
    if (post.valuesGiven && post.values != target->values) {
        return refused(PostRefusal::otherValues);
    }
    const auto now = paceClock_();
    // Pupil ids are the pages' own: the pace of those quiet for a minute is forgotten, so
    // made-up ids cannot grow the table without end.
    constexpr std::size_t pacesKept = 10'000;
    if (sent_.size() > pacesKept) {
        std::erase_if(sent_, [now](const auto& entry) {
            return entry.second.empty() || now - entry.second.back().when > std::chrono::minutes(1);
        });
    }
    auto& sent = sent_[post.pupil];
    while (!sent.empty() && now - sent.front().when > std::chrono::minutes(1)) {
        sent.pop_front();
    }
    std::uint64_t sentRuns = 0;
    for (const Sent& s : sent) {
        sentRuns += s.runs;
    }
    if (sent.size() >= limits_.postsPerMinute || sentRuns + runs > limits_.runsPerMinute) {
        PostOutcome outcome = refused(PostRefusal::tooManyPosts);
        outcome.waitSeconds = paceWait(sent, runs, now, limits_);
        return outcome;
    }
    sent.push_back({now, runs});
    if (ranByServer) {
        return std::nullopt;
    }
    if (auto why =
            tickets_.refusal(post.ticket, post.pupil, post.round, kindOf(post), sourceOf(post))) {
        PostOutcome outcome = refused(PostRefusal::ticket);
        outcome.reason = *why;
        return outcome;
    }
    tickets_.reserve(post.ticket);
    return std::nullopt;
}

// Outside the lock: the post of a ticket the server ran itself (a page that was offline, or
// held it past its time) is the run already pooled when its figures are the replay's;
// nothing is stored, so nothing counts twice.
PostOutcome ClassRoom::lateReplay(const RunPost& post, const TicketRecord& ticket,
                                  const AlbumParameters& values) {
    const std::uint64_t runs = post.canvas ? 1 : post.runs;
    if (!post.canvas && static_cast<long long>(post.runs) != ticket.runs) {
        PostOutcome outcome = refused(PostRefusal::countedOtherwise);
        outcome.reason = translate(
            "the server already ran this draw itself, with %1$s runs, which count in the class "
            "already; this block has %2$s",
            {std::to_string(ticket.runs), std::to_string(post.runs)});
        return outcome;
    }
    std::vector<SimulationResult> replayed;
    if (auto refusal = replay(post, values, replayed)) {
        return *refusal;
    }
    PostOutcome taken{std::nullopt, post.round, runs, {}};
    taken.alreadyCounted = true;
    return taken;
}

// The replay of a post admitted, outside the lock; a refusal when its figures are not those
// of the replay, or the replay was given up.
std::optional<PostOutcome> ClassRoom::replay(const RunPost& post, const AlbumParameters& values,
                                             std::vector<SimulationResult>& replayed) const {
    try {
        if (post.canvas) {
            replayed.push_back(replayCanvasRun(values, post.replayState, stopping_));
            if (!sameFigures(replayed.front(), post.report)) {
                return refused(PostRefusal::runDiffers);
            }
            return std::nullopt;
        }
        replayed = replayBlock(values, post.seed, post.runs, stopping_);
    } catch (const ReplayStopped& stopped) {
        if (stopped.why() == ReplayStopped::Why::stopping) {
            return refused(PostRefusal::stopping);
        }
        if (log_) {
            log_(
                translate("a canvas run posted to round %s was refused: its replay went past "
                          "the work any honest run of the round needs",
                          {std::to_string(post.round)}));
        }
        return refused(PostRefusal::replayTooLong);
    }
    std::uint64_t packs = 0;
    std::uint64_t complete = 0;
    for (const SimulationResult& run : replayed) {
        packs += static_cast<std::uint64_t>(run.packsBought);
        complete += static_cast<std::uint64_t>(run.albumComplete);
    }
    if (packs != post.packsTotal || complete != post.completeCount) {
        return refused(PostRefusal::runsDiffer);
    }
    return std::nullopt;
}

// Under the lock: the post, its ticket's fate and the runs it passed over, stored and pooled;
// a refusal when the data file takes nothing more (a full disk, say), the run then kept
// in the page's outbox, which sends it again.
std::optional<PostOutcome> ClassRoom::keep(
    const RunPost& post, const Round& target, const std::vector<SimulationResult>& replayed,
    const std::map<std::string, std::vector<SimulationResult>>& passedRuns) {
    const auto runs = static_cast<long long>(replayed.size());
    try {
        if (nicknames_[post.pupil] != post.nickname) {
            store_->savePupil(post.pupil, post.nickname, current_);
            nicknames_[post.pupil] = post.nickname;
        }
        PostRecord record;
        record.round = post.round;
        record.pupil = post.pupil;
        record.postId = post.postId;
        record.kind = post.canvas ? "canvas" : "block";
        record.time = secondsNow();
        if (post.canvas) {
            record.replayState = stateHex(post.replayState);
        } else {
            record.seed = std::to_string(post.seed);
        }
        // The ticket's fate, the post and the server's runs of the tickets it passed over
        // are stored in one transaction: all or none.
        const auto settled = tickets_.settle(post.ticket, runs);
        const auto replays = passedOverRuns(target, settled, passedRuns);
        try {
            store_->addPost(record, replayed, settled, replays);
        } catch (const StoreError&) {
            tickets_ = Tickets(store_->tickets());  // as the file still has them
            throw;
        }
        for (const PostRuns& r : replays) {
            poolAbandoned(target.id, r.runs);
        }
    } catch (const StoreError& failed) {
        if (log_) {
            log_(translate("a run could not be kept in the data file: %s", {failed.what()}));
        }
        return refused(PostRefusal::notKept);
    }
    return std::nullopt;
}

PostOutcome ClassRoom::post(const RunPost& post) {
    const std::uint64_t runs = post.canvas ? 1 : post.runs;
    if (runs < 1 || runs > limits_.runsPerPost) {
        return refused(PostRefusal::runsOutOfBounds);
    }
    if (post.canvas && stuckState(post.replayState)) {
        return refused(PostRefusal::stuckState);
    }
    AlbumParameters values;
    std::vector<TicketRecord> passed;
    std::optional<TicketRecord> ranByServer;
    {
        std::unique_lock lock(mutex_);
        if (!replaySlot_.wait_for(lock, std::chrono::seconds(2), [this] {
                return replaying_ < limits_.replaysAtOnce || closed_;
            })) {
            return refused(PostRefusal::serverBusy);
        }
        if (closed_) {
            return refused(PostRefusal::stopping);
        }
        if (auto answered = admit(post, runs, ranByServer)) {
            return *answered;
        }
        values = findRound(post.round)->values;
        if (!ranByServer) {
            passed = tickets_.passedOver(post.ticket);
        }
        ++replaying_;
    }
    // However the replay ends, it no longer counts.
    const auto replaying = replayEnds();
    if (ranByServer) {
        return lateReplay(post, *ranByServer, values);
    }
    // Unless the post is pooled, its ticket may come again.
    const auto reserved = releasedAtTheEnd(post.ticket);
    std::vector<SimulationResult> replayed;
    if (auto refused = replay(post, values, replayed)) {
        return *refused;
    }
    std::map<std::string, std::vector<SimulationResult>> passedRuns;
    if (auto refused = replayPassedOver(passed, values, runs, passedRuns)) {
        return *refused;
    }
    const std::lock_guard lock(mutex_);
    if (auto again = earlier(post)) {
        return *again;
    }
    const Round* target = findRound(post.round);
    if (target == nullptr || !target->open) {
        return refused(PostRefusal::roundClosedMeanwhile);
    }
    if (auto notKept = keep(post, *target, replayed, passedRuns)) {
        return *notKept;
    }
    RoundTally& tally = tallies_[post.round];
    for (const SimulationResult& run : replayed) {
        tally.add(post.pupil, run);
    }
    tally.endPost();
    changed();
    return {std::nullopt, post.round, runs, {}, 0};
}

Round ClassRoom::addRound(const AlbumParameters& values, bool guesses) {
    const std::lock_guard lock(mutex_);
    Round added = store_->addRound(values, secondsNow(), {current_, guesses});
    for (Round& r : rounds_) {
        r.open = false;
    }
    rounds_.push_back(added);
    abandonClosedRoundsTickets();
    changed();
    return added;
}

bool ClassRoom::setRoundOpen(long long id, bool open) {
    const std::lock_guard lock(mutex_);
    Round* target = findRound(id);
    // An earlier class's rounds stay as they are: only the current class's may be open.
    if (target == nullptr || target->classId != current_) {
        return false;
    }
    store_->setRoundOpen(id, open);
    if (open) {
        for (Round& r : rounds_) {
            r.open = false;
        }
    }
    target->open = open;
    abandonClosedRoundsTickets();
    changed();
    return true;
}

// Under the lock.
bool ClassRoom::waitsForGuess(const Round& round, const std::string& pupil) const {
    return round.guesses && !round.guessesRevealed && !guesses_.of(round.id, pupil);
}

bool ClassRoom::awaitsGuess(const std::string& pupil, long long round) const {
    const std::lock_guard lock(mutex_);
    const Round* target = findRound(round);
    return target != nullptr && waitsForGuess(*target, pupil);
}

// Under the lock: why the guess is not taken, in the order a pupil can mend it; nullopt
// when it is taken (or is the pupil's first guess again).
std::optional<PostRefusal> ClassRoom::guessRefusal(const Round* round, const std::string& pupil,
                                                   long long packs) const {
    if (round == nullptr || !round->open) {
        return PostRefusal::roundNotOpen;
    }
    if (!round->guesses) {
        return PostRefusal::noGuesses;
    }
    if (const auto given = guesses_.of(round->id, pupil)) {
        return *given == packs ? std::nullopt : std::optional(PostRefusal::guessGiven);
    }
    if (round->guessesRevealed) {
        return PostRefusal::guessesRevealed;
    }
    const GuessRange range = guessRange(round->values);
    if (packs < range.fewest || packs > range.most) {
        return PostRefusal::guessOutOfRange;
    }
    return std::nullopt;
}

GuessOutcome ClassRoom::guess(const std::string& pupil, long long round, long long packs) {
    const std::lock_guard lock(mutex_);
    const Round* target = findRound(round);
    GuessOutcome outcome;
    if (target != nullptr) {
        outcome.range = guessRange(target->values);
    }
    outcome.refusal = guessRefusal(target, pupil, packs);
    if (!outcome.refusal && !guesses_.of(round, pupil)) {
        const GuessRecord record{round, pupil, packs, secondsNow()};
        try {
            store_->addGuess(record);
        } catch (const StoreError& failed) {
            if (log_) {
                log_(translate("a guess could not be kept in the data file: %s", {failed.what()}));
            }
            outcome.refusal = PostRefusal::notKept;
            return outcome;
        }
        guesses_.add(record);
        changed();
    }
    outcome.kept = guesses_.of(round, pupil);
    return outcome;
}

bool ClassRoom::revealGuesses(long long round) {
    const std::lock_guard lock(mutex_);
    Round* target = findRound(round);
    if (target == nullptr || !target->guesses) {
        return false;
    }
    if (!target->guessesRevealed) {
        store_->revealGuesses(round);
        target->guessesRevealed = true;
        changed();
    }
    return true;
}

bool ClassRoom::removePupilRuns(long long round, const std::string& pupil) {
    const std::lock_guard lock(mutex_);
    if (findRound(round) == nullptr) {
        return false;
    }
    store_->removePupilRuns(round, pupil);
    rebuild(round);
    ++removals_;
    auto& rounds = removedFrom_[pupil];
    if (std::find(rounds.begin(), rounds.end(), round) == rounds.end()) {
        rounds.push_back(round);
    }
    changed();
    return true;
}

std::shared_ptr<const LoneRunTheory> ClassRoom::theory(const AlbumParameters& values) const {
    const std::vector<double> key{values.albumSize, values.packSize, values.gluedCount,
                                  values.packLimit};
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = theories_.find(key); found != theories_.end()) {
            return found->second;
        }
    }
    auto computed = std::make_shared<const LoneRunTheory>(exactTheory(values));
    const std::lock_guard lock(mutex_);
    return theories_.emplace(key, std::move(computed)).first->second;
}

std::optional<RoundView> ClassRoom::view(long long round) const {
    std::optional<RoundView> seen;
    {
        const std::lock_guard lock(mutex_);
        const Round* found = findRound(round);
        if (found == nullptr) {
            return std::nullopt;
        }
        seen.emplace();
        seen->round = *found;
        if (const auto tally = tallies_.find(round); tally != tallies_.end()) {
            const RoundTally& t = tally->second;
            seen->runs = t.runs();
            seen->completeRuns = t.completeRuns();
            seen->meanPacks = t.meanPacks();
            seen->packsDeviation = t.packsDeviation();
            seen->packCounts = t.packCounts();
            seen->trail = t.trail(200);
            for (const auto& [pupil, figures] : t.pupils()) {
                if (pupil.empty()) {
                    continue;  // the server's replays of abandoned tickets
                }
                const auto nickname = nicknames_.find(pupil);
                seen->pupils.push_back(
                    {pupil,
                     nickname == nicknames_.end() ? "" : nickname->second,
                     figures.runs,
                     static_cast<double>(figures.packs) / static_cast<double>(figures.runs),
                     {}});
            }
        }
        addTicketCounts(*seen);
        seen->awaitingReplay = tickets_.awaitingCount();
        if (found->guesses) {
            seen->guesses = guesses_.figures(round);
        }
        addPresence(*seen);
    }
    seen->theory = theory(seen->round.values);
    return seen;
}

// Under the lock: the tickets still held in closed rounds are abandoned, the canvas ones for
// the server to replay on its pool (replayDue), not here, under the lock.
void ClassRoom::abandonClosedRoundsTickets() {
    for (const Round& r : rounds_) {
        if (r.open) {
            continue;
        }
        const auto abandoned = tickets_.abandonHeld(r.id);
        if (abandoned.empty()) {
            continue;
        }
        store_->setTicketFates(abandoned);
        ask(paceClock_());
    }
}

// Under the lock: each pupil's tickets beside their runs, pupils who never sent a run of
// their tickets among them.
void ClassRoom::addTicketCounts(RoundView& view) const {
    for (const auto& entry : tickets_.counts(view.round.id)) {
        const std::string& pupil = entry.first;
        const TicketCounts& counts = entry.second;
        view.tickets.dealt += counts.dealt;
        view.tickets.returned += counts.returned;
        view.tickets.abandoned += counts.abandoned;
        auto found = std::find_if(view.pupils.begin(), view.pupils.end(),
                                  [&](const RoundView::Pupil& p) { return p.pupil == pupil; });
        if (found == view.pupils.end() && counts.returned > 0) {
            continue;  // their runs were removed by the teacher
        }
        if (found == view.pupils.end()) {
            const auto nickname = nicknames_.find(pupil);
            found = view.pupils.insert(view.pupils.end(),
                                       {pupil,
                                        nickname == nicknames_.end() ? "" : nickname->second,
                                        0,
                                        std::numeric_limits<double>::quiet_NaN(),
                                        {}});
        }
        found->tickets = counts;
    }
    if (const auto tally = tallies_.find(view.round.id); tally != tallies_.end()) {
        const auto server = tally->second.pupils().find("");
        view.abandonedReplayed = server == tally->second.pupils().end() ? 0 : server->second.runs;
    }
}

std::optional<ClassRoom::CsvPages> ClassRoom::csvPages(long long round) {
    const std::lock_guard lock(mutex_);
    const Round* target = findRound(round);
    if (target == nullptr) {
        return std::nullopt;
    }
    return CsvPages(*this, round, target->values);
}

std::optional<std::string> ClassRoom::csv(long long round) {
    auto pages = csvPages(round);
    if (!pages) {
        return std::nullopt;
    }
    std::string text;
    for (std::string page = pages->next(); !page.empty(); page = pages->next()) {
        text += page;
    }
    return text;
}

std::string ClassRoom::CsvPages::next() {
    if (!started_) {
        started_ = true;
        return csvColumns() + ",pupil,nickname,time,ran_by\n";
    }
    if (ended_) {
        return {};
    }
    std::string page = room_->csvPage(round_, values_, post_, number_);
    ended_ = page.empty();
    return page;
}

// Under the lock for one page: the runs after (post, number), which move on past them.
std::string ClassRoom::csvPage(long long round, const AlbumParameters& values, long long& post,
                               long long& number) {
    constexpr std::size_t pageRuns = 2048;
    const std::lock_guard lock(mutex_);
    std::string text;
    for (const ExportedRun& row : store_->runsAfter(round, post, number, pageRuns)) {
        const StoredRun& stored = row.stored;
        text += csvCells(values, stored.run);
        text += ',';
        text += safeCsvCell(stored.pupil);
        text += ',';
        text += safeCsvCell(row.nickname);
        text += ',';
        text += isoTime(stored.time);
        text += stored.byServer ? ",server\n" : ",pupil\n";
        post = stored.post;
        number = stored.number;
    }
    return text;
}

std::optional<std::string> ClassRoom::guessesCsv(long long round) {
    const std::lock_guard lock(mutex_);
    if (findRound(round) == nullptr) {
        return std::nullopt;
    }
    std::string text = "pupil,nickname,guess,time\n";
    for (const GuessRecord& guess : guesses_.inRound(round)) {
        const auto nickname = nicknames_.find(guess.pupil);
        text += safeCsvCell(guess.pupil) + ',' +
                safeCsvCell(nickname == nicknames_.end() ? "" : nickname->second) + ',' +
                std::to_string(guess.packs) + ',' + isoTime(guess.time) + '\n';
    }
    return text;
}

void ClassRoom::onReplayDue(ReplayAlarm alarm) {
    const std::lock_guard lock(mutex_);
    alarm_ = std::move(alarm);
    alarmAt_.reset();
}

// Under the lock: replayDue is wanted at `when`, if no earlier call is awaited.
void ClassRoom::ask(Clock::time_point when) {
    if (alarmAt_ && *alarmAt_ <= when) {
        return;
    }
    alarmAt_ = when;
    if (alarm_) {
        alarm_(when);
    }
}

// Under the lock: the held tickets past their time are abandoned. One whose post is in
// flight is looked at again a moment later: its post may yet be refused.
void ClassRoom::expireDue(Clock::time_point now) {
    std::vector<TicketRecord> expired;
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
        const std::string id = deadlines_.begin()->second;
        deadlines_.erase(deadlines_.begin());
        if (auto t = tickets_.expire(id)) {
            expired.push_back(*t);
        } else if (tickets_.inFlight(id)) {
            deadlines_.emplace(now + std::chrono::seconds(1), id);
        }
    }
    if (!expired.empty()) {
        store_->setTicketFates(expired);
        changed();
    }
}

// Under the lock: the oldest abandoned ticket not yet replayed, and its round's values.
std::optional<TicketRecord> ClassRoom::nextReplay(AlbumParameters& values) {
    for (const TicketRecord& t : tickets_.awaitingReplay(1)) {
        if (const Round* r = findRound(t.round)) {
            values = r->values;
            return t;
        }
    }
    return std::nullopt;
}

// Outside the lock: one abandoned ticket replayed within a replay slot, then stored and
// pooled; false when the class stops or the data file takes nothing more.
bool ClassRoom::replayTicket(const TicketRecord& ticket, const AlbumParameters& values) {
    {
        std::unique_lock lock(mutex_);
        replaySlot_.wait(lock, [this] { return replaying_ < limits_.replaysAtOnce || closed_; });
        if (closed_) {
            return false;
        }
        ++replaying_;
    }
    const auto replaying = replayEnds();
    std::vector<SimulationResult> runs;
    try {
        runs = abandonedRuns(values, ticket, stopping_);
    } catch (const ReplayStopped& stopped) {
        if (stopped.why() == ReplayStopped::Why::stopping) {
            return false;
        }
        // A dealt state past every honest run's work: a chance below e^-100; none pooled.
    }
    const std::lock_guard lock(mutex_);
    TicketRecord fate = ticket;
    fate.fate = TicketRecord::Fate::replayed;
    try {
        store_->addReplay({serverPost(ticket), runs}, fate);
    } catch (const StoreError& failed) {
        if (log_) {
            log_(translate("a run could not be kept in the data file: %s", {failed.what()}));
        }
        return false;
    }
    tickets_.replayed(ticket.id);
    poolAbandoned(ticket.round, runs);
    changed();
    return true;
}

// Under the lock: when replayDue is next wanted, now told to the alarm's owner.
std::optional<ClassRoom::Clock::time_point> ClassRoom::nextAlarm() {
    alarmAt_.reset();
    if (tickets_.awaitingCount() > 0) {
        alarmAt_ = paceClock_();
    } else if (!deadlines_.empty()) {
        alarmAt_ = deadlines_.begin()->first;
    }
    return alarmAt_;
}

std::optional<ClassRoom::Clock::time_point> ClassRoom::replayDue() {
    const std::lock_guard one(replayingDue_);
    // Bounded, so that a stop or another wake is heard between calls.
    constexpr int replaysPerCall = 64;
    for (int n = 0; n < replaysPerCall; ++n) {
        std::optional<TicketRecord> next;
        AlbumParameters values;
        {
            const std::lock_guard lock(mutex_);
            if (closed_) {
                return std::nullopt;
            }
            expireDue(paceClock_());
            next = nextReplay(values);
        }
        if (!next || !replayTicket(*next, values)) {
            break;
        }
    }
    const std::lock_guard lock(mutex_);
    if (closed_) {
        return std::nullopt;
    }
    return nextAlarm();
}

void ClassRoom::changed() {
    ++changes_;
    change_.notify_all();
}

std::uint64_t ClassRoom::changes() const {
    const std::lock_guard lock(mutex_);
    return changes_;
}

std::uint64_t ClassRoom::waitForChange(std::uint64_t seen,
                                       std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    change_.wait_for(lock, timeout, [&] { return changes_ != seen || closed_; });
    return changes_;
}

void ClassRoom::close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    stopping_ = true;
    change_.notify_all();
    replaySlot_.notify_all();
}

bool ClassRoom::closed() const {
    const std::lock_guard lock(mutex_);
    return closed_;
}

// Outside the lock: a replay counted in replaying_ (under the lock) stops counting when
// what this gives goes, however the replay ends, and lets a waiting one in.
std::unique_ptr<unsigned, std::function<void(unsigned*)>> ClassRoom::replayEnds() {
    return {&replaying_, [this](unsigned* count) {
                const std::lock_guard lock(mutex_);
                --*count;
                replaySlot_.notify_one();
            }};
}

}  // namespace fig::classroom
