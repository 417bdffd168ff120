/*
 * Decides whether a request's path has a route's shape, walking both side by side one '/' segment
 * at a time and keeping what stands under {round} and {pupil}.
 */
#include "classroom/api/ApiRoutes.h"

namespace fig::classroom {

namespace {

// The segment before the first '/' of `text`, and `text` moved past it.
std::string_view nextSegment(std::string_view& text) {
    const std::size_t end = text.find('/');
    const std::string_view segment = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return segment;
}

}  // namespace

bool pathMatches(std::string_view pattern, std::string_view path, PathValues& values) {
    if (pattern.empty() || path.empty() || pattern.front() != '/' || path.front() != '/') {
        return false;
    }
    pattern.remove_prefix(1);
    path.remove_prefix(1);
    PathValues found;
    bool morePattern = true;
    bool morePath = true;
    while (morePattern && morePath) {
        // Asked before the segment is cut, so a trailing '/' still counts as one more segment:
        // "/api/class/" does not match "/api/class".
        morePattern = pattern.find('/') != std::string_view::npos;
        morePath = path.find('/') != std::string_view::npos;
        const std::string_view want = nextSegment(pattern);
        const std::string_view given = nextSegment(path);
        if (want == "{round}") {
            found.round = given;
        } else if (want == "{pupil}") {
            found.pupil = given;
        } else if (want != given) {
            return false;
        }
    }
    if (morePattern || morePath) {
        return false;
    }
    // Written on a full match only; the views point into the text behind `path`, which must
    // outlive them.
    values = found;
    return true;
}

}  // namespace fig::classroom
