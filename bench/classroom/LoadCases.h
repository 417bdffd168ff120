#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "LoadClient.h"
#include "LoadServer.h"

namespace fig::load {

// One measured figure of the table; `goal` is what it should stay under (0: none).
struct Figure {
    std::string name;
    double value = 0;
    std::string unit;
    double goal = 0;
};
using Figures = std::vector<Figure>;

double percentile(std::vector<double> values, double share);

// True posts made ahead, so that the clients spend no time simulating while they post.
struct PostPool {
    std::vector<nlohmann::json> canvas;
};
PostPool makePosts(long long round);
// A post of the pool as pupil `pupil` sends it.
std::string postBody(const Server& server, const nlohmann::json& post, const std::string& pupil);

struct Bounds {
    int seconds = 60;  // the class's lesson
};

// 1,000 phones, six kept-alive connections each, loading every file of the page at once.
Figures loadPage(Server& server, Workers& workers, const std::vector<std::string>& paths);
// 1,000 pupils posting a run every 20 to 40 s while 10,000 idle connections are held and 64
// boards follow the events.
Figures classPace(Server& server, Workers& workers, const PostPool& pool, const Bounds& bounds);
// The most posts a second: 64 connections posting one after another, a new pupil each post.
Figures mostPosts(Server& server, Workers& workers, const PostPool& pool, const Bounds& bounds);
// Honest pupils' latency alone, then beside 1,000 connections trickling their headers.
Figures slowloris(Server& server, Workers& workers, const PostPool& pool, const Bounds& bounds);
// The export of a round of 300,000 runs, as a browser asks for it (br, gzip).
Figures bigExport(Server& server, Workers& workers);

}  // namespace fig::load
