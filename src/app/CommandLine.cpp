/*
 * Turns the program's arguments into a ProgramOptions and builds the synopsis, help and version
 * texts. One constant table of rows serves both jobs: declareOptions binds each row to a field of
 * a ProgramOptions through an OptionTable, which then either parses the arguments or lists the
 * options for the help. Messages stay in English in the source and go through translate() when a
 * function here runs. A wrong pace, or an option given without the one it needs, leaves as a
 * UsageError.
 */
#include "app/CommandLine.h"

#include <array>
#include <type_traits>
#include <variant>

#include "platform/Messages.h"

#ifndef FIG_VERSION
#error "the build names the version: FIG_VERSION"
#endif

namespace fig {

namespace {

constexpr const char* bugAddress = "equipe@figurinhas.exemplo.edu";
constexpr const char* homePage = "https://figurinhas.exemplo.edu/";

// Every option once: the parser and the help are both made from this table, so the help
// names every option the parser takes.
using FlagTarget = bool ProgramOptions::*;
using TextTarget = std::optional<std::string> ProgramOptions::*;
using WholeTarget = std::optional<std::uint64_t> ProgramOptions::*;
// An empty tag for the one option whose text must be converted by name; being a type of its own,
// it gives the visit in declareOptions something to choose by.
struct SpeedTarget {};

// Marks a message for the catalogue where it is written; translate() reads it when printed.
constexpr const char* helpMessage(const char* message) {
    // Handed back untouched, so the literal can sit in the constexpr table.
    return message;
}

struct OptionRow {
    // Spellings are separated by a comma without spaces, as in "--help,-h"; firstName cuts at the
    // first comma.
    const char* names;      // the first is the one the help shows
    const char* valueName;  // empty for a flag
    const char* meaning;    // an English sentence; translated when the help is printed
    // Pointers to members name a field but no object, so the same constant rows can be bound to
    // any ProgramOptions.
    std::variant<FlagTarget, TextTarget, WholeTarget, SpeedTarget> target;
};

// Meanings short enough that each line of the help fits 80 columns.
constexpr std::array optionRows{
    OptionRow{"--fullscreen", "", helpMessage("start full-screen (default: in a window)"),
              &ProgramOptions::fullscreen},
    OptionRow{"--speed", "PACE",
              helpMessage("drawing pace: classic, fast or max (default: classic)"), SpeedTarget{}},
    OptionRow{"--headless", "", helpMessage("no window: play --keys on a page in memory"),
              &ProgramOptions::headless},
    OptionRow{"--keys", "SCRIPT",
              helpMessage("key names to press, with --headless (default: none)"),
              &ProgramOptions::keys},
    OptionRow{"--screenshot", "FILE.png",
              helpMessage("write the last page, with --headless (default: none)"),
              &ProgramOptions::screenshot},
    OptionRow{"--seed", "N", helpMessage("random seed at every restart (default: from the clock)"),
              &ProgramOptions::seed},
    OptionRow{"--report", "", helpMessage("a JSON line for every finished run (default: none)"),
              &ProgramOptions::report},
    OptionRow{"--help,-h", "", helpMessage("print this help and exit"), &ProgramOptions::help},
    OptionRow{"--version", "", helpMessage("print the version and exit"), &ProgramOptions::version},
};

// Without a comma, find gives npos and substr keeps the whole text: "--help,-h" becomes "--help",
// while "--seed" stays as it is.
std::string firstName(const char* names) {
    const std::string all = names;
    return all.substr(0, all.find(','));
}

// An unknown name throws before the assignment, so the pace in options keeps its earlier value.
void readSpeed(ProgramOptions& options, const std::string& name) {
    const auto speed = speedNamed(name);
    if (!speed) {
        throw UsageError(translate("--speed must be classic, fast or max, not '%s'", {name}));
    }
    options.speed = *speed;
}

// The speed callback holds a reference to options, so options must live for as long as the table
// may parse.
void declareOptions(OptionTable& table, ProgramOptions& options) {
    for (const OptionRow& row : optionRows) {
        const OptionHelp help{row.valueName, translate(row.meaning)};
        std::visit(
            [&](auto target) {
                using Target = decltype(target);
                // The choice has to be made at compile time: options.*target does not compile for
                // SpeedTarget, which is no pointer to a member.
                if constexpr (std::is_same_v<Target, FlagTarget>) {
                    table.flag(row.names, options.*target, help);
                } else if constexpr (std::is_same_v<Target, TextTarget>) {
                    table.text(row.names, options.*target, help);
                } else if constexpr (std::is_same_v<Target, WholeTarget>) {
                    table.whole(row.names, options.*target, {}, help);
                } else {
                    // Every type not matched above lands here, so a new alternative in the variant
                    // needs its own branch before this one.
                    table.value(
                        row.names,
                        [&options](const std::string& name) { readSpeed(options, name); }, help);
                }
            },
            row.target);
    }
}

}  // namespace

std::string synopsisText() {
    return translate(
        "Usage: figurinhas [--fullscreen] [--speed PACE] [--seed N] [--report]\n"
        "  or:  figurinhas --headless [--keys SCRIPT] [--screenshot FILE.png] [OPTION]...\n"
        "  or:  figurinhas experiment [OPTION]...\n"
        "  or:  figurinhas classroom [OPTION]...\n");
}

std::string usageText() {
    // Only gives the rows something to bind to; nothing is parsed into it.
    ProgramOptions unused;
    OptionTable table;
    declareOptions(table, unused);
    return synopsisText() + "\n" +
           translate(
               "Simulate filling a sticker album, for teaching chance. The program opens "
               "in its\nwindow and needs no option; the keyboard is its only input.\n") +
           "\n" + translate("Options:") + "\n" + table.usageLines() + "\n" +
           translate(
               "'figurinhas experiment --help' lists the options of the experiment, which\n"
               "repeats the simulation many times beside the exact theory.\n") +
           translate(
               "'figurinhas classroom --help' lists the options of the class server, which\n"
               "pools the runs of a class's pages onto one board for the projector.\n") +
           "\n" +
           translate(
               "Exit status: 0 when the program ends normally, 1 when no window can open\n"
               "or a file cannot be written, 2 for a wrong option or value, 70 for an\n"
               "internal fault.\n") +
           "\n" + translate("Report bugs to: %s", {bugAddress}) + "\n" +
           translate("Home page: <%s>", {homePage}) + "\n";
}

std::string versionText() {
    return std::string("figurinhas ") + FIG_VERSION + "\n" +
           translate("Copyright (C) 2026 Luzia Vargentim and the %s team.",
                     {"Álbum de Figurinhas"}) +
           "\n" +
           translate(
               "License GPLv3+: GNU GPL version 3 or later "
               "<https://gnu.org/licenses/gpl.html>.") +
           "\n" + translate("This is free software: you are free to change and redistribute it.") +
           "\n" + translate("There is NO WARRANTY, to the extent permitted by law.") + "\n";
}

// Gives one name per row, in table order; a second spelling such as "-h" is left out.
std::vector<std::string> optionNames() {
    std::vector<std::string> names;
    names.reserve(optionRows.size());
    for (const OptionRow& row : optionRows) {
        names.push_back(firstName(row.names));
    }
    return names;
}

ProgramOptions parseCommandLine(const std::vector<std::string>& arguments) {
    ProgramOptions options;
    OptionTable table;
    declareOptions(table, options);
    table.parse(arguments);
    // Checked only after the whole parse, so the order of the arguments does not matter: --keys
    // may come before --headless. The optionals are tested for being present, not for their
    // content.
    if (!options.headless && (options.keys || options.screenshot)) {
        throw UsageError(translate("--keys and --screenshot need --headless"));
    }
    return options;
}

}  // namespace fig
