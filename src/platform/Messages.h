#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fig {

// The program's messages to its user (usage, errors, the experiment's summary) in the user's
// language. The page's own texts never come here: the screens stay as they are drawn.
//
// A message is a whole English sentence. Its placeholders are %s, or %1$s, %2$s... where a
// translation may need its own order, and %% is a percent sign; every argument is already a
// text. A translation whose placeholders do not fit its arguments is not used: the English
// sentence is, so a faulty catalogue can never break the output.

using MessageArguments = std::initializer_list<std::string_view>;

std::string translate(const char* message, MessageArguments arguments = {});
// Marks a message for the catalogue where a table keeps it; translate() reads it when used.
constexpr const char* translatedLater(const char* message) {
    return message;
}
// The form of the message that suits count (English: singular for 1, plural otherwise).
std::string translatePlural(const char* singular, const char* plural, std::uint64_t count,
                            MessageArguments arguments = {});

// Takes the language from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) and the
// catalogues from catalogueFolder (LANGUAGE/LC_MESSAGES/figurinhas.mo); nothing else of the
// locale: numbers keep the point ("1.50", as the page and --price write them) and messages
// come in UTF-8. Call once, at program entry, before any thread starts. Not in the web
// edition, which always speaks the page's Portuguese.
void setUpMessages(const std::string& catalogueFolder);

// The text with its placeholders filled in; nullopt when a placeholder is malformed or names
// an argument that is not there.
std::optional<std::string> fillPlaceholders(std::string_view text,
                                            std::span<const std::string_view> arguments);

}  // namespace fig
