// The API's side of a pupil's page following the class: its own event stream, the light
// poll it falls back on, and the word it sends as it closes.
#include <nlohmann/json.hpp>

#include <array>

#include "classroom/api/ClassApi.h"
#include "classroom/api/JsonFields.h"
#include "classroom/api/RequestReading.h"
#include "platform/Messages.h"

namespace fig::classroom {

namespace {

using nlohmann::json;

constexpr std::string_view pupilScheme = "Pupil ";

// "Pupil CODE ID" as the code and the pupil's id; empty when it is not that.
std::pair<std::string, std::string> pupilCredentials(std::string_view authorization) {
    if (authorization.substr(0, pupilScheme.size()) != pupilScheme) {
        return {};
    }
    const std::string_view rest = authorization.substr(pupilScheme.size());
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) {
        return {};
    }
    const std::string_view pupil = rest.substr(space + 1);
    if (!isIdentifier(pupil)) {
        return {};
    }
    return {std::string(rest.substr(0, space)), std::string(pupil)};
}

}  // namespace

std::optional<ApiAnswer> ClassApi::pupilStreamRefusal(std::string_view authorization,
                                                      const std::string& peer) const {
    const auto [code, pupil] = pupilCredentials(authorization);
    if (code.empty()) {
        return refusedAnswer(403, translate("only the class's pupils, with its code and their id"));
    }
    return notThePupil(code, pupil, peer);
}

// Checked again at each event, without counting as a wrong code: a stream stays only while
// its code is the class's.
bool ClassApi::pupilHolds(std::string_view authorization) const {
    const auto [code, pupil] = pupilCredentials(authorization);
    return !code.empty() && code == room_.code() && room_.madePupil(pupil);
}

void ClassApi::pupilFollowing(std::string_view authorization, bool following) const {
    room_.pupilFollows(pupilCredentials(authorization).second, following);
}

std::string ClassApi::pupilsEvent() const {
    const auto open = room_.openRound();
    const json body{{"code", room_.code()},
                    {"round", open ? roundJson(*open) : json(nullptr)},
                    {"removals", room_.pupilView("").removals}};
    return "event: class\ndata: " + body.dump() + "\n\n";
}

// The code and id of a pupil's request, checked; an answer when they do not hold.
std::optional<ApiAnswer> ClassApi::pupilOf(const ApiRequest& request, std::string& pupil) const {
    if (!gates_->statesByAddress.allow(request.peer)) {
        return refusedAnswer(
            429, translate("too many requests from this address; try again within a minute"));
    }
    constexpr std::array<std::string_view, 2> keys{"code", "pupil"};
    std::string reason;
    const auto object = objectOf(request.body, keys, reason);
    if (!object) {
        return refusedAnswer(400, reason);
    }
    Fields fields(*object);
    const std::string code = fields.text("code");
    pupil = fields.text("pupil");
    if (!fields.fault().empty()) {
        return refusedAnswer(400, fields.fault());
    }
    return notThePupil(code, pupil, request.peer);
}

ApiAnswer ClassApi::pupilState(const ApiRequest& request, const PathValues&) const {
    std::string pupil;
    if (auto refusal = pupilOf(request, pupil)) {
        return *refusal;
    }
    room_.pupilSeen(pupil);
    const ClassRoom::PupilView seen = room_.pupilView(pupil);
    return jsonAnswer(200, json{{"code", room_.code()},
                                {"round", seen.round ? roundJson(*seen.round) : json(nullptr)},
                                {"removals", seen.removals},
                                {"removedFrom", seen.removedFrom}});
}

ApiAnswer ClassApi::leave(const ApiRequest& request, const PathValues&) const {
    std::string pupil;
    if (auto refusal = pupilOf(request, pupil)) {
        return *refusal;
    }
    room_.pupilLeaves(pupil);
    return jsonAnswer(200, json{{"ok", 1}});
}

}  // namespace fig::classroom
