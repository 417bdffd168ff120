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
// short one comes moves nothing. When a round closes, its canvas tickets still held are
// abandoned and replayed too; block ones are only counted, as no block gave them a size.
// Not thread-safe: the class holds its lock around it.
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
    // The tickets its coming back would abandon: the earlier ones of its pupil, round and
    // kind still held and not in flight.
    [[nodiscard]] std::vector<TicketRecord> passedOver(const std::string& ticket) const;
    // The ticket came back with a run or a block of `runs`: it is returned, and the tickets
    // it passed over are abandoned (a block one to be replayed with as many runs). Every
    // ticket whose fate changed, this one first.
    std::vector<TicketRecord> settle(const std::string& ticket, long long runs = 1);

    // The round closed: every ticket of it still held is abandoned, so that no run kept
    // back is left out. The tickets abandoned.
    std::vector<TicketRecord> abandonHeld(long long round);

    [[nodiscard]] std::map<std::string, TicketCounts> counts(long long round) const;
    // The round's abandoned tickets of this kind.
    [[nodiscard]] std::vector<TicketRecord> abandoned(long long round, Kind kind) const;

  private:
    using Hand = std::tuple<std::string, long long, Kind>;
    void take(const TicketRecord& ticket);

    std::map<std::string, TicketRecord> tickets_;
    std::map<Hand, std::vector<std::string>> hands_;  // held ids, oldest first
    std::map<Hand, long long> dealtSoFar_;
    std::set<std::string> reserved_;
};

}  // namespace fig::classroom
