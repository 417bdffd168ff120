#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Language.h"

namespace fig {
namespace {

// The one formatter of the experiment's figures, the plot's captions, the laboratory and
// the option usage: each figure's width and decimals as its format says.
TEST(NumberText, PrintedFiguresKeepTheirFormat) {
    struct Case {
        std::string text;
        const char* expected;
    };
    // 12.25 is exact in binary and halfway between two results, so it rounds to the even digit,
    // 12.2. 0.005 is stored slightly above its decimal value, so it rounds away from zero to 0.01.
    const Case cases[] = {
        {printed("%.4f", 104.96633), "104.9663"},
        {printed("%.12g", 99.99999987571234), "99.9999998757"},
        {printed("%+.2f", -0.005), "-0.01"},
        {printed("%+.2f", 0.97), "+0.97"},
        {printed("%.0f", 2.5e5), "250000"},
        {printed("%.*f", 1, 12.25), "12.2"},
        {printed("%9.3f%%", 0.367), "    0.367%"},
        {printed("%5d-%5d", 50, 59), "   50-   59"},
        {printed("%llu.%02llu", 1ULL, 5ULL), "1.05"},
        {printed("%s se", "+0.97"), "+0.97 se"},
        {printed("no figures"), "no figures"},
        {printed("%d AMIGOS", 3), "3 AMIGOS"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
    // 299 zeros and a 7: a long result must not be cut.
    const std::string longText = printed("%0300d", 7);
    EXPECT_EQ(longText.size(), 300U);
    EXPECT_EQ(longText.back(), '7');
}

TEST(NumberText, ThePagesNumbersAndWholeNumbersRead) {
    // A number that is not negative gets a blank where the minus sign would stand.
    EXPECT_EQ(formatNumber(0), " 0");
    EXPECT_EQ(formatNumber(250), " 250");
    EXPECT_EQ(formatNumber(-3), "-3");
    EXPECT_EQ(formatNumber(2.5), " 2.5");
    EXPECT_EQ(formatNumber(-0.25), "-0.25");
    EXPECT_EQ(parseWholeNumber("42"), 42U);
    // The largest 64-bit value; one more is refused below, not wrapped round to 0.
    EXPECT_EQ(parseWholeNumber("18446744073709551615"), 18446744073709551615ULL);
    for (const char* refused : {"", " 5", "+5", "-5", "1x", "0x10", "18446744073709551616"}) {
        EXPECT_FALSE(parseWholeNumber(refused).has_value()) << refused;
    }
}

// A figure's every number in the user's style, thousands marked from 1000 on; a sentence's
// decimal numbers only, so that a seed or a limit reads as it is typed.
TEST(NumberText, FiguresAndSentencesInTheUsersStyle) {
    const NumberStyle portuguese{",", "."};
    struct Case {
        const char* text;
        const char* figure;
        const char* sentence;
    };
    const Case cases[] = {
        {"-1234.5678", "-1.234,5678", "-1.234,5678"},
        {"> 99.999999", "> 99,999999", "> 99,999999"},
        {"+0.40 se", "+0,40 se", "+0,40 se"},
        {"1.24274328146e-09", "1,24274328146e-09", "1,24274328146e-09"},
        {"1e-300", "1e-300", "1e-300"},
        {"10126.50", "10.126,50", "10.126,50"},
        {"9999", "9.999", "9999"},
        {"500", "500", "500"},
        {"1000000", "1.000.000", "1000000"},
        {"\u2014", "\u2014", "\u2014"},
        {"4.8·10⁻⁵⁴⁵", "4,8·10⁻⁵⁴⁵", "4,8·10⁻⁵⁴⁵"},
        {"limit of 9999 packs, price 1.00 (seed 12345).",
         "limit of 9.999 packs, price 1,00 (seed "
         "12.345).",
         "limit of 9999 packs, price 1,00 (seed 12345)."},
        {"against 7440.75).", "against 7.440,75).", "against 7.440,75)."},
        {"runs.2.csv x1.5", "runs.2.csv x1.5", "runs.2.csv x1.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(styledFigure(c.text, portuguese), c.figure) << c.text;
        EXPECT_EQ(styledSentence(c.text, portuguese), c.sentence) << c.text;
        EXPECT_EQ(styledFigure(c.text, NumberStyle{}), c.text);
    }
}

// The style is that of the messages' locale: machine form under C.
TEST(NumberText, TheStyleFollowsTheMessagesLocale) {
    {
        const test::MessageLanguage portuguese("pt_BR.UTF-8");
        const NumberStyle style = messagesNumberStyle();
        EXPECT_EQ(style.decimalSeparator, ",");
        EXPECT_EQ(style.thousandsSeparator, ".");
    }
    const test::MessageLanguage plain("C");
    const NumberStyle style = messagesNumberStyle();
    EXPECT_EQ(style.decimalSeparator, ".");
    EXPECT_EQ(style.thousandsSeparator, "");
}

}  // namespace
}  // namespace fig
