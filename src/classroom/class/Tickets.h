#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "classroom/store/TicketRecord.h"

namespace fig::classroom {

// What became of one pupil's tickets in one round.
struct TicketCounts {
    std::uint64_t dealt = 0;
    std::uint64_t returned = 0;
    std::uint64_t abandoned = 0;
};

// The tickets the server dealt: every run pooled began from one of them, so no page picks
// its own randomness and none counts twice. A pupil's tickets of a round and kind are
// dealt in order, a few at a time; once a later one comes back, the earlier ones still held
// are abandoned: the board counts them, and the server replays them into the pool (a block
// one with as many runs as the block that passed it over), so throwing runs away until a
// short one comes moves nothing. A canvas ticket held past its time, or held when its round
// closes, is abandoned too and waits for the server's replay: it is one run, the one the
// pupil would have run. A block ticket has no time, and one held when its round closes is
// only counted as abandoned: most were never started, and no block gave them a size. Not
// thread-safe: the class holds its lock around it.
class Tickets {
  public:
    using Kind = TicketRecord::Kind;
    static constexpr std::size_t batch = 4;  // dealt at a time
    static constexpr std::size_t held = 8;   // the most a pupil holds of a round and kind

    explicit Tickets(const std::vector<TicketRecord>& stored = {});

    // New tickets for the pupil, up to `held` in hand (none when that many are held); the
    // caller stores them.
    std::vector<TicketRecord> deal(const std::string& pupil, long long round, Kind kind);
    // The pupil's tickets of the round and kind not used yet, oldest first.
    [[nodiscard]] std::vector<TicketRecord> inHand(const std::string& pupil, long long round,
                                                   Kind kind) const;

    // Why a post of this pupil, round, kind and source (state or seed) may not use the
    // ticket; nullopt when it may.
    [[nodiscard]] std::optional<std::string> refusal(const std::string& ticket,
                                                     const std::string& pupil, long long round,
                                                     Kind kind, const std::string& source) const;
    // A ticket whose post is being replayed: no other post may use it meanwhile.
    void reserve(const std::string& ticket) { reserved_.insert(ticket); }
    void release(const std::string& ticket) { reserved_.erase(ticket); }
    [[nodiscard]] bool inFlight(const std::string& ticket) const {
        return reserved_.count(ticket) > 0;
    }
    // The tickets its coming back would abandon: the earlier ones of its pupil, round and
    // kind still held and not in flight.
    [[nodiscard]] std::vector<TicketRecord> passedOver(const std::string& ticket) const;
    // The ticket came back with a run or a block of `runs`: it is returned, and the tickets
    // it passed over are replayed (a block one with as many runs), their runs the caller's
    // to store with the post. Every ticket whose fate changed, this one first.
    std::vector<TicketRecord> settle(const std::string& ticket, long long runs = 1);

    // The round closed: every ticket of it still held is abandoned, a canvas one to await
    // the server's replay, so that no run kept back is left out. The tickets abandoned.
    std::vector<TicketRecord> abandonHeld(long long round);
    // The canvas ticket was held past its time: abandoned as abandonHeld does, unless it is
    // no longer held or its post is in flight. A block ticket has no time: nothing.
    std::optional<TicketRecord> expire(const std::string& ticket);
    // Abandoned canvas tickets whose replay has not been stored yet, at most `most`, oldest
    // first.
    [[nodiscard]] std::vector<TicketRecord> awaitingReplay(std::size_t most) const;
    [[nodiscard]] std::size_t awaitingCount() const { return awaiting_.size(); }
    // The server's run of an abandoned canvas ticket is stored: its fate, replayed.
    TicketRecord replayed(const std::string& ticket);
    // The ticket, when it is this pupil's of this round, kind and source and the server runs
    // it (a canvas one abandoned, or one replayed): a post of it is then one the pool already
    // holds.
    [[nodiscard]] std::optional<TicketRecord> ranByServer(const std::string& ticket,
                                                          const std::string& pupil, long long round,
                                                          Kind kind,
                                                          const std::string& source) const;
    // Every ticket of this kind held, in the order dealt.
    [[nodiscard]] std::vector<std::string> heldTickets(Kind kind) const;

    [[nodiscard]] std::map<std::string, TicketCounts> counts(long long round) const;
    // The round's tickets of this kind the server runs (abandoned or replayed).
    [[nodiscard]] std::vector<TicketRecord> abandoned(long long round, Kind kind) const;

  private:
    using Hand = std::tuple<std::string, long long, Kind>;
    void take(const TicketRecord& ticket);
    void abandon(TicketRecord& ticket);

    std::map<std::string, TicketRecord> tickets_;
    std::set<std::pair<long long, std::string>> awaiting_;  // by the order they were taken
    std::map<std::string, long long> order_;
    std::map<Hand, std::vector<std::string>> hands_;  // held ids, oldest first
    std::map<Hand, long long> dealtSoFar_;
    std::set<std::string> reserved_;
};

}  // namespace fig::classroom
