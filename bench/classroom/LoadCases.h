#pragma once

#include <string>
#include <vector>

#include "LoadClient.h"
#include "LoadReport.h"
#include "LoadServer.h"

namespace fig::load {

struct Bounds {
    int seconds = 60;  // the class's lesson
};

// Where each case's devices start, so that no two kinds of client share an address.
inline constexpr std::size_t idleDevices = 2000;
inline constexpr std::size_t boardDevices = 4000;
inline constexpr std::size_t tricklerDevices = 6000;
inline constexpr std::size_t busyDevices = 8000;
inline constexpr std::size_t honestDevices = 9000;
inline constexpr std::size_t floodDevice = 9500;
inline constexpr std::size_t teacherDevice = 9600;
inline constexpr std::size_t secondClassDevices = 10'000;

// 1,000 phones, six kept-alive connections each, loading every file of the page at once.
Report loadPage(Server& server, Workers& workers, const std::vector<std::string>& paths);
// 1,000 pupils, each joining and then posting the run of a dealt ticket every 20 to 40 s,
// while 10,000 idle connections are held and 64 boards follow the events.
Report classPace(Server& server, Workers& workers, const Bounds& bounds);
// The most posts a second: 64 connections posting dealt canvas runs one after another, then
// blocks of laboratory runs, a new pupil every 100 posts.
Report mostPosts(Server& server, Workers& workers, const Bounds& bounds);
// Honest pupils' latency alone, then beside 1,000 connections trickling their headers.
Report slowloris(Server& server, Workers& workers, const Bounds& bounds);
// A class of 1,000 pupils at the lesson's pace beside one address sending joins, tickets,
// posts (and then wrong codes too) as fast as it can; their p99 should stay under `goal`
// (the lesson's).
Report flood(Server& server, Workers& workers, const Bounds& bounds, double goal);
// The export of a round of 300,000 runs, as a browser asks for it (br, gzip).
Report bigExport(Server& server, Workers& workers);

}  // namespace fig::load
