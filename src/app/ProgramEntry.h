#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace fig {

// Runs the program with its arguments (without the program name); returns the exit status.
int runProgram(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace fig
