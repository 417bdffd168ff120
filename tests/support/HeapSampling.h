#pragma once

#include <malloc.h>

#include <cstdint>
#include <vector>

#include "platform/HeadlessDisplay.h"

namespace fig::test {

// The headless page, noting the heap in use each time the program idles for a key. Reserve
// room for the samples up front, so that they do not grow the heap themselves.
class HeapSamplingDisplay : public HeadlessDisplay {
  public:
    using HeadlessDisplay::HeadlessDisplay;
    void waitForInput(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) override {
        heapInUse.push_back(mallinfo2().uordblks);
        HeadlessDisplay::waitForInput(page, keys, pollPoint);
    }
    std::vector<std::size_t> heapInUse;
};

}  // namespace fig::test
