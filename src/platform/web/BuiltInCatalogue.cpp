// The web edition's messages: always the page's Portuguese, whatever the browser's language,
// from the catalogue built into the code (the browser has no gettext, and nothing is fetched).
#include "platform/web/BuiltInCatalogue.h"

#include "platform/MessageCatalogue.h"
#include "platform/MessageLookup.h"

namespace fig {

namespace {

const MessageCatalogue& portuguese() {
    static const MessageCatalogue catalogue(builtInCatalogueBytes());
    return catalogue;
}

}  // namespace

const char* lookUpMessage(const char* message) {
    const char* found = portuguese().translationOf(message, 0);
    return found != nullptr ? found : message;
}

const char* lookUpPlural(const char* singular, const char* plural, std::uint64_t count) {
    const char* found = portuguese().translationOf(singular, portuguesePluralForm(count));
    if (found != nullptr) {
        return found;
    }
    return count == 1 ? singular : plural;
}

}  // namespace fig
