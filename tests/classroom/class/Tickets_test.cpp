// The tickets' ledger: dealt a batch at a time up to a hand, each used once, in order, and
// those passed over abandoned.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "classroom/class/Tickets.h"

namespace fig::classroom {
namespace {

using Kind = TicketRecord::Kind;
using Fate = TicketRecord::Fate;

// Hands are kept apart by pupil, round and kind: once Ana's canvas hand for round 1 is full, her
// block hand and her round 2 hand still get a whole batch.
TEST(Tickets, ABatchAtATimeUpToAHandOfFreshRandomness) {
    Tickets tickets;
    EXPECT_EQ(tickets.deal("ana", 1, Kind::canvas).size(), Tickets::batch);
    EXPECT_EQ(tickets.deal("ana", 1, Kind::canvas).size(), Tickets::held - Tickets::batch);
    EXPECT_TRUE(tickets.deal("ana", 1, Kind::canvas).empty());
    EXPECT_EQ(tickets.deal("ana", 1, Kind::block).size(), Tickets::batch);
    EXPECT_EQ(tickets.deal("ana", 2, Kind::canvas).size(), Tickets::batch);
    const auto hand = tickets.inHand("ana", 1, Kind::canvas);
    ASSERT_EQ(hand.size(), Tickets::held);
    std::set<std::string> ids;
    std::set<std::string> sources;
    for (std::size_t n = 0; n < hand.size(); ++n) {
        // The numbering starts at 0 and runs on through the second batch, so a ticket's place in
        // the hand is its sequence.
        EXPECT_EQ(hand[n].sequence, static_cast<long long>(n));
        // A canvas source is a generator state in 64 hex digits. All zeros would be the state the
        // generator cannot leave, so it must not be dealt.
        EXPECT_EQ(hand[n].source.size(), 64U);
        EXPECT_NE(hand[n].source, std::string(64, '0'));
        ids.insert(hand[n].id);
        sources.insert(hand[n].source);
    }
    // The sets drop duplicates, so equal sizes mean that no id and no source came twice.
    EXPECT_EQ(ids.size(), hand.size());
    EXPECT_EQ(sources.size(), hand.size());
    const auto seeds = tickets.inHand("ana", 1, Kind::block);
    // A block source is a seed in decimal, not a state in hex, and stays below 2^63, so it also
    // fits a signed 64-bit number.
    EXPECT_LT(std::stoull(seeds[0].source), 1ULL << 63U);
}

TEST(Tickets, APostMayUseOnlyItsOwnTicketOnceAndInOrder) {
    Tickets tickets;
    const auto ana = tickets.deal("ana", 1, Kind::canvas);
    const auto anaBlocks = tickets.deal("ana", 1, Kind::block);
    const auto bia = tickets.deal("bia", 1, Kind::canvas);
    // Asking for a refusal changes nothing in the ledger; nullopt means the ticket may be used.
    // The same ticket is refused further down, once a later one has been settled.
    EXPECT_EQ(tickets.refusal(ana[0].id, "ana", 1, Kind::canvas, ana[0].source), std::nullopt);
    // The third comes back first: the two before it are abandoned, the fourth is kept.
    const auto settled = tickets.settle(ana[2].id);
    // The ticket handed in comes first, then the ones it passed over. Those get the fate replayed,
    // yet counts() and abandoned() below still reckon them as abandoned.
    ASSERT_EQ(settled.size(), 3U);
    EXPECT_EQ(settled[0].fate, Fate::returned);
    EXPECT_EQ(settled[1].fate, Fate::replayed);
    EXPECT_EQ(settled[2].fate, Fate::replayed);
    struct Case {
        const char* what;
        std::string ticket;
        std::string pupil;
        long long round;
        Kind kind;
        std::string source;
        std::string because;
    };
    // Several rows take ana[3], which is still good, and change one thing about it: the round, the
    // source or the kind. That way the reason found can only come from that change.
    const std::vector<Case> cases{
        {"never dealt", "t-made-up", "ana", 1, Kind::canvas, ana[3].source, "not dealt"},
        {"another pupil's", bia[0].id, "ana", 1, Kind::canvas, bia[0].source, "another pupil"},
        {"another round", ana[3].id, "ana", 2, Kind::canvas, ana[3].source, "another round"},
        {"another state", ana[3].id, "ana", 1, Kind::canvas, bia[0].source, "starting state"},
        {"a chosen seed", anaBlocks[0].id, "ana", 1, Kind::block, "1", "seed"},
        {"a canvas ticket for a block", ana[3].id, "ana", 1, Kind::block, ana[3].source, "seed"},
        {"used", ana[2].id, "ana", 1, Kind::canvas, ana[2].source, "used already"},
        {"abandoned", ana[0].id, "ana", 1, Kind::canvas, ana[0].source, "left behind"},
    };
    for (const Case& c : cases) {
        const auto refusal = tickets.refusal(c.ticket, c.pupil, c.round, c.kind, c.source);
        ASSERT_TRUE(refusal) << c.what;
        EXPECT_NE(refusal->find(c.because), std::string::npos) << c.what << ": " << *refusal;
    }
    EXPECT_EQ(tickets.refusal(ana[3].id, "ana", 1, Kind::canvas, ana[3].source), std::nullopt);
    // A reserved ticket is refused to a second post while the first is in flight. Release makes it
    // usable again, where settle would spend it for good.
    tickets.reserve(ana[3].id);
    EXPECT_TRUE(tickets.refusal(ana[3].id, "ana", 1, Kind::canvas, ana[3].source));
    tickets.release(ana[3].id);
    EXPECT_EQ(tickets.refusal(ana[3].id, "ana", 1, Kind::canvas, ana[3].source), std::nullopt);

    const auto counts = tickets.counts(1);
    // Four canvas and four block tickets: counts() adds the kinds together, while abandoned()
    // below is asked for one kind.
    EXPECT_EQ(counts.at("ana").dealt, 8U);
    EXPECT_EQ(counts.at("ana").returned, 1U);
    EXPECT_EQ(counts.at("ana").abandoned, 2U);
    EXPECT_EQ(tickets.abandoned(1, Kind::canvas).size(), 2U);
}

TEST(Tickets, AClosedRoundAbandonsWhatIsHeldAndALedgerComesBackFromItsRecords) {
    Tickets tickets;
    const auto ana = tickets.deal("ana", 1, Kind::canvas);
    // The first ticket has none before it, so settling it abandons nothing.
    tickets.settle(ana[0].id);
    tickets.reserve(ana[1].id);
    tickets.deal("ana", 2, Kind::canvas);
    const auto abandoned = tickets.abandonHeld(1);
    // Four dealt, less one returned and one reserved, leaves two.
    EXPECT_EQ(abandoned.size(), 2U);  // not the one in flight, nor round 2's
    EXPECT_EQ(tickets.inHand("ana", 2, Kind::canvas).size(), Tickets::batch);

    // Gathers the records a restarted ledger would be built from: the tickets in hand in both
    // rounds and the abandoned ones of round 1. counts() serves here only to name each round's
    // pupils.
    std::vector<TicketRecord> stored;
    for (const long long round : {1LL, 2LL}) {
        for (const auto& [pupil, counts] : tickets.counts(round)) {
            (void)counts;
            for (const auto& t : tickets.inHand(pupil, round, Kind::canvas)) {
                stored.push_back(t);
            }
        }
    }
    for (const auto& t : tickets.abandoned(1, Kind::canvas)) {
        stored.push_back(t);
    }
    const Tickets again(stored);
    EXPECT_EQ(again.abandoned(1, Kind::canvas).size(), 2U);
    EXPECT_EQ(again.inHand("ana", 2, Kind::canvas).size(), Tickets::batch);
    // The sequence goes on where it stopped.
    Tickets more(stored);
    more.deal("ana", 2, Kind::canvas);
    // Round 2 held sequences 0 to 3, so the next batch is 4 to 7. A ledger that started again from
    // 0 would give two tickets the same place in the order.
    EXPECT_EQ(more.inHand("ana", 2, Kind::canvas).back().sequence, 7);
}

// Only a canvas ticket is the server's to run when its pupil lets it go: a block one has no
// time and, held at the close, is only counted, as are those an earlier version left
// abandoned and awaiting a replay.
TEST(Tickets, OnlyCanvasTicketsExpireOrAwaitTheServersReplay) {
    Tickets tickets;
    const auto canvas = tickets.deal("ana", 1, Kind::canvas);
    const auto blocks = tickets.deal("ana", 1, Kind::block);
    // Expiring takes the canvas ticket out of the hand at once; for a block ticket it returns
    // false and leaves the hand as it was.
    EXPECT_TRUE(tickets.expire(canvas[0].id));
    EXPECT_FALSE(tickets.expire(blocks[0].id));
    EXPECT_EQ(tickets.inHand("ana", 1, Kind::block).size(), Tickets::batch);
    EXPECT_EQ(tickets.heldTickets(Kind::block).size(), Tickets::batch);
    EXPECT_EQ(tickets.heldTickets(Kind::canvas).size(), Tickets::batch - 1);

    const auto abandoned = tickets.abandonHeld(1);
    // Four block tickets and the three canvas ones left: the expired ticket was abandoned already
    // and is not reported again.
    EXPECT_EQ(abandoned.size(), 2 * Tickets::batch - 1);
    // The expired canvas ticket and the three let go at the close make four; the block tickets add
    // none.
    EXPECT_EQ(tickets.awaitingCount(), Tickets::batch);
    // Asks for up to eight, more than are waiting, so a block ticket in the queue would show
    // itself.
    for (const TicketRecord& t : tickets.awaitingReplay(2 * Tickets::batch)) {
        EXPECT_EQ(t.kind, Kind::canvas);
    }
    EXPECT_EQ(tickets.counts(1).at("ana").abandoned, 2 * Tickets::batch);
    EXPECT_EQ(tickets.abandoned(1, Kind::block).size(), Tickets::batch);
    const auto why = tickets.refusal(blocks[0].id, "ana", 1, Kind::block, blocks[0].source);
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("never sent"), std::string::npos) << *why;
    // ranByServer tells the two kinds apart after the close: false for the block ticket, which is
    // only counted, and true for the canvas one, although no replay has been recorded in this
    // test.
    EXPECT_FALSE(tickets.ranByServer(blocks[0].id, "ana", 1, Kind::block, blocks[0].source));
    EXPECT_TRUE(tickets.ranByServer(canvas[1].id, "ana", 1, Kind::canvas, canvas[1].source));

    // An earlier version's records: block tickets abandoned, with and without a size given.
    std::vector<TicketRecord> stored(blocks.begin(), blocks.begin() + 2);
    stored[0].fate = Fate::abandoned;
    stored[1].fate = Fate::abandoned;
    // A size on a block record must not bring it into the queue either.
    stored[1].runs = 10'000;
    stored.push_back(canvas[1]);
    stored.back().fate = Fate::abandoned;
    const Tickets again(stored);
    // An assertion that stops the test, because front() on an empty result below would be
    // undefined. Three records are abandoned, but only the canvas one awaits a replay.
    ASSERT_EQ(again.awaitingCount(), 1U);
    EXPECT_EQ(again.awaitingReplay(3).front().id, canvas[1].id);
    EXPECT_EQ(again.counts(1).at("ana").abandoned, 3U);
}

}  // namespace
}  // namespace fig::classroom
