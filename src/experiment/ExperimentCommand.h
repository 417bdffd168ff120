#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace fig {

// `figurinhas experiment [OPTIONS]`: many runs of the album-filling experiment beside the
// exact theory. Returns the exit status.
int runExperimentCommand(const std::vector<std::string>& arguments, std::ostream& out,
                         std::ostream& err);

}  // namespace fig
