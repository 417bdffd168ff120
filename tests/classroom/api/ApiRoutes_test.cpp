// The API's route table on its own, through ClassApi::handle with no transport: every
// teacher's route refuses any token but the teacher's, and every route is reached.
#include "classroom/api/ApiRoutes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classroom/ClassPosts.h"
#include "classroom/api/ClassApi.h"

namespace fig::classroom::test {
namespace {

constexpr std::string_view token = "00112233445566778899aabbccddeeff";

struct Class {
    ClassRoom room{std::make_unique<ClassStore>(":memory:")};
    ClassApi api{room, std::string(token)};
};

// The route's path with its round and pupil filled in.
std::string pathOf(const ApiRoute& route, long long round) {
    std::string path(route.path);
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"{round}", std::to_string(round)},
          std::pair<std::string, std::string>{"{pupil}", pupilA}}) {
        if (const auto at = path.find(name); at != std::string::npos) {
            path.replace(at, name.size(), value);
        }
    }
    return path;
}

ApiRequest requestFor(const ApiRoute& route, long long round, std::string authorization) {
    return {std::string(route.method),
            pathOf(route, round),
            "",
            std::move(authorization),
            "application/json",
            "{}",
            "127.0.0.1"};
}

TEST(ApiRoutes, EveryTeachersRouteRefusesAnyOtherToken) {
    std::string oneOff(token);
    oneOff.back() = 'e';
    std::string firstOff(token);
    firstOff.front() = '1';
    const std::vector<std::string> strangers{
        "",
        "Bearer ",
        "Bearer " + oneOff,
        "Bearer " + firstOff,
        "Bearer " + std::string(token.substr(0, token.size() - 1)),
        "Bearer " + std::string(token.substr(0, 1)),
        "Bearer " + std::string(token) + "0",
        "Bearer " + std::string(token) + std::string(token),
        "Bearer  " + std::string(token),
        "bearer " + std::string(token),
        "Basic " + std::string(token),
        std::string(token),
    };
    Class c;
    const long long round = c.room.openRound()->id;
    int teachers = 0;
    for (const ApiRoute& route : ClassApi::routes()) {
        if (route.caller != Caller::teacher) {
            continue;
        }
        ++teachers;
        for (const std::string& authorization : strangers) {
            const ApiAnswer answer = c.api.handle(requestFor(route, round, authorization));
            EXPECT_EQ(answer.status, 403) << route.path << " with '" << authorization << "'";
            EXPECT_FALSE(answer.eventStream) << route.path;
        }
    }
    EXPECT_EQ(teachers, 11);
    // Nothing a stranger sent changed the class.
    EXPECT_EQ(c.room.rounds().size(), 1U);
    EXPECT_TRUE(c.room.openRound());
}

// With the teacher's token, and a pupil's route without any, each route reaches its
// handler: what it says is its own (a malformed body, say), never the token's refusal.
TEST(ApiRoutes, EveryRouteIsReachedByItsCaller) {
    Class c;
    const long long round = c.room.openRound()->id;
    for (const ApiRoute& route : ClassApi::routes()) {
        const bool teacher = route.caller == Caller::teacher;
        const ApiAnswer answer =
            c.api.handle(requestFor(route, round, teacher ? "Bearer " + std::string(token) : ""));
        EXPECT_NE(answer.status, 403) << route.method << " " << route.path;
        EXPECT_NE(answer.status, 404) << route.method << " " << route.path;
        EXPECT_NE(answer.status, 405) << route.method << " " << route.path;
        EXPECT_EQ(answer.eventStream,
                  route.path == "/api/events" || route.path == "/api/pupil-events")
            << route.path;
    }
}

TEST(ApiRoutes, APathAnsweredOnlyForItsMethodAndBody) {
    Class c;
    const std::string teacher = "Bearer " + std::string(token);
    struct Case {
        ApiRequest request;
        int status;
    };
    const std::vector<Case> cases{
        {{"GET", "/api/nothing", "", teacher, "", "", "127.0.0.1"}, 404},
        {{"GET", "/api/class/", "", "", "", "", "127.0.0.1"}, 404},
        {{"GET", "/api", "", "", "", "", "127.0.0.1"}, 404},
        {{"GET", "/api/rounds/1", "", teacher, "", "", "127.0.0.1"}, 404},
        {{"GET", "/api/rounds/1/open/more", "", teacher, "", "", "127.0.0.1"}, 404},
        {{"HEAD", "/api/class", "", "", "", "", "127.0.0.1"}, 200},
        {{"PUT", "/api/class", "", "", "", "", "127.0.0.1"}, 405},
        {{"GET", "/api/join", "", "", "", "", "127.0.0.1"}, 405},
        {{"GET", "/api/rounds/1/open", "", "", "", "", "127.0.0.1"}, 403},
        {{"GET", "/api/rounds/1/open", "", teacher, "", "", "127.0.0.1"}, 405},
        {{"POST", "/api/join", "", "", "text/plain", "{}", "127.0.0.1"}, 415},
        {{"POST", "/api/rounds", "", teacher, "text/plain", "{}", "127.0.0.1"}, 415},
        {{"POST", "/api/rounds/abc/open", "", teacher, "", "", "127.0.0.1"}, 404},
        {{"POST", "/api/rounds/99/open", "", teacher, "", "", "127.0.0.1"}, 404},
        {{"DELETE", "/api/rounds/1/pupils/short", "", teacher, "", "", "127.0.0.1"}, 404},
    };
    for (const Case& one : cases) {
        EXPECT_EQ(c.api.handle(one.request).status, one.status)
            << one.request.method << " " << one.request.path;
    }
}

TEST(ApiRoutes, APatternMatchesWholeSegments) {
    struct Case {
        std::string_view pattern;
        std::string_view path;
        bool matches;
        std::string_view round;
        std::string_view pupil;
    };
    const std::vector<Case> cases{
        {"/api/class", "/api/class", true, "", ""},
        {"/api/class", "/api/classes", false, "", ""},
        {"/api/class", "/api/class/", false, "", ""},
        {"/api/class", "/api", false, "", ""},
        {"/api/class", "api/class", false, "", ""},
        {"/api/rounds/{round}/open", "/api/rounds/12/open", true, "12", ""},
        {"/api/rounds/{round}/open", "/api/rounds//open", true, "", ""},
        {"/api/rounds/{round}/open", "/api/rounds/12/close", false, "", ""},
        {"/api/rounds/{round}/pupils/{pupil}", "/api/rounds/3/pupils/ana", true, "3", "ana"},
        {"/api/rounds/{round}/pupils/{pupil}", "/api/rounds/3/pupils", false, "", ""},
        {"/api/rounds/{round}/pupils/{pupil}", "/api/rounds/3/pupils/ana/x", false, "", ""},
    };
    for (const Case& one : cases) {
        PathValues values;
        EXPECT_EQ(pathMatches(one.pattern, one.path, values), one.matches) << one.path;
        EXPECT_EQ(values.round, one.round) << one.path;
        EXPECT_EQ(values.pupil, one.pupil) << one.path;
    }
}

}  // namespace
}  // namespace fig::classroom::test
