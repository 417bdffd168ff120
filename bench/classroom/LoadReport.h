#pragma once

// What a case of the load benchmark ends with: its figures for the table, and its faults
// (a request of an honest pupil refused, a run acknowledged and not stored), any of which
// fails the benchmark.
#include <cstddef>
#include <string>
#include <vector>

#include "LoadPupil.h"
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

struct Report {
    Figures figures;
    std::vector<std::string> faults;
    void add(const Report& other);
};

double percentile(std::vector<double> values, double share);

// The server's memory at its most during the case.
Figure peakOf(const Server& server, const std::string& name);

// The honest pupils' side of a case: every refusal is a fault, and so is every run
// acknowledged to them that the round's store does not hold (read from `device`).
Report pupilsChecked(const std::string& name, const std::vector<const Tally*>& tallies,
                     const Server& server, Workers& workers, long long round, std::size_t device);

}  // namespace fig::load
