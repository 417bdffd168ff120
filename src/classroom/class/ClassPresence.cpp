// The class's side of who is here: the pupils' pages heard from, following the class or
// gone, as the board lists them, and what a pupil's page follows.
#include <algorithm>
#include <chrono>
#include <limits>

#include "classroom/class/ClassRoom.h"
#include "classroom/class/EpochSeconds.h"

namespace fig::classroom {

void ClassRoom::pupilSeen(const std::string& pupil) {
    const std::lock_guard lock(mutex_);
    const auto before = presence_.pupils().find(pupil);
    const bool news = before == presence_.pupils().end() || before->second.left;
    presence_.seen(pupil, secondsNow());
    if (news) {
        changed();
    }
}

void ClassRoom::pupilFollows(const std::string& pupil, bool following) {
    const std::lock_guard lock(mutex_);
    const bool news = following ? presence_.follows(pupil, secondsNow())
                                : presence_.unfollows(pupil, secondsNow());
    if (news) {
        changed();
    }
}

void ClassRoom::pupilLeaves(const std::string& pupil) {
    const std::lock_guard lock(mutex_);
    if (presence_.leaves(pupil, secondsNow())) {
        changed();
    }
}

ClassRoom::PupilView ClassRoom::pupilView(const std::string& pupil) const {
    const std::lock_guard lock(mutex_);
    PupilView seen;
    const auto open =
        std::find_if(rounds_.begin(), rounds_.end(), [](const Round& r) { return r.open; });
    if (open != rounds_.end()) {
        seen.round = *open;
    }
    seen.removals = removals_;
    if (const auto removed = removedFrom_.find(pupil); removed != removedFrom_.end()) {
        seen.removedFrom = removed->second;
    }
    return seen;
}

// Under the lock: every pupil of the class heard from since the server started is on the
// board, with runs in the round or not, with when they were last heard from.
void ClassRoom::addPresence(RoundView& view) const {
    const long long now = secondsNow();
    for (const auto& entry : presence_.pupils()) {
        const std::string& pupil = entry.first;
        const Presence::State& state = entry.second;
        auto found = std::find_if(view.pupils.begin(), view.pupils.end(),
                                  [&](const RoundView::Pupil& p) { return p.pupil == pupil; });
        if (found == view.pupils.end()) {
            const auto nickname = nicknames_.find(pupil);
            if (nickname == nicknames_.end() || !pupils_.made(pupil)) {
                continue;  // heard from, never joined, or a pupil of an earlier class
            }
            found = view.pupils.insert(
                view.pupils.end(),
                {pupil, nickname->second, 0, std::numeric_limits<double>::quiet_NaN(), {}});
        }
        found->seenAgo = std::max(0LL, now - state.lastSeen);
        found->here = state.streams > 0;
        found->left = state.left;
    }
}

}  // namespace fig::classroom
