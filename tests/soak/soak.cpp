// Soak checks run by ctest: many runs and restarts in one process must leave the heap flat.
// Prints the heap in use at the first and last idle moments of each scenario.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/MainCycle.h"
#include "platform/HeadlessDisplay.h"
#include "support/HeapSampling.h"

namespace {

std::string repeated(const std::string& token, int times) {
    std::string script;
    for (int i = 0; i < times; ++i) {
        script += token + " ";
    }
    return script;
}

// Plays the script; fails when the heap after warming up grows by more than `slack` bytes.
bool soak(const char* name, const std::string& keys, std::size_t slack) {
    fig::test::HeapSamplingDisplay display(fig::parseKeyScript(keys), std::nullopt);
    display.heapInUse.reserve(8192);
    fig::Platform platform(display);
    // No report: its text would grow with every run by design.
    fig::MainCycle cycle(platform, {7, nullptr});
    try {
        cycle.run();
    } catch (const fig::EndSignal&) {
    }
    const auto& s = display.heapInUse;
    if (s.size() < 20) {
        std::printf("%s: only %zu idle moments\n", name, s.size());
        return false;
    }
    const std::size_t warm = s[10];
    // A heap that reads empty while the program runs is a reading that measures nothing.
    if (warm == 0) {
        std::printf("%s: the heap in use reads 0 bytes: nothing measured\n", name);
        return false;
    }
    std::size_t peak = warm;
    for (std::size_t i = 10; i < s.size(); ++i) {
        peak = std::max(peak, s[i]);
    }
    const bool flat = peak <= warm + slack;
    std::printf("%s: %zu idle moments, heap in use %zu bytes after warming up, peak %zu: %s\n",
                name, s.size(), warm, peak, flat ? "flat" : "GROWS");
    return flat;
}

}  // namespace

int main() {
    bool ok = true;
    ok &= soak("1000 runs", "ENTER " + repeated("ENTER", 1000), 64 * 1024);
    ok &=
        soak("3000 F1 restarts during runs", "ENTER " + repeated("ENTER F1@250", 3000), 64 * 1024);
    ok &=
        soak("2000 restarts on the closing screen", "ENTER " + repeated("ESC F1", 2000), 64 * 1024);
    return ok ? 0 : 1;
}
