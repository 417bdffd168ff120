#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace fig {

// figurinhas classroom [--port N] [--listen ADDRESS] [--data FILE] [--web DIR]: the class
// server, until Ctrl+C or SIGTERM. 0 when stopped so, 1 when the address, the data file or
// the page's files cannot be had, 2 for a bad command line.
int runClassroomCommand(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err);

}  // namespace fig
