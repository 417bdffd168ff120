#pragma once

#include <cstdint>

namespace fig {

// The catalogue's text for a message, or the message itself when the catalogue has none:
// gettext's catalogue in the native program, the built-in Portuguese one in the web edition.
// Only Messages.cpp asks; it checks the answer's placeholders before using it.
const char* lookUpMessage(const char* message);
const char* lookUpPlural(const char* singular, const char* plural, std::uint64_t count);

}  // namespace fig
