#pragma once

#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/HeadlessDisplay.h"

// Under the address sanitizer the C library's allocator is not the one in use (mallinfo2
// reads 0 there): the sanitizer's own statistics count the heap instead.
#if defined(__SANITIZE_ADDRESS__)
#define FIG_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FIG_TEST_ASAN 1
#endif
#endif
#ifdef FIG_TEST_ASAN
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// g++ ships the sanitizer's runtime with this call but not the header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();  // NOLINT
#endif
#endif

namespace fig::test {

// The bytes the program holds allocated right now.
inline std::size_t heapInUseBytes() {
#ifdef FIG_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// The headless page, noting the heap in use each time the program idles for a key. Reserve
// room for the samples up front, so that they do not grow the heap themselves.
class HeapSamplingDisplay : public HeadlessDisplay {
  public:
    using HeadlessDisplay::HeadlessDisplay;
    void waitForInput(const Canvas& page, Keyboard& keys, std::uint64_t pollPoint) override {
        heapInUse.push_back(heapInUseBytes());
        HeadlessDisplay::waitForInput(page, keys, pollPoint);
    }
    std::vector<std::size_t> heapInUse;
};

}  // namespace fig::test
