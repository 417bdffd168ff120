// The nickname rules, one table: what the board shows, what two nicknames share when the
// board would show them alike, and what is refused and why.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "classroom/class/Nicknames.h"
#include "classroom/class/Pupils.h"

namespace fig::classroom {
namespace {

// Runs each row through judgeNickname. A refused row is matched only on a piece of its reason, so
// the wording around it may change; an accepted row must give an empty refusal and exactly the
// shown nickname and key listed.
TEST(Nicknames, ATableOfCases) {
    struct Case {
        const char* what;
        std::string given;
        std::string shown;    // empty: refused
        std::string key;      // the key when accepted
        std::string because;  // a piece of the reason when refused
    };
    // One visible name in two Unicode spellings: U+00E9 alone, and a plain e followed by the
    // combining accent U+0301. Both must come out composed and with one key, or two pupils could
    // look alike on the board.
    const std::string composedJose = "Jos\u00e9";
    const std::string decomposedJose = "Jose\u0301";
    const std::vector<Case> cases{
        {"plain", "Ana", "Ana", "ana", ""},
        {"capitals", "ANA", "ANA", "ana", ""},
        {"spaces around", "  Ana  ", "Ana", "ana", ""},
        {"a tab", "Ana\t", "", "", "control"},
        {"spaces within", "Ana   Maria", "Ana Maria", "ana maria", ""},
        {"no-break space within", "Ana\u00a0Maria", "Ana Maria", "ana maria", ""},
        {"composed", composedJose, composedJose, "jos\u00e9", ""},
        {"decomposed", decomposedJose, composedJose, "jos\u00e9", ""},
        {"sharp s folds", "Stra\u00dfe", "Stra\u00dfe", "strasse", ""},
        {"24 characters", std::string(24, 'x'), std::string(24, 'x'), std::string(24, 'x'), ""},
        {"24 decomposed characters are 24",
         [] {
             // 48 code points and 72 bytes of UTF-8, yet 24 characters once composed, so the limit
             // of 24 has to be counted after composing.
             std::string text;
             for (int i = 0; i < 24; ++i) {
                 text += "e\u0301";
             }
             return text;
         }(),
         [] {
             // The board's form is 24 composed letters, which take 48 bytes, so a limit counted in
             // bytes would refuse it.
             std::string text;
             for (int i = 0; i < 24; ++i) {
                 text += "\u00e9";
             }
             return text;
         }(),
         [] {
             // The key equals the shown form here, as the letter is lower case already.
             std::string text;
             for (int i = 0; i < 24; ++i) {
                 text += "\u00e9";
             }
             return text;
         }(),
         ""},
        {"25 characters", std::string(25, 'x'), "", "", "24"},
        {"blank", "", "", "", "blank"},
        {"only spaces", "   ", "", "", "blank"},
        {"ideographic space", "\u3000", "", "", "blank"},
        {"zero-width joiner", "A\u200db", "", "", "invisible"},
        {"zero-width space alone", "\u200b", "", "", "invisible"},
        {"right-to-left override", "\u202eanA", "", "", "invisible"},
        {"bell", "a\u0007b", "", "", "control"},
        {"newline", "Ana\nBia", "", "", "control"},
        {"line separator", "Ana\u2028Bia", "", "", "invisible"},
        {"not UTF-8", "\xff\xfe", "", "", "UTF-8"},
    };
    for (const Case& c : cases) {
        const Nickname judged = judgeNickname(c.given);
        if (c.shown.empty()) {
            // An accepted nickname has an empty refusal, in which no piece is found, so a row
            // wrongly accepted fails here too. That holds only while each refused row names a
            // piece that isn't empty.
            EXPECT_NE(judged.refusal.find(c.because), std::string::npos)
                << c.what << ": " << judged.refusal;
            continue;
        }
        EXPECT_EQ(judged.refusal, "") << c.what;
        EXPECT_EQ(judged.shown, c.shown) << c.what;
        EXPECT_EQ(judged.key, c.key) << c.what;
    }
}

TEST(Nicknames, ATakenNicknameGetsTheFirstFreeNumberAndStillFits) {
    // These are keys, already folded, not nicknames as shown: a suggestion has to be folded before
    // it is looked up.
    const std::set<std::string> taken{"ana", "ana 2", std::string(24, 'x')};
    const auto holds = [&](const std::string& key) { return taken.count(key) > 0; };
    EXPECT_EQ(suggestNickname("Ana", holds), "Ana 3");
    // The key "bia" is free, and still the answer is "Bia 2": the numbers start at 2 and the bare
    // nickname is never offered.
    EXPECT_EQ(suggestNickname("Bia", holds), "Bia 2");
    // 24 characters leave no room for the number, so the base is cut to 22 and " 2" brings it back
    // to 24.
    EXPECT_EQ(suggestNickname(std::string(24, 'x'), holds), std::string(22, 'x') + " 2");
}

TEST(Pupils, NoTwoPupilsShowAlikeAndIdsAreTheServers) {
    // A pupil restored with an id the server did not make: made() denies the id, but the nickname
    // stays taken, as the "caio" row below shows.
    Pupils pupils({{"older-page-made-id-0001", "Caio"}}, {});
    const Entry ana = pupils.enter("", "Ana");
    ASSERT_EQ(ana.status, 200);
    EXPECT_TRUE(ana.made);
    EXPECT_EQ(ana.pupil.size(), 33U);  // "p" and 128 bits in hex
    EXPECT_TRUE(pupils.made(ana.pupil));
    EXPECT_FALSE(pupils.made("older-page-made-id-0001"));

    struct Case {
        const char* what;
        std::string pupil;
        std::string nickname;
        int status;
        std::string suggestion;
    };
    // The rows share one Pupils and run in order. The row with Ana's own id renames her to "ANA",
    // which the check after the loop relies on.
    const std::vector<Case> cases{
        {"the same nickname, another pupil", "", "Ana", 409, "Ana 2"},
        {"alike once trimmed and folded", "", "  aNA ", 409, "aNA 2"},
        {"an older page's pupil's nickname", "", "caio", 409, "caio 2"},
        {"an id the server did not make is a new pupil", "made-up-id-000000000", "Ana", 409,
         "Ana 2"},
        {"the pupil's own nickname in other capitals", ana.pupil, "ANA", 200, ""},
        {"blank", "", "  ", 400, ""},
    };
    for (const Case& c : cases) {
        const Entry entry = pupils.enter(c.pupil, c.nickname);
        EXPECT_EQ(entry.status, c.status) << c.what;
        EXPECT_EQ(entry.suggestion, c.suggestion) << c.what;
    }
    // Ana became "ANA"; her old nickname's key is hers still, and a new pupil may not take it.
    EXPECT_EQ(pupils.enter("", "ana").status, 409);
    const Entry bia = pupils.enter("", "Bia");
    EXPECT_EQ(bia.status, 200);
    EXPECT_NE(bia.pupil, ana.pupil);
}

}  // namespace
}  // namespace fig::classroom
