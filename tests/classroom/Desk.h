#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

#include "classroom/ClassPosts.h"
#include "classroom/HttpClient.h"
#include "classroom/class/RunReplay.h"

namespace fig::classroom::test {

// A pupil's side of the class, as the page does it: joins for a server-made id, asks for
// tickets and makes true posts from them, each ticket once and in the order dealt.
class Desk {
  public:
    Desk(HttpClient& client, std::string code) : client_(client), code_(std::move(code)) {}

    // The server's answer: status and body (null when it is not JSON).
    std::pair<int, nlohmann::json> send(const std::string& path, const nlohmann::json& body) {
        const auto answer = client_.post(path.c_str(), body.dump(), "application/json");
        if (!answer) {
            throw std::runtime_error("no answer to " + path);
        }
        return {answer->status, nlohmann::json::parse(answer->body, nullptr, false)};
    }

    // The id the server made for a pupil joining with this nickname.
    std::string join(const std::string& nickname) {
        const auto [status, body] = send("/api/join", {{"code", code_}, {"nickname", nickname}});
        if (status != 200) {
            throw std::runtime_error("join refused: " + body.dump());
        }
        return body["pupil"];
    }

    // The pupil's next ticket of the round not handed out yet.
    nlohmann::json ticket(const std::string& pupil, long long round, const std::string& kind) {
        const auto [status, body] = send(
            "/api/tickets", {{"code", code_}, {"pupil", pupil}, {"round", round}, {"kind", kind}});
        if (status != 200) {
            throw std::runtime_error("tickets refused: " + body.dump());
        }
        for (const auto& t : body["tickets"]) {
            if (handed_.insert(t["ticket"].get<std::string>()).second) {
                return t;
            }
        }
        throw std::runtime_error("no ticket left in hand");
    }

    nlohmann::json canvas(const std::string& pupil, long long round,
                          const AlbumParameters& values = defaultParameters) {
        return canvasFrom(ticket(pupil, round, "canvas"), pupil, round, values);
    }
    nlohmann::json block(const std::string& pupil, long long round, std::uint64_t runs,
                         const AlbumParameters& values = defaultParameters) {
        return blockFrom(ticket(pupil, round, "block"), pupil, round, runs, values);
    }

    nlohmann::json canvasFrom(const nlohmann::json& ticket, const std::string& pupil,
                              long long round, const AlbumParameters& values = defaultParameters) {
        return ticketCanvasPost(code_, pupil, round, ticket, values);
    }
    nlohmann::json blockFrom(const nlohmann::json& ticket, const std::string& pupil,
                             long long round, std::uint64_t runs,
                             const AlbumParameters& values = defaultParameters) {
        return ticketBlockPost(code_, pupil, round, ticket, runs, values);
    }

    [[nodiscard]] const std::string& code() const { return code_; }

  private:
    HttpClient& client_;
    std::string code_;
    std::set<std::string> handed_;
};

}  // namespace fig::classroom::test
