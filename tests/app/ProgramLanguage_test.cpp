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
    struct Case {
        const char* environment;
        bool portuguese;
    };
    const std::vector<Case> cases = {
        {"LANG=pt_BR.UTF-8", true},
        {"LANG=pt_PT.UTF-8", true},
        {"LANG=C LC_ALL=pt_PT.UTF-8", true},
        {"LANG=pt_BR.UTF-8 LC_MESSAGES=C", false},
        {"LANG=C LC_MESSAGES=pt_PT.UTF-8", true},
        {"LC_ALL=pt_BR.UTF-8 LANGUAGE=en:pt_BR", false},
        {"LANG=C", false},
        {"LANG=C LANGUAGE=pt_BR", false},  // the C locale is English whatever LANGUAGE says
        {"", false},
        {"LANG=xx_YY.UTF-8", false},  // no such locale
    };
    for (const Case& c : cases) {
        const test::BinaryRun keys = test::runBinary(c.environment, "--headless --keys FOO");
        EXPECT_EQ(keys.status, 2) << c.environment;
        EXPECT_TRUE(contains(keys.err, c.portuguese ? "tecla desconhecida no roteiro: 'FOO'"
                                                    : "unknown key token 'FOO'"))
            << c.environment << ": " << keys.err;

        const test::BinaryRun file =
            test::runBinary(c.environment, "experiment --runs 10 --csv /nonexistent-dir/r.csv");
        EXPECT_EQ(file.status, 1) << c.environment;
        EXPECT_TRUE(contains(file.err, c.portuguese
                                           ? "figurinhas experiment: não foi possível gravar "
                                             "/nonexistent-dir/r.csv: "
                                           : "figurinhas experiment: cannot write "
                                             "/nonexistent-dir/r.csv: "))
            << c.environment << ": " << file.err;
    }
}

// Numbers keep the point in every language, as the page and --price write them.
TEST(ProgramLanguage, NumbersKeepThePoint) {
    const test::BinaryRun portuguese =
        test::runBinary("LANG=pt_BR.UTF-8", "experiment --runs 200 --seed 1 --threads 2");
    EXPECT_EQ(portuguese.status, 0);
    EXPECT_TRUE(std::regex_search(
        portuguese.out, std::regex("\nTempo: [0-9]+\\.[0-9][0-9] s em 2 linhas de execução")))
        << portuguese.out;
    const test::BinaryRun english =
        test::runBinary("LANG=C", "experiment --runs 200 --seed 1 --threads 1");
    EXPECT_TRUE(
        std::regex_search(english.out, std::regex("\nTime: [0-9]+\\.[0-9][0-9] s on 1 thread ")))
        << english.out;
}

}  // namespace
}  // namespace fig
