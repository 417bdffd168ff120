#pragma once

#include <string>

#include "platform/Canvas.h"

namespace fig::test {

// Compares the page with tests/golden/NAME.png (decoded pixels). On a mismatch it writes
// NAME-actual.png beside it and fails naming the first differing pixels. With
// FIG_UPDATE_GOLDEN=1 a missing golden image is written instead (inspect it before
// committing).
void expectMatchesGolden(const Canvas& page, const std::string& name);

}  // namespace fig::test
