/*
 * Deals tickets, each a random state or seed tied to one pupil, round and kind, and follows what
 * becomes of them. A ticket starts held in its hand; settle marks it returned and those passed
 * over as replayed, while expire and abandonHeld give it up. An abandoned canvas ticket queues in
 * awaiting_ until replayed records the server's run. The records live in tickets_ and the other
 * tables hold ids, so a change of fate must update both. Methods that change tickets return copies
 * taken after the change.
 */
#include "classroom/class/Tickets.h"

#include <algorithm>

#include "classroom/class/Secrets.h"
#include "platform/Messages.h"

namespace fig::classroom {

namespace {

constexpr std::size_t idBytes = 16;

// A canvas run's generator state; never all zero, a state the generator cannot leave.
std::string randomState() {
    constexpr std::size_t stateBytes = 32;
    for (;;) {
        std::string state = randomHex(stateBytes);
        if (state.find_first_not_of('0') != std::string::npos) {
            return state;
        }
    }
}

// A seed of 63 bits, as the laboratory's Semente takes it.
std::string randomSeed() {
    const std::string hex = randomHex(8);
    // Eight bytes fill 64 bits; the shift drops the lowest, so the largest seed is
    // 9223372036854775807, which still fits a signed 64-bit number.
    const std::uint64_t bits = std::stoull(hex, nullptr, 16) >> 1U;
    return std::to_string(bits);
}

}  // namespace

Tickets::Tickets(const std::vector<TicketRecord>& stored) {
    for (const TicketRecord& ticket : stored) {
        take(ticket);
    }
}

// Enters both stored and newly dealt tickets, so the tables are built the same way after a
// restart. The order of the stored list becomes the order of dealing.
void Tickets::take(const TicketRecord& ticket) {
    const Hand hand{ticket.pupil, ticket.round, ticket.kind};
    tickets_[ticket.id] = ticket;
    // The table's size before the insertion is the ticket's place: 0 for the first, 1 for the
    // next. An id already present keeps its place.
    order_.emplace(ticket.id, static_cast<long long>(order_.size()));
    auto& dealt = dealtSoFar_[hand];
    // The next sequence number is one past the highest seen, in whatever order tickets arrive: 0,
    // 2, 1 gives 3.
    dealt = std::max(dealt, ticket.sequence + 1);
    if (ticket.fate == TicketRecord::Fate::held) {
        hands_[hand].push_back(ticket.id);
    }
    // A block ticket abandoned stays so: an earlier version left some awaiting a replay.
    if (ticket.fate == TicketRecord::Fate::abandoned && ticket.kind == Kind::canvas) {
        awaiting_.emplace(order_.at(ticket.id), ticket.id);
    }
}

// Leaves the ticket's id in its hand, so the caller must take it out. The ticket must have been
// through take, since its place in order_ is looked up here.
void Tickets::abandon(TicketRecord& ticket) {
    ticket.fate = TicketRecord::Fate::abandoned;
    if (ticket.kind == Kind::canvas) {
        ticket.runs = 1;
        awaiting_.emplace(order_.at(ticket.id), ticket.id);
    }
}

std::vector<TicketRecord> Tickets::deal(const std::string& pupil, long long round, Kind kind) {
    const Hand hand{pupil, round, kind};
    const std::size_t holding = hands_[hand].size();
    // Tops the hand up by at most one batch and never past held. The comparison comes first
    // because the subtraction is unsigned and would wrap if the hand held more.
    const std::size_t count = holding >= held ? 0 : std::min(batch, held - holding);
    std::vector<TicketRecord> dealt;
    for (std::size_t n = 0; n < count; ++n) {
        std::string id("t");
        id += randomHex(idBytes);
        TicketRecord ticket{id,
                            round,
                            pupil,
                            kind,
                            dealtSoFar_[hand],
                            kind == Kind::canvas ? randomState() : randomSeed(),
                            TicketRecord::Fate::held};
        // Taking the ticket raises dealtSoFar_, which gives the next turn of the loop its sequence
        // number.
        take(ticket);
        dealt.push_back(ticket);
    }
    return dealt;
}

std::vector<TicketRecord> Tickets::inHand(const std::string& pupil, long long round,
                                          Kind kind) const {
    std::vector<TicketRecord> found;
    const auto hand = hands_.find({pupil, round, kind});
    if (hand != hands_.end()) {
        for (const std::string& id : hand->second) {
            found.push_back(tickets_.at(id));
        }
    }
    return found;
}

// Gives the first reason that applies, or nullopt when the ticket may be used. Whose ticket it is
// gets checked before its fate, so another pupil is not told whether it was used.
std::optional<std::string> Tickets::refusal(const std::string& ticket, const std::string& pupil,
                                            long long round, Kind kind,
                                            const std::string& source) const {
    const auto found = tickets_.find(ticket);
    if (found == tickets_.end()) {
        return translate(
            "the run's draw was not dealt by this server; only runs it drew "
            "count");
    }
    const TicketRecord& t = found->second;
    if (t.pupil != pupil) {
        return translate("the run's draw was dealt to another pupil");
    }
    if (t.round != round) {
        return translate("the run's draw is of another round");
    }
    if (t.kind != kind || t.source != source) {
        return kind == Kind::canvas ? translate("the run's starting state is not its draw's")
                                    : translate("the seed is not the draw's");
    }
    // A reserved ticket counts as used although its fate is still held, so the same draw cannot be
    // sent a second time in the meantime.
    if (t.fate == TicketRecord::Fate::returned || reserved_.count(ticket) > 0) {
        return translate("the draw was used already: the same runs do not count twice");
    }
    // Must come before the next check, which takes every other abandoned ticket as run by the
    // server; an abandoned block is not queued for replay.
    if (t.fate == TicketRecord::Fate::abandoned && t.kind == Kind::block) {
        return translate("the draw was left behind: it counts as dealt and never sent");
    }
    if (t.fate == TicketRecord::Fate::abandoned || t.fate == TicketRecord::Fate::replayed) {
        return translate("the draw was left behind: the server ran it itself");
    }
    return std::nullopt;
}

// Finds the tickets of the same hand dealt before this one and still held, leaving out reserved
// ones. The id must be known, or at() throws.
std::vector<TicketRecord> Tickets::passedOver(const std::string& ticket) const {
    std::vector<TicketRecord> found;
    const TicketRecord& back = tickets_.at(ticket);
    const auto hand = hands_.find({back.pupil, back.round, back.kind});
    if (hand != hands_.end()) {
        for (const std::string& id : hand->second) {
            const TicketRecord& earlier = tickets_.at(id);
            if (earlier.sequence < back.sequence && reserved_.count(id) == 0) {
                found.push_back(earlier);
            }
        }
    }
    return found;
}

// If 3, 4 and 5 are in hand, 3 is reserved and 5 comes back, then 5 becomes returned, 4 becomes
// replayed and 3 stays held. The returned ticket is first in the result, followed by those passed
// over, all with the same number of runs.
std::vector<TicketRecord> Tickets::settle(const std::string& ticket, long long runs) {
    std::vector<TicketRecord> passed = passedOver(ticket);
    reserved_.erase(ticket);
    TicketRecord& back = tickets_.at(ticket);
    back.fate = TicketRecord::Fate::returned;
    back.runs = runs;
    std::vector<TicketRecord> changed{back};
    for (const TicketRecord& t : passed) {
        TicketRecord& earlier = tickets_.at(t.id);
        earlier.fate = TicketRecord::Fate::replayed;
        earlier.runs = runs;
        changed.push_back(earlier);
    }
    auto& hand = hands_[{back.pupil, back.round, back.kind}];
    // Run after the fates are set, because it keeps just the ids whose ticket is still held.
    std::erase_if(hand, [this](const std::string& id) {
        return tickets_.at(id).fate != TicketRecord::Fate::held;
    });
    return changed;
}

std::vector<TicketRecord> Tickets::abandonHeld(long long round) {
    std::vector<TicketRecord> changed;
    for (auto& [hand, ids] : hands_) {
        if (std::get<1>(hand) != round) {
            continue;
        }
        // The predicate does the abandoning as well as the choosing, which works because erase_if
        // calls it once for each id. Reserved tickets stay in the hand, to be settled later.
        std::erase_if(ids, [&](const std::string& id) {
            TicketRecord& t = tickets_.at(id);
            if (reserved_.count(id) > 0) {
                return false;
            }
            abandon(t);
            changed.push_back(t);
            return true;
        });
    }
    return changed;
}

// Gives up a single canvas ticket. One that is unknown, reserved, of another kind or no longer
// held is left as it is and yields nullopt, so a repeated call does nothing.
std::optional<TicketRecord> Tickets::expire(const std::string& ticket) {
    const auto found = tickets_.find(ticket);
    if (found == tickets_.end() || found->second.kind != Kind::canvas ||
        found->second.fate != TicketRecord::Fate::held || reserved_.count(ticket) > 0) {
        return std::nullopt;
    }
    TicketRecord& t = found->second;
    abandon(t);
    std::erase(hands_[{t.pupil, t.round, t.kind}], ticket);
    return t;
}

// Oldest first, since the entries sort by place of dealing. Nothing is taken off the queue: the
// same tickets come back until replayed is called for them.
std::vector<TicketRecord> Tickets::awaitingReplay(std::size_t most) const {
    std::vector<TicketRecord> found;
    for (auto at = awaiting_.begin(); at != awaiting_.end() && found.size() < most; ++at) {
        found.push_back(tickets_.at(at->second));
    }
    return found;
}

TicketRecord Tickets::replayed(const std::string& ticket) {
    TicketRecord& t = tickets_.at(ticket);
    // The entry is found by the pair of place and id, so both must match what abandon or take put
    // in.
    awaiting_.erase({order_.at(ticket), ticket});
    t.fate = TicketRecord::Fate::replayed;
    t.runs = 1;
    return t;
}

std::optional<TicketRecord> Tickets::ranByServer(const std::string& ticket,
                                                 const std::string& pupil, long long round,
                                                 Kind kind, const std::string& source) const {
    const auto found = tickets_.find(ticket);
    if (found == tickets_.end()) {
        return std::nullopt;
    }
    const TicketRecord& t = found->second;
    // An abandoned canvas ticket counts from the moment it is queued, before its replay is done. A
    // ticket passed over in settle counts too, whatever its kind.
    const bool server = t.fate == TicketRecord::Fate::replayed ||
                        (t.fate == TicketRecord::Fate::abandoned && t.kind == Kind::canvas);
    if (!server || t.pupil != pupil || t.round != round || t.kind != kind || t.source != source) {
        return std::nullopt;
    }
    return t;
}

std::vector<std::string> Tickets::heldTickets(Kind kind) const {
    std::vector<std::pair<long long, std::string>> held;
    for (const auto& [hand, ids] : hands_) {
        if (std::get<2>(hand) != kind) {
            continue;
        }
        for (const std::string& id : ids) {
            held.emplace_back(order_.at(id), id);
        }
    }
    // The hands are grouped by pupil and round, so sorting by place brings back the order of
    // dealing across all of them.
    std::sort(held.begin(), held.end());
    std::vector<std::string> ids;
    ids.reserve(held.size());
    for (auto& entry : held) {
        ids.push_back(std::move(entry.second));
    }
    return ids;
}

// Tickets still held appear in dealt alone: of five dealt with three returned, one replayed and
// one held, returned is 3 and abandoned is 1. A pupil without tickets in the round has no entry.
std::map<std::string, TicketCounts> Tickets::counts(long long round) const {
    std::map<std::string, TicketCounts> found;
    for (const auto& [id, t] : tickets_) {
        if (t.round != round) {
            continue;
        }
        TicketCounts& c = found[t.pupil];
        ++c.dealt;
        c.returned += t.fate == TicketRecord::Fate::returned ? 1 : 0;
        c.abandoned +=
            t.fate == TicketRecord::Fate::abandoned || t.fate == TicketRecord::Fate::replayed ? 1
                                                                                              : 0;
    }
    return found;
}

std::vector<TicketRecord> Tickets::abandoned(long long round, Kind kind) const {
    std::vector<TicketRecord> found;
    for (const auto& [id, t] : tickets_) {
        if (t.round == round && t.kind == kind &&
            (t.fate == TicketRecord::Fate::abandoned || t.fate == TicketRecord::Fate::replayed)) {
            found.push_back(t);
        }
    }
    // The table is walked by id, and ids are random, so the sort gives a steady order: by pupil,
    // then as dealt.
    std::sort(found.begin(), found.end(), [](const TicketRecord& a, const TicketRecord& b) {
        return std::tie(a.pupil, a.sequence) < std::tie(b.pupil, b.sequence);
    });
    return found;
}

}  // namespace fig::classroom
