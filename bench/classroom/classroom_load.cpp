// A school under load, on loopback only: the class server started as the teacher starts it
// (its own process, held to one core), then, one case after another, 1,000 phones loading
// the page, a lesson of 1,000 pupils posting beside 10,000 idle connections and 64 boards,
// the most posts a second, honest pupils beside 1,000 slowloris connections and beside a
// flood from one address, and the export of a 300,000-run round. Every simulated pupil
// joins, takes its tickets and posts their true runs from a loopback address of its own
// device. Every case is bounded in time; the figures go out as a table beside the previous
// run's, which is kept in FILE. A refusal of an honest pupil's request, or a run
// acknowledged and not stored, fails the run (exit status 1), with its reason printed.
//
//   classroom_load [--seconds N] [--web DIR] [--binary PROGRAM] [--previous FILE]
//                  [--only page|class|posts|slowloris|flood|export]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "LoadCases.h"

namespace {

namespace fs = std::filesystem;
using namespace fig::load;

constexpr const char* lessonP99 = "class: post latency p99";
// The most connections a case holds at once on the benchmark's side (and so on the
// server's): the lesson's idle ones, boards and pupils, with room for the process's own.
constexpr rlim_t descriptorsWanted = 12'000;

struct Settings {
    Bounds bounds;
    // The page as ./dev web builds it, else its sources (which the server refuses once the
    // web tests have installed their packages beside them).
    std::string web = fs::exists(FIG_WEB_SITE) ? FIG_WEB_SITE : FIG_WEB_SOURCES;
    std::string binary = FIG_BINARY;
    std::string previous;
    std::string only;  // one case's name, or all
};

Settings settingsFrom(int argc, char** argv) {
    Settings s;
    s.previous = (fs::path(argv[0]).parent_path() / "classroom_load.last").string();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--seconds") {
            s.bounds.seconds = std::clamp(std::stoi(value), 5, 600);
        } else if (name == "--web") {
            s.web = value;
        } else if (name == "--binary") {
            s.binary = value;
        } else if (name == "--previous") {
            s.previous = value;
        } else if (name == "--only") {
            s.only = value;
        }
    }
    return s;
}

// The page's files as a browser asks for them: every file of the folder.
std::vector<std::string> pagePaths(const std::string& web) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(web)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.front() != '.') {
            // The path is made relative to the folder, with forward slashes: js/app.js inside it
            // is asked for as /js/app.js.
            paths.push_back("/" + entry.path().lexically_relative(web).generic_string());
        }
    }
    return paths;
}

std::map<std::string, double> previousFigures(const std::string& file) {
    std::map<std::string, double> figures;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos) {
            figures[line.substr(0, tab)] = std::stod(line.substr(tab + 1));
        }
    }
    return figures;
}

std::string shown(double value) {
    std::ostringstream text;
    text << std::setprecision(value >= 100 ? 0 : 3)
         << (value >= 100 ? std::fixed : std::defaultfloat) << value;
    return text.str();
}

void printTable(const Figures& figures, const std::map<std::string, double>& previous) {
    std::cout << "\n"
              << std::left << std::setw(66) << "figure" << std::right << std::setw(10) << "goal"
              << std::setw(12) << "previous" << std::setw(12) << "now"
              << "  unit\n";
    for (const Figure& f : figures) {
        const auto before = previous.find(f.name);
        std::cout << std::left << std::setw(66) << f.name << std::right << std::setw(10)
                  << (f.goal > 0 ? "< " + shown(f.goal) : std::string("")) << std::setw(12)
                  << (before != previous.end() ? shown(before->second) : std::string("-"))
                  << std::setw(12) << shown(f.value) << "  " << f.unit
                  << (f.goal > 0 && f.value >= f.goal ? "  (goal missed)" : "") << "\n";
    }
}

// Room for the cases' connections: the soft limit raised to the hard one, on the
// benchmark's side and on the server's, which it starts. Said when that is not enough.
void raiseDescriptorLimit() {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < descriptorsWanted) {
        std::cerr << "classroom_load: only " << files.rlim_cur
                  << " file descriptors (the hard limit); the lesson needs " << descriptorsWanted
                  << ", so it will hold fewer connections than it says\n";
    }
}

// The lesson's p99, as the flood's goal: this run's, else the previous one's (0: none).
double lessonGoal(const Figures& figures, const std::map<std::string, double>& previous) {
    for (const Figure& f : figures) {
        if (f.name == lessonP99) {
            return f.value;
        }
    }
    const auto before = previous.find(lessonP99);
    return before == previous.end() ? 0 : before->second;
}

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = settingsFrom(argc, argv);
    raiseDescriptorLimit();
    const fs::path folder =
        fs::temp_directory_path() / ("figurinhas-load-" + std::to_string(getpid()));
    fs::create_directories(folder);
    int status = 0;
    try {
        const auto previous = previousFigures(settings.previous);
        Report report;
        const auto paths = pagePaths(settings.web);
        Workers workers(8);
        const auto fresh = [&](const char* name) {
            fs::remove_all(folder);
            fs::create_directories(folder);
            std::cout << name << "...\n" << std::flush;
            return std::make_unique<Server>(settings.binary, (folder / "class.sqlite").string(),
                                            settings.web);
        };
        const auto wanted = [&](const std::string& name) {
            return settings.only.empty() || settings.only == name;
        };
        if (wanted("page")) {
            auto server = fresh("1,000 phones loading the page");
            report.add(loadPage(*server, workers, paths));
        }
        if (wanted("class")) {
            auto server = fresh("a lesson: 1,000 pupils, 10,000 idle connections, 64 boards");
            report.add(classPace(*server, workers, settings.bounds));
        }
        if (wanted("posts")) {
            auto server = fresh("the most posts a second");
            report.add(mostPosts(*server, workers, settings.bounds));
        }
        if (wanted("slowloris")) {
            auto server = fresh("1,000 slowloris connections");
            report.add(slowloris(*server, workers, settings.bounds));
        }
        if (wanted("flood")) {
            auto server = fresh("a flood from one address beside honest pupils");
            report.add(
                flood(*server, workers, settings.bounds, lessonGoal(report.figures, previous)));
        }
        if (wanted("export")) {
            auto server = fresh("the export of 300,000 runs");
            report.add(bigExport(*server, workers));
        }
        const Figures& figures = report.figures;
        printTable(figures, previous);
        // Goals are the table's to show; a refused honest request or a lost run fails it.
        for (const std::string& fault : report.faults) {
            std::cerr << "classroom_load: " << fault << "\n";
            status = 1;
        }
        // The figures of the cases not run this time stay as they were.
        auto kept = previous;
        for (const Figure& f : figures) {
            kept[f.name] = f.value;
        }
        std::ofstream out(settings.previous);
        for (const auto& [name, value] : kept) {
            out << name << '\t' << value << '\n';
        }
    } catch (const std::exception& fault) {
        std::cerr << "classroom_load: " << fault.what() << "\n";
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
