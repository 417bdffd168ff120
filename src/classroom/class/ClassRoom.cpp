#include "classroom/class/ClassRoom.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>

#include "classroom/class/CsvCells.h"
#include "classroom/class/RunReplay.h"
#include "classroom/class/Secrets.h"
#include "platform/HexText.h"
#include "platform/Messages.h"

namespace fig::classroom {

namespace {

long long secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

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
// as many runs as the block that passed it over (none when nothing did: the round closed).
std::vector<SimulationResult> abandonedRuns(const RoundValues& values, const TicketRecord& ticket,
                                            const std::atomic<bool>& stopping) {
    if (ticket.kind == TicketRecord::Kind::block) {
        return replayBlock(values, std::stoull(ticket.source),
                           static_cast<std::uint64_t>(std::max(ticket.runs, 0LL)), stopping);
    }
    // Dealt by this server: always a state's 64 digits.
    return {replayCanvasRun(values, stateOfHex(ticket.source).value_or(Random::State{}), stopping)};
}

}  // namespace

ClassRoom::ClassRoom(std::unique_ptr<ClassStore> store, PostLimits limits, LogLine log)
    : store_(std::move(store)), limits_(limits), log_(std::move(log)) {
    code_ = store_->setting("classCode", randomClassCode());
    rounds_ = store_->rounds();
    if (rounds_.empty()) {
        rounds_.push_back(store_->addRound(defaultRoundValues(), secondsNow()));
    }
    for (const auto& [pupil, nickname] : store_->pupils()) {
        nicknames_[pupil] = nickname;
    }
    pupils_ = Pupils(store_->pupils(), store_->madePupils());
    tickets_ = Tickets(store_->tickets());
    rebuild(std::nullopt);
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
            last->add(stored.pupil, stored.run);
        },
        round);
    if (last != nullptr) {
        last->endPost();
    }
    addAbandonedRuns(round);
}

// The runs of tickets abandoned are the server's own replays: the pool holds every dealt
// run that was not thrown away for being long.
void ClassRoom::addAbandonedRuns(std::optional<long long> round) {
    for (const Round& r : rounds_) {
        if (round && r.id != *round) {
            continue;
        }
        for (const auto kind : {TicketRecord::Kind::canvas, TicketRecord::Kind::block}) {
            for (const TicketRecord& t : tickets_.abandoned(r.id, kind)) {
                poolAbandoned(r.id, abandonedRuns(r.values, t, stopping_));
            }
        }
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
void ClassRoom::poolPassedOver(
    const Round& round, const std::vector<TicketRecord>& settled,
    const std::map<std::string, std::vector<SimulationResult>>& passedRuns) {
    for (std::size_t n = 1; n < settled.size(); ++n) {
        const auto found = passedRuns.find(settled[n].id);
        poolAbandoned(round.id, found != passedRuns.end()
                                    ? found->second
                                    : abandonedRuns(round.values, settled[n], stopping_));
    }
}

// Outside the lock: the runs of the tickets a post passes over, as many as the post's own.
std::optional<PostOutcome> ClassRoom::replayPassedOver(
    std::vector<TicketRecord>& passed, const RoundValues& values, std::uint64_t runs,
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
    return rounds_;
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
            store_->addMadePupil(entry.pupil);
        }
        if (nicknames_[entry.pupil] != entry.nickname) {
            store_->savePupil(entry.pupil, entry.nickname);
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
    if (target == nullptr || !target->open) {
        return std::nullopt;
    }
    if (tickets_.inHand(pupil, round, kind).size() < Tickets::batch) {
        const auto dealt = tickets_.deal(pupil, round, kind);
        store_->addTickets(dealt);
        changed();
    }
    return tickets_.inHand(pupil, round, kind);
}

void ClassRoom::join(const std::string& pupil, const std::string& nickname) {
    const std::lock_guard lock(mutex_);
    if (nicknames_[pupil] != nickname) {
        store_->savePupil(pupil, nickname);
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
// come costs no replay either.
std::optional<PostOutcome> ClassRoom::admit(const RunPost& post, std::uint64_t runs) {
    if (auto again = earlier(post)) {
        return again;
    }
    const Round* target = findRound(post.round);
    if (target == nullptr || !target->open) {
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
    if (auto why =
            tickets_.refusal(post.ticket, post.pupil, post.round, kindOf(post), sourceOf(post))) {
        PostOutcome outcome = refused(PostRefusal::ticket);
        outcome.reason = *why;
        return outcome;
    }
    tickets_.reserve(post.ticket);
    return std::nullopt;
}

// The replay of a post admitted, outside the lock; a refusal when its figures are not those
// of the replay, or the replay was given up.
std::optional<PostOutcome> ClassRoom::replay(const RunPost& post, const RoundValues& values,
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
            store_->savePupil(post.pupil, post.nickname);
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
        // The ticket's fate and the post are stored in one transaction: both or neither.
        const auto settled = tickets_.settle(post.ticket, runs);
        try {
            store_->addPost(record, replayed, settled);
        } catch (const StoreError&) {
            tickets_ = Tickets(store_->tickets());  // as the file still has them
            throw;
        }
        poolPassedOver(target, settled, passedRuns);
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
    RoundValues values;
    std::vector<TicketRecord> passed;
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
        if (auto answered = admit(post, runs)) {
            return *answered;
        }
        values = findRound(post.round)->values;
        passed = tickets_.passedOver(post.ticket);
        ++replaying_;
    }
    // However the replay ends, it no longer counts.
    const std::unique_ptr<unsigned, std::function<void(unsigned*)>> replaying(
        &replaying_, [this](unsigned* count) {
            const std::lock_guard lock(mutex_);
            --*count;
            replaySlot_.notify_one();
        });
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

Round ClassRoom::addRound(const RoundValues& values) {
    const std::lock_guard lock(mutex_);
    Round added = store_->addRound(values, secondsNow());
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
    if (target == nullptr) {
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

std::shared_ptr<const LoneRunTheory> ClassRoom::theory(const RoundValues& values) const {
    const std::vector<int> key{values.albumSize, values.packSize, values.gluedCount,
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
        addPresence(*seen);
    }
    seen->theory = theory(seen->round.values);
    return seen;
}

// Under the lock: the tickets still held in closed rounds are abandoned, their canvas runs
// pooled as the server replays them.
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
        for (const TicketRecord& t : abandoned) {
            poolAbandoned(r.id, abandonedRuns(r.values, t, stopping_));
        }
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

std::optional<std::string> ClassRoom::csv(long long round) {
    const std::lock_guard lock(mutex_);
    const Round* target = findRound(round);
    if (target == nullptr) {
        return std::nullopt;
    }
    const RoundValues values = target->values;
    std::string text = csvColumns() + ",pupil,nickname,time\n";
    store_->eachRun(
        [&](const StoredRun& stored) {
            const auto nickname = nicknames_.find(stored.pupil);
            text += csvCells(values, stored.run);
            text += ',';
            text += safeCsvCell(stored.pupil);
            text += ',';
            text += safeCsvCell(nickname == nicknames_.end() ? "" : nickname->second);
            text += ',';
            text += isoTime(stored.time);
            text += "\n";
        },
        round);
    return text;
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

}  // namespace fig::classroom
