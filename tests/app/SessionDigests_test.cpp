// Whole sessions from a few hundred generated key scripts, each summed up by its poll-point
// count, its end, its report and its last page, against tests/golden/session-digests.txt:
// any change to what a script draws, or to when its timed keys land, shows here.
// FIG_UPDATE_GOLDEN=1 writes the file anew (look at why it changed before committing it).
// The sessions share one store of the screens' pictures, as the session fuzz target's do;
// every other session test keeps its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/Probe.h"
#include "support/Session.h"

namespace fig {
namespace {

// The scripts' own generator, so that they stay the same whatever the program's is.
class ScriptRandom {
  public:
    explicit ScriptRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31U);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

  private:
    std::uint64_t state_;
};

constexpr std::string_view anyKey[] = {
    "ENTER", "ESC", "SPACE", "TAB", "BACKSPACE", "F1", "F2", "UP", "DOWN", "LEFT", "RIGHT", "0",
    "1",     "2",   "3",     "4",   "5",         "6",  "7",  "8",  "9",    "A",    ".",     "-"};
constexpr int anyKeyCount = sizeof anyKey / sizeof anyKey[0];

std::string keyWithDelay(ScriptRandom& random, std::string_view key, int longest) {
    std::string token(key);
    if (random.below(2) == 0) {
        token += "@" + std::to_string(random.below(longest));
    }
    return token + " ";
}

// Any key at any moment, as the session fuzz target plays them.
std::string mashing(ScriptRandom& random) {
    std::string script;
    const int tokens = 1 + random.below(random.below(4) == 0 ? 400 : 40);
    for (int t = 0; t < tokens; ++t) {
        script += keyWithDelay(random, anyKey[random.below(anyKeyCount)], 4700);
    }
    return script;
}

// A pupil's session: fields typed over, runs, keys pressed during runs, restarts.
std::string pupil(ScriptRandom& random) {
    std::string script = "ENTER ";
    const int runs = 1 + random.below(4);
    for (int run = 0; run < runs; ++run) {
        for (int field = 0; field < 5; ++field) {
            if (random.below(3) == 0) {
                script += "SPACE ";
                const int digits = 1 + random.below(4);
                for (int d = 0; d < digits; ++d) {
                    script += std::to_string(random.below(10)) + " ";
                }
            }
            script += random.below(4) == 0 ? "TAB " : "RIGHT ";
        }
        script += "ENTER ";
        const int during = random.below(5);
        for (int k = 0; k < during; ++k) {
            constexpr std::string_view duringRun[] = {"UP",  "DOWN", "LEFT",  "RIGHT", "5",
                                                      "ESC", "F1",   "SPACE", "ENTER"};
            script += keyWithDelay(random, duringRun[random.below(9)], 60000);
        }
    }
    if (random.below(2) == 0) {
        script += "ESC ESC";
    }
    return script;
}

std::string digestOf(const std::string& script, KeptScreens& keptScreens) {
    const test::Session s = test::playSession(script, 1, &keptScreens);
    std::ostringstream line;
    line << s.pollPoints << ' ' << s.status << ' ' << s.endedByProgram << ' ' << std::hex
         << test::fnv1a(s.report) << ' ' << test::pageHash(s.page);
    return line.str();
}

constexpr int scriptCount = 500;

std::vector<std::string> scripts() {
    ScriptRandom random(20261226);
    std::vector<std::string> all;
    all.reserve(scriptCount);
    for (int i = 0; i < scriptCount; ++i) {
        all.push_back(i % 2 == 0 ? mashing(random) : pupil(random));
    }
    return all;
}

std::filesystem::path digestFile() {
    return std::filesystem::path(FIG_TEST_DATA) / "golden" / "session-digests.txt";
}

TEST(SessionDigests, EveryScriptDrawsAndCountsAsBefore) {
    const std::vector<std::string> all = scripts();
    KeptScreens keptScreens;
    const char* update = std::getenv("FIG_UPDATE_GOLDEN");
    if (update != nullptr && std::string_view(update) == "1") {
        std::ofstream out(digestFile());
        for (const std::string& script : all) {
            out << digestOf(script, keptScreens) << '\n';
        }
        GTEST_SKIP() << "wrote " << digestFile();
    }
    std::ifstream in(digestFile());
    ASSERT_TRUE(in) << "missing " << digestFile() << " (FIG_UPDATE_GOLDEN=1 writes it)";
    int differing = 0;
    for (const std::string& script : all) {
        std::string want;
        ASSERT_TRUE(std::getline(in, want)) << digestFile() << " has too few lines";
        const std::string got = digestOf(script, keptScreens);
        if (got != want && ++differing <= 5) {
            ADD_FAILURE() << "script \"" << script << "\"\n  gives " << got << "\n  was   " << want;
        }
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace fig
