#pragma once

#include <string_view>

#include "classroom/api/ApiExchange.h"

namespace fig::classroom {

class ClassApi;

// The path's variable segments, as the route named them.
struct PathValues {
    std::string_view round;  // {round}
    std::string_view pupil;  // {pupil}
};

enum class Caller { anyone, teacher };

// One endpoint of the class's API. `path` is matched segment by segment; {round} and
// {pupil} stand for any one segment, which the handler checks. GET also answers HEAD.
struct ApiRoute {
    std::string_view method;
    std::string_view path;
    Caller caller;
    // The body must be declared JSON: another site's page cannot send one without the
    // browser asking this server first, which it never allows.
    bool jsonBody;
    ApiAnswer (ClassApi::*handler)(const ApiRequest&, const PathValues&) const;
};

// Whether `path` has the route's shape; the variable segments go to `values`.
bool pathMatches(std::string_view pattern, std::string_view path, PathValues& values);

}  // namespace fig::classroom
