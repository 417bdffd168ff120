/*
 * Counts each pupil's open streams and turns their opening and ending into news of the pupil
 * coming or going. A pupil counts as gone once the last stream ends, or when a page says it closed
 * and at most one stream is open; a later request or stream clears that mark.
 */
#include "classroom/class/Presence.h"

namespace fig::classroom {

void Presence::seen(const std::string& pupil, long long now) {
    State& state = pupils_[pupil];
    state.lastSeen = now;
    state.left = false;
}

bool Presence::follows(const std::string& pupil, long long now) {
    State& state = pupils_[pupil];
    const bool news = state.streams == 0;
    ++state.streams;
    state.lastSeen = now;
    state.left = false;
    return news;
}

bool Presence::unfollows(const std::string& pupil, long long now) {
    const auto found = pupils_.find(pupil);
    // An end without a stream counted is ignored, so the unsigned count cannot wrap below zero.
    if (found == pupils_.end() || found->second.streams == 0) {
        return false;
    }
    State& state = found->second;
    state.lastSeen = now;
    --state.streams;
    state.left = state.streams == 0;
    return state.left;
}

bool Presence::leaves(const std::string& pupil, long long now) {
    const auto found = pupils_.find(pupil);
    if (found == pupils_.end() || found->second.left) {
        return false;
    }
    // A page that closes while another of the pupil's stays open: the pupil is still here.
    if (found->second.streams > 1) {
        return false;
    }
    found->second.lastSeen = now;
    found->second.left = true;
    return true;
}

}  // namespace fig::classroom
