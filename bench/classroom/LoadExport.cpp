// The export of a big round: three pupils' blocks of 100,000 laboratory runs, each from a
// dealt ticket, then the round's CSV as a browser asks for it.
#include "LoadCases.h"

namespace fig::load {

namespace {

struct Exported {
    double seconds = 0;
    double megabytes = 0;
    int status = 0;
};

asio::awaitable<void> exportRound(Server& server, Executor executor, long long round, Tally& tally,
                                  Exported& exported) {
    constexpr std::uint64_t blockRuns = 100'000;
    constexpr int pupils = 3;
    Connection connection(executor);
    connection.deadline(Clock::now() + std::chrono::seconds(300));
    const bool opened = co_await openFrom(connection, server, busyDevices, tally);
    if (!opened) {
        co_return;
    }
    for (int p = 0; p < pupils; ++p) {
        Pupil pupil(server, connection, busyDevices, tally);
        const bool joined = co_await pupil.join("Laboratório " + std::to_string(p + 1));
        if (!joined) {
            co_return;
        }
        const bool posted = co_await pupil.postBlock(round, blockRuns);
        if (!posted) {
            co_return;
        }
    }
    const auto start = Clock::now();
    const auto csv = co_await connection.ask(
        getRequest("/api/rounds/" + std::to_string(round) + "/export.csv",
                   server.teacherHeader() + "Accept-Encoding: br, gzip\r\n"));
    exported.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    exported.megabytes = csv ? static_cast<double>(csv->bytes) / 1e6 : 0;
    exported.status = csv ? csv->status : 0;
}

}  // namespace

Report bigExport(Server& server, Workers& workers) {
    const long long round = openRound(server, workers, teacherDevice);
    server.resetPeak();
    Tally tally;
    Exported exported;
    workers.runAll(1, [&](std::size_t, Executor executor) {
        return exportRound(server, std::move(executor), round, tally, exported);
    });
    Report report{{{"export: 300,000 runs with br, gzip", exported.seconds, "s", 2},
                   {"export: bytes sent", exported.megabytes, "MB", 0},
                   {"export: runs acknowledged", static_cast<double>(tally.runs()), "", 0},
                   peakOf(server, "export")},
                  tally.refusalLines("export: refused")};
    if (exported.status != 200) {
        report.faults.push_back("export: answered " + std::to_string(exported.status));
    }
    return report;
}

}  // namespace fig::load
