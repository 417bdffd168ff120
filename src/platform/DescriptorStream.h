#pragma once

#include <array>
#include <ostream>
#include <streambuf>

namespace fig {

// Text for an open file descriptor (standard output), written with the system's own
// calls so that the first failure keeps its reason: a full disk or a closed descriptor is
// then told as such, not lost in a stream's failbit.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int descriptor);
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    // The errno of the first write that failed, 0 while every write has succeeded.
    [[nodiscard]] int failure() const { return failure_; }
    // Whether the descriptor is a terminal, where colours and the like belong.
    [[nodiscard]] bool terminal() const;

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool drain();

    int descriptor_;
    int failure_ = 0;
    std::array<char, 8192> buffer_{};
};

}  // namespace fig
