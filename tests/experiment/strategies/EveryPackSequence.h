#pragma once

#include <cmath>
#include <span>
#include <stdexcept>
#include <vector>

#include "experiment/strategies/GroupRun.h"

namespace fig {

// Every sequence of packs a group's run can see, each pack any of the C(albumSize,
// packSize) sets of stickers, with its probability: runs the rules on all of them, for
// brute-force checks on tiny albums. `run(source)` must play one run from the source and
// return what it wants to weigh; `weigh(value, probability)` receives it.
class EveryPackSequence {
  public:
    EveryPackSequence(int albumSize, int packSize) {
        std::vector<int> pack(static_cast<std::size_t>(packSize));
        choose(albumSize, 0, 1, pack);
    }

    template <typename Run, typename Weigh>
    void forEach(Run run, Weigh weigh) {
        std::vector<std::size_t> path;
        const double each = 1.0 / static_cast<double>(packs_.size());
        do {
            Replay source(*this, path);
            auto value = run(source);
            if (source.used() != path.size()) {
                throw std::logic_error("a run took fewer packs than the same start before");
            }
            weigh(value, std::pow(each, static_cast<double>(path.size())));
        } while (advance(path));
    }

  private:
    class Replay final : public PackSource {
      public:
        Replay(const EveryPackSequence& all, std::vector<std::size_t>& path)
            : all_(all), path_(path) {}
        std::span<const int> next() override {
            if (used_ == path_.size()) {
                path_.push_back(0);
            }
            const std::vector<int>& pack = all_.packs_[path_[used_++]];
            return {pack.data(), pack.size()};
        }
        [[nodiscard]] std::size_t used() const { return used_; }

      private:
        const EveryPackSequence& all_;
        std::vector<std::size_t>& path_;
        std::size_t used_ = 0;
    };

    void choose(int albumSize, std::size_t slot, int lowest, std::vector<int>& pack) {
        if (slot == pack.size()) {
            packs_.push_back(pack);
            return;
        }
        for (int sticker = lowest; sticker <= albumSize; ++sticker) {
            pack[slot] = sticker;
            choose(albumSize, slot + 1, sticker + 1, pack);
        }
    }

    // The next path as an odometer: the last pack that can still change changes, and the
    // packs after it are dropped (the run will ask for them again).
    bool advance(std::vector<std::size_t>& path) const {
        while (!path.empty() && path.back() + 1 == packs_.size()) {
            path.pop_back();
        }
        if (path.empty()) {
            return false;
        }
        ++path.back();
        return true;
    }

    std::vector<std::vector<int>> packs_;
};

}  // namespace fig
