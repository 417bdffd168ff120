/*
 * Checks how messages are translated and filled, and that the program's own catalogue reader
 * agrees with gettext. Translations come from the Portuguese catalogue of the build, or from small
 * ones that compiledCatalogue writes as .po text and turns into .mo with msgfmt, which must
 * therefore be installed. A MessageLanguage object sets the language that translate,
 * translatePlural and gettext then use, so it is made before the calls it governs. The
 * MessageCatalogue tests work on the raw bytes of a .mo file instead, and compare the results with
 * gettext or with known texts.
 */
#include "platform/Messages.h"

#include <gtest/gtest.h>
#include <libintl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/MessageCatalogue.h"
#include "support/Language.h"
#include "support/TempFolder.h"

namespace fig {
namespace {

TEST(Messages, PlaceholdersAreFilledOnlyWhenEachOneFits) {
    struct Case {
        const char* text;
        std::vector<std::string_view> arguments;
        // Holds no value where the text must be refused as a whole; there is no partly filled
        // result.
        std::optional<std::string> filled;
    };
    const std::vector<Case> cases = {
        {"no placeholder", {}, "no placeholder"},
        {"%s of %s", {"3", "10"}, "3 of 10"},
        {"%2$s, then %1$s", {"first", "second"}, "second, then first"},
        {"%1$s and %1$s again", {"x"}, "x and x again"},
        {"100%% and %s%%", {"5"}, "100% and 5%"},
        {"ação: %s", {"pão"}, "ação: pão"},
        {"a %s b", {"%s %1$s %%"}, "a %s %1$s %% b"},  // arguments are never read as formats
        {"%d", {"1"}, std::nullopt},
        {"%1$d", {"1"}, std::nullopt},
        {"ends in %", {}, std::nullopt},
        {"%s and %2$s", {"a", "b"}, std::nullopt},  // numbered and not, as printf refuses
        {"%s %s", {"a"}, std::nullopt},
        {"%3$s", {"a", "b"}, std::nullopt},
        {"%0$s", {"a"}, std::nullopt},
        {"%100$s", {"a"}, std::nullopt},
        {"%1s", {"a"}, std::nullopt},
        {"%", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fillPlaceholders(c.text, c.arguments), c.filled) << c.text;
    }
}

std::filesystem::path portugueseCatalogue() {
    // gettext's own layout: language, LC_MESSAGES, then the domain's name with .mo. The domain
    // figurinhas is the one passed to dgettext below.
    return std::filesystem::path(FIG_CATALOGUES) / "pt_BR/LC_MESSAGES/figurinhas.mo";
}

// A file that cannot be opened gives an empty vector rather than an error, so callers notice it by
// the catalogue's size.
std::vector<unsigned char> bytesOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A catalogue compiled by msgfmt from .po text, without its checks, as a careless
// translator's could be, placed where gettext looks for pt_BR.
std::string compiledCatalogue(const std::string& name, const std::string& entries) {
    const auto folder = std::filesystem::path(test::scratchFolder()) / name;
    std::filesystem::create_directories(folder / "pt_BR/LC_MESSAGES");
    const auto po = folder / "pt_BR.po";
    // The entry with the empty msgid is the catalogue's header. It gives the character set and the
    // plural rule: n > 1 sends 0 and 1 to form 0 and larger counts to form 1. The unnamed stream
    // closes at the end of the statement, so the text is on disk before msgfmt reads it.
    std::ofstream(po) << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n"
                         "Plural-Forms: nplurals=2; plural=(n > 1);\\n\"\n\n"
                      << entries;
    const std::string command =
        "msgfmt -o " + (folder / "pt_BR/LC_MESSAGES/figurinhas.mo").string() + " " + po.string();
    // A failed msgfmt is reported here, but the folder is still returned and the calling test goes
    // on.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return folder.string();
}

TEST(Messages, TheUsersLanguageOrEnglish) {
    {
        // Lives in a block of its own, so that it is gone before the English one below is made.
        const test::MessageLanguage portuguese("pt_BR.UTF-8");
        EXPECT_EQ(translate("cannot write %s", {"a.csv"}), "não foi possível gravar a.csv");
        // The count, 10, only chooses the form, and 10 > 1 takes the plural. The figures shown
        // come from the arguments, so the count has to be passed there as well.
        EXPECT_EQ(translatePlural("%1$s of %2$s run (%3$s%%)", "%1$s of %2$s runs (%3$s%%)", 10,
                                  {"5", "10", "50"}),
                  "5 de 10 execuções (50%)");
        EXPECT_EQ(translate("a message no catalogue has: %s", {"x"}),
                  "a message no catalogue has: x");
    }
    const test::MessageLanguage english("C");
    EXPECT_EQ(translate("cannot write %s", {"a.csv"}), "cannot write a.csv");
    EXPECT_EQ(translatePlural("%s run", "%s runs", 1, {"1"}), "1 run");
    // English counts 0 as plural, whereas the Portuguese rule above puts it with the singular.
    EXPECT_EQ(translatePlural("%s run", "%s runs", 0, {"0"}), "0 runs");
}

TEST(Messages, ATranslationWhosePlaceholdersDoNotFitGivesWayToTheEnglish) {
    // Each of the first four entries misfits in its own way: %d in place of %s, a third argument
    // where two are given, two placeholders for one argument, and a %n in the plural form alone.
    // The last entry merely changes the order, which is allowed, so it shows that the catalogue is
    // really in use.
    const std::string catalogues = compiledCatalogue("faulty-catalogue",
                                                     "msgid \"cannot write %s\"\n"
                                                     "msgstr \"não foi possível gravar %d\"\n\n"
                                                     "msgid \"%1$s of %2$s\"\n"
                                                     "msgstr \"%3$s de %2$s\"\n\n"
                                                     "msgid \"internal error: %s\"\n"
                                                     "msgstr \"erro interno %s %s\"\n\n"
                                                     "msgid \"%s run\"\n"
                                                     "msgid_plural \"%s runs\"\n"
                                                     "msgstr[0] \"%s execução\"\n"
                                                     "msgstr[1] \"%n execuções\"\n\n"
                                                     "msgid \"moved %1$s to %2$s\"\n"
                                                     "msgstr \"para %2$s foi %1$s\"\n");
    const test::MessageLanguage portuguese("pt_BR.UTF-8", catalogues);
    EXPECT_EQ(translate("cannot write %s", {"a.csv"}), "cannot write a.csv");
    EXPECT_EQ(translate("%1$s of %2$s", {"1", "2"}), "1 of 2");
    EXPECT_EQ(translate("internal error: %s", {"x"}), "internal error: x");
    // The forms are judged one by one: a count of 1 uses the sound form 0, while 7 picks form 1
    // with its %n and falls back to the English plural.
    EXPECT_EQ(translatePlural("%s run", "%s runs", 1, {"1"}), "1 execução");
    EXPECT_EQ(translatePlural("%s run", "%s runs", 7, {"7"}), "7 runs");
    EXPECT_EQ(translate("moved %1$s to %2$s", {"a", "b"}), "para b foi a");
}

// The web edition reads the catalogue with its own reader: it must find what gettext finds.
TEST(MessageCatalogue, ReadsWhatGettextReads) {
    const std::vector<unsigned char> bytes = bytesOf(portugueseCatalogue());
    const MessageCatalogue catalogue(bytes);
    // With the header alone the loop below would compare nothing and still pass.
    ASSERT_GT(catalogue.size(), 1U);
    // Entry 0 is the header, whose original is the empty text; the messages start at 1.
    EXPECT_EQ(catalogue.original(0), "");
    EXPECT_NE(catalogue.translation(0).find("Plural-Forms: nplurals=2; plural=(n > 1);"),
              std::string::npos)
        << "portuguesePluralForm must follow the catalogue's rule";

    const test::MessageLanguage portuguese("pt_BR.UTF-8");
    for (std::size_t i = 1; i < catalogue.size(); ++i) {
        const std::string original(catalogue.original(i));
        // A plural entry keeps its two originals in one text with a NUL between them. For "%s run"
        // and "%s runs" the split is at 6 and the plural begins at 7.
        const std::size_t split = original.find('\0');
        if (split == std::string::npos) {
            // gettext hands back the original when it finds no translation, so a null pointer from
            // the reader fails the comparison too.
            EXPECT_STREQ(catalogue.translationOf(original, 0),
                         dgettext("figurinhas", original.c_str()));
            continue;
        }
        const std::string singular = original.substr(0, split);
        const std::string plural = original.substr(split + 1);
        // 0 and 1 fall on one side of n > 1 and the rest on the other. dngettext applies the rule
        // written in the catalogue, which checks portuguesePluralForm against it.
        for (const unsigned long count : {0UL, 1UL, 2UL, 5UL, 1000UL}) {
            EXPECT_STREQ(catalogue.translationOf(singular, portuguesePluralForm(count)),
                         dngettext("figurinhas", singular.c_str(), plural.c_str(), count))
                << singular << " " << count;
        }
    }
    EXPECT_EQ(catalogue.translationOf("a message no catalogue has", 0), nullptr);
    EXPECT_EQ(catalogue.translationOf("cannot write %s", 1), nullptr);  // has one form only
}

TEST(MessageCatalogue, BigEndianCatalogueReadsTheSame) {
    const std::string folder = compiledCatalogue("plain-catalogue",
                                                 "msgid \"%s run\"\nmsgid_plural \"%s runs\"\n"
                                                 "msgstr[0] \"%s execução\"\n"
                                                 "msgstr[1] \"%s execuções\"\n\n"
                                                 "msgid \"yes\"\nmsgstr \"sim\"\n");
    const auto po = std::filesystem::path(folder) / "pt_BR.po";
    const auto big = std::filesystem::path(folder) / "big.mo";
    // Made from the same .po text, but with the numbers in the file stored highest byte first.
    const std::string command = "msgfmt --endianness=big -o " + big.string() + " " + po.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<unsigned char> bytes = bytesOf(big);
    const MessageCatalogue catalogue(bytes);
    // The header, the plural entry counted once with both its forms, and "yes".
    EXPECT_EQ(catalogue.size(), 3U);
    EXPECT_STREQ(catalogue.translationOf("yes", 0), "sim");
    EXPECT_STREQ(catalogue.translationOf("%s run", 1), "%s execuções");
}

TEST(MessageCatalogue, BytesThatAreNoWholeCatalogueReadAsAnEmptyOne) {
    const std::vector<unsigned char> bytes = bytesOf(portugueseCatalogue());
    const std::span<const unsigned char> whole(bytes);
    // Every length short of the whole, from no bytes to one byte missing, must give an empty
    // catalogue instead of some of its messages.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const MessageCatalogue cut(whole.first(size));
        ASSERT_EQ(cut.size(), 0U) << size;
        ASSERT_EQ(cut.translationOf("cannot write %s", 0), nullptr);
    }
    std::vector<unsigned char> wrongMagic = bytes;
    // One changed bit in the magic number is enough to refuse the file.
    wrongMagic[0] ^= 1U;
    EXPECT_EQ(MessageCatalogue(wrongMagic).size(), 0U);
    std::vector<unsigned char> offsetOutside = bytes;
    // In a little-endian file byte 15 is the highest of the four-byte offset at 12, so the offset
    // becomes at least 0x7F000000.
    offsetOutside[12 + 3] = 0x7F;  // the originals' table far beyond the end
    EXPECT_EQ(MessageCatalogue(offsetOutside).size(), 0U);
}

}  // namespace
}  // namespace fig
