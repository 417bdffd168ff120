#pragma once

#include <cstdint>

// The browser laboratory's calls (src/app/LabWorkerEntry.cpp; web/lab-worker.js makes them).
// Plain C names, figures as JSON text, pictures as RGBA bytes; a pointer returned stays
// valid until the next call on the same run.

namespace fig {
struct LabRun;
}  // namespace fig

extern "C" {

// The command's options in argv[0..argc-1] (no program name). Never null: a refused vector
// gives a run whose figLabRefusal says why, in the command's words.
fig::LabRun* figLabStart(int argc, const char* const* argv);
void figLabEnd(fig::LabRun* run);
// Empty when the options were accepted; the calls below need accepted options.
const char* figLabRefusal(const fig::LabRun* run);
// The runs the options ask for: none for --order-last best, whose table figLabOrderTable
// gives instead (as JSON: the command's text and its CSV).
double figLabRuns(const fig::LabRun* run);
const char* figLabOrderTable(fig::LabRun* run);

// Plays up to `runs` more runs; with `withCsv`, figLabCsv then gives their rows (the header
// before the first). Returns the runs finished so far.
double figLabPlay(fig::LabRun* run, double runs, int withCsv);
const char* figLabCsv(const fig::LabRun* run);
int figLabCsvSize(const fig::LabRun* run);
// Instead of playing: the packs bought by `count` runs played elsewhere with the run's
// album (the pupil's record), for the plot and the figures of packs.
void figLabGather(fig::LabRun* run, const std::int32_t* packs, int count);

// The exact theory of the run's album; the calls below need it.
void figLabTheory(fig::LabRun* run);
// The command's summary of the runs played: its table, the seed, the parameters and the
// order of the last stickers when there is one.
const char* figLabSummary(fig::LabRun* run);
// The packs' mean and standard deviation beside the exact ones, as the plot's legend has
// them, and the number of runs.
const char* figLabFigures(fig::LabRun* run);
// The page of `experiment --plot` as RGBA, 640x350; runs played name their seed.
const std::uint8_t* figLabPlot(fig::LabRun* run);

}  // extern "C"
