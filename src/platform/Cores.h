#pragma once

namespace fig {

// The processors this process may run on (its affinity mask, which taskset and a
// container's cpuset narrow), at least 1; the machine's count where the mask is unknown.
unsigned usableCores();

}  // namespace fig
