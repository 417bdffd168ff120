/*
 * Refuses the experiment command: ignores its arguments, writes one line to err, returns 2.
 */
#include "app/ExperimentCommand.h"

#include <ostream>

namespace fig {

int runExperimentCommand(const std::vector<std::string>& /*arguments*/, std::ostream& /*out*/,
                         std::ostream& err) {
    err << "figurinhas: experiment is not built yet\n";
    return 2;
}

}  // namespace fig
