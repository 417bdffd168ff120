#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "classroom/api/ClassApi.h"
#include "classroom/http/BeastTypes.h"
#include "classroom/http/SecurityHeaders.h"
#include "classroom/http/ServerLimits.h"
#include "classroom/http/StaticFiles.h"

namespace fig::classroom {

// The path of a request's target, percent-decoded, without its query; nullopt when an
// escape is malformed.
std::optional<std::string> decodedPath(std::string_view target);
// The value of `name` in the target's query, decoded; empty when absent.
std::string queryValue(std::string_view target, std::string_view name);

// What the API sees of a request; the path already decoded.
ApiRequest apiRequestOf(const Request& request, const std::string& path, const std::string& peer);
// The API's answer over HTTP; `packed` when its body was gzipped for this request.
Answer apiAnswerOf(const Request& request, ApiAnswer answer, bool packed);
// One of the page's files, a 304 for a tag the client holds, or 404. Ranges are not served:
// every file goes whole.
Answer fileAnswerOf(const Request& request, const std::string& path, const StaticFiles& files);
// A refusal with a reason in JSON; the connection closes after it.
Answer refusalOf(unsigned version, http::status status, std::string_view reason);

// Whether the API's answer is worth gzipping for this request (the export, for one).
bool packsAnswer(const Request& request, const ApiAnswer& answer);

}  // namespace fig::classroom
