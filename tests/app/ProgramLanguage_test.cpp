/*
 * Runs the program through test::runBinary under chosen environments and checks the language of
 * what it writes. The first test crosses a table of environments with a table of failing command
 * lines and looks at exit status and error text; the second looks at the summary of whole
 * experiments. The expected texts are written out here, so rewording a message in the program
 * means changing it here too.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/Language.h"

namespace fig {
namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The language comes from the environment as for any program: Portuguese for every pt
// locale, English for the C locale and wherever English comes first.
TEST(ProgramLanguage, PortugueseLocalesGivePortugueseAndTheRestEnglish) {
    struct Language {
        const char* environment;
        bool portuguese;
    };
    // LC_ALL outranks LC_MESSAGES, which outranks LANG, so pt_BR in LANG with C in LC_MESSAGES
    // expects English. LANGUAGE is a list in order of preference: en:pt_BR expects English
    // although LC_ALL names a Portuguese locale.
    const std::vector<Language> languages = {
        {"LANG=pt_BR.UTF-8", true},
        {"LANG=pt_PT.UTF-8", true},
        {"LANG=C LC_ALL=pt_PT.UTF-8", true},
        {"LANG=C LC_MESSAGES=pt_PT.UTF-8", true},
        {"LANG=pt_BR.UTF-8 LC_MESSAGES=C", false},
        {"LC_ALL=pt_BR.UTF-8 LANGUAGE=en:pt_BR", false},
        {"LANG=C", false},
        {"LANG=C LANGUAGE=pt_BR", false},  // the C locale is English whatever LANGUAGE says
        {"", false},
        {"LANG=xx_YY.UTF-8", false},  // no such locale
    };
    struct Message {
        const char* arguments;
        int status;
        const char* english;
        const char* portuguese;
    };
    // Status 2 goes with arguments the program refuses, 1 with a file it cannot write. The row for
    // the file stops after the colon, leaving whatever follows unchecked.
    const std::vector<Message> messages = {
        {"--headless --keys FOO", 2, "figurinhas: unknown key token 'FOO'\nUsage: figurinhas",
         "figurinhas: tecla desconhecida no roteiro: 'FOO'\nUso: figurinhas"},
        {"--colour", 2, "figurinhas: unknown option '--colour'\n",
         "figurinhas: opção desconhecida: '--colour'\n"},
        {"experiment --runs 10 --csv /nonexistent-dir/r.csv", 1,
         "figurinhas experiment: cannot write /nonexistent-dir/r.csv: ",
         "figurinhas experiment: não foi possível gravar /nonexistent-dir/r.csv: "},
        {"experiment --pack 101", 2,
         "figurinhas experiment: --pack must be from 0 to 100, not 101 (see --help)\n",
         "figurinhas experiment: --pack deve ir de 0 a 100, não 101 (veja --help)\n"},
    };
    for (const Language& language : languages) {
        for (const Message& message : messages) {
            const test::BinaryRun run = test::runBinary(language.environment, message.arguments);
            EXPECT_EQ(run.status, message.status) << language.environment;
            EXPECT_TRUE(
                contains(run.err, language.portuguese ? message.portuguese : message.english))
                << language.environment << " " << message.arguments << ": " << run.err;
        }
    }
}

// The summary in either language, its numbers as the locale writes them: decimal commas under
// pt_BR, the point under C (as --price takes it).
TEST(ProgramLanguage, TheSummaryInEitherLanguageWithItsNumbersAsTheLocaleWritesThem) {
    const test::BinaryRun portuguese = test::runBinary(
        "LANG=pt_BR.UTF-8", "experiment --runs 200 --seed 1 --threads 2 --price 1.50");
    EXPECT_EQ(portuguese.status, 0);
    // rfind with position 0 can match only at the very start, so this checks how the output
    // begins; any other outcome gives npos.
    EXPECT_EQ(portuguese.out.rfind("Álbum de figurinhas: experimento com 200 execuções\n"
                                   "  álbum de 102 figurinhas, pacotes de 5, 0 já coladas, "
                                   "limite de 500 pacotes, preço 1,50\n  semente 1\n",
                                   0),
              0U)
        << portuguese.out;
    // Only the shape of the figures is checked, not their values: one with four decimals, one with
    // any number of them, then a signed one with two, as in +0,12 ep.
    EXPECT_TRUE(
        std::regex_search(portuguese.out, std::regex("\n  média +[0-9]+,[0-9]{4} +[0-9]+,[0-9]+ "
                                                     "+[-+][0-9],[0-9]{2} ep\n")))
        << portuguese.out;
    EXPECT_TRUE(std::regex_search(
        portuguese.out, std::regex("\nTempo: [0-9]+,[0-9][0-9] s em 2 linhas de execução")))
        << portuguese.out;

    // One run on one thread brings out the singular forms, 1 run and 1 thread, where the
    // experiment above has the plurals.
    const test::BinaryRun english =
        test::runBinary("LANG=C", "experiment --runs 1 --seed 1 --threads 1 --price 1.50");
    EXPECT_EQ(english.out.rfind("Sticker album: experiment with 1 run\n"
                                "  album of 102 stickers, packs of 5, 0 already glued, limit of "
                                "500 packs, price 1.50\n  seed 1\n",
                                0),
              0U)
        << english.out;
    EXPECT_TRUE(
        std::regex_search(english.out, std::regex("\nTime: [0-9]+\\.[0-9][0-9] s on 1 thread ")))
        << english.out;
}

}  // namespace
}  // namespace fig
