#pragma once

#include <stdexcept>

namespace fig::classroom {

// The data file cannot be opened, read or written; what() says why in one line.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace fig::classroom
