// The native program's catalogues: gettext's, installed under share/locale (the web edition
// carries its own, see web/BuiltInCatalogue.cpp).
#include <libintl.h>

#include <clocale>
#include <limits>

#include "platform/MessageLookup.h"
#include "platform/Messages.h"

namespace fig {

namespace {

constexpr const char* domain = "figurinhas";

}  // namespace

// Only the messages' category follows the environment: the others would change what the
// page shows (LC_NUMERIC, its numbers) or how the window and the key scripts read text
// (LC_CTYPE). The messages come in UTF-8 then, as the program has always written, and so do
// the C library's own (strerror) that they quote.
void setUpMessages(const std::string& catalogueFolder) {
    std::setlocale(LC_MESSAGES, "");
    bindtextdomain(domain, catalogueFolder.c_str());
    bind_textdomain_codeset(domain, "UTF-8");
    bind_textdomain_codeset("libc", "UTF-8");
}

const char* lookUpMessage(const char* message) {
    return dgettext(domain, message);
}

const char* lookUpPlural(const char* singular, const char* plural, std::uint64_t count) {
    // Plural rules look at the last digits; a count beyond an unsigned long keeps them.
    constexpr std::uint64_t wrap = 1'000'000;
    const std::uint64_t kept =
        count > std::numeric_limits<unsigned long>::max() ? count % wrap + wrap : count;
    return dngettext(domain, singular, plural, static_cast<unsigned long>(kept));
}

}  // namespace fig
