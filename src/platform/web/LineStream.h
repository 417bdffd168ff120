#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

namespace fig {

// An output stream that hands each finished line, without its newline, to a function.
class LineStream : public std::ostream {
  public:
    explicit LineStream(std::function<void(const std::string&)> takeLine)
        : std::ostream(&buffer_), buffer_(std::move(takeLine)) {}

  private:
    class LineBuffer : public std::streambuf {
      public:
        explicit LineBuffer(std::function<void(const std::string&)> takeLine)
            : takeLine_(std::move(takeLine)) {}

      protected:
        int_type overflow(int_type c) override;

      private:
        std::function<void(const std::string&)> takeLine_;
        std::string line_;
    };

    LineBuffer buffer_;
};

}  // namespace fig
