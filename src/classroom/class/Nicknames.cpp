/*
 * Turns a nickname as typed into the text to show and a key for telling whether two nicknames are
 * the same, or into a reason for refusing it. The text goes from UTF-8 to UTF-16, which ICU works
 * on, and to code points for checking, tidying and counting characters. It is then composed, and
 * the key is made from the composed form by folding case. Suggestions for a taken nickname pass
 * through the same judgement, so they keep the same rules.
 */
#include "classroom/class/Nicknames.h"
#include "platform/Messages.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <vector>

namespace fig::classroom {

namespace {

using Utf16 = std::vector<UChar>;

// The first call only measures: with no room to write, ICU reports the length and an overflow
// error, which is expected here, while malformed UTF-8 gives another error and ends in false. The
// status must be reset before the second call, as ICU functions do nothing when handed a failed
// one.
bool fromUtf8(std::string_view text, Utf16& out) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return false;
    }
    status = U_ZERO_ERROR;
    out.assign(static_cast<std::size_t>(length) + 1, 0);
    u_strFromUTF8(out.data(), length + 1, nullptr, text.data(), static_cast<int32_t>(text.size()),
                  &status);
    out.resize(static_cast<std::size_t>(length));
    return U_SUCCESS(status);
}

std::string toUtf8(const Utf16& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length + 1, nullptr, text.data(), static_cast<int32_t>(text.size()),
                &status);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

Utf16 composed(const Utf16& text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) {
        return text;
    }
    const auto length = static_cast<int32_t>(text.size());
    // Composing can lengthen UTF-16 text at most threefold, so this room is enough; the extra 4
    // keeps the buffer from being empty for empty text.
    Utf16 out(static_cast<std::size_t>(length) * 3 + 4);
    const int32_t made = unorm2_normalize(nfc, text.data(), length, out.data(),
                                          static_cast<int32_t>(out.size()), &status);
    if (U_FAILURE(status)) {
        return text;
    }
    out.resize(static_cast<std::size_t>(made));
    return out;
}

// Folding can change the length, as "ß" becomes "ss", so "Strauß" and "STRAUSS" fold alike. On an
// ICU error the text comes back unfolded.
Utf16 folded(const Utf16& text) {
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(text.size());
    Utf16 out(static_cast<std::size_t>(length) * 3 + 4);
    const int32_t made = u_strFoldCase(out.data(), static_cast<int32_t>(out.size()), text.data(),
                                       length, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) {
        return text;
    }
    out.resize(static_cast<std::size_t>(made));
    return out;
}

std::vector<UChar32> codePoints(const Utf16& text) {
    std::vector<UChar32> points;
    // U16_NEXT moves i itself, by two units for a surrogate pair, so the loop has no step of its
    // own.
    for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
        UChar32 c = 0;
        U16_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
        points.push_back(c);
    }
    return points;
}

Utf16 utf16Of(const std::vector<UChar32>& points) {
    Utf16 out;
    for (const UChar32 c : points) {
        if (c > 0xFFFF) {
            out.push_back(U16_LEAD(c));
            out.push_back(U16_TRAIL(c));
        } else {
            out.push_back(static_cast<UChar>(c));
        }
    }
    return out;
}

// Characters a board could not show as what they are: control and format characters (the
// zero-width ones and the bidirectional overrides among them), line and paragraph
// separators, private and unassigned ones.
bool invisible(UChar32 c) {
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_PRIVATE_USE_CHAR:
        case U_SURROGATE:
        case U_UNASSIGNED:
            return true;
        default:
            return false;
    }
}

// Trimmed, with every run of white space made one plain space.
std::vector<UChar32> tidied(const std::vector<UChar32>& points) {
    std::vector<UChar32> out;
    bool space = false;
    for (const UChar32 c : points) {
        if (u_isUWhiteSpace(c) != 0) {
            // The space is only noted here and written when another character follows, which drops
            // trailing blanks; leading ones are dropped because out is still empty. "  Ana   Lu "
            // becomes "Ana Lu".
            space = !out.empty();
            continue;
        }
        if (space) {
            out.push_back(U' ');
            space = false;
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace

Nickname judgeNickname(std::string_view given) {
    Nickname judged;
    Utf16 text;
    if (!fromUtf8(given, text)) {
        judged.refusal = translate("the nickname is not UTF-8 text");
        return judged;
    }
    const std::vector<UChar32> all = codePoints(text);
    // Checked before tidying, which would otherwise turn tabs and line breaks into plain spaces:
    // they are control characters and are refused, while a no-break space passes and becomes a
    // plain one.
    for (const UChar32 c : all) {
        if (invisible(c)) {
            judged.refusal = translate(
                "the nickname may not have invisible or control characters (such as "
                "zero-width spaces or direction marks)");
            return judged;
        }
    }
    const Utf16 shown = composed(utf16Of(tidied(all)));
    // Counted in code points after composing, so "e" with a combining acute accent counts as one
    // character, and so does an emoji that takes two UTF-16 units.
    const std::size_t length = codePoints(shown).size();
    if (length == 0) {
        judged.refusal = translate("the nickname may not be blank");
        return judged;
    }
    if (length > nicknameLength) {
        judged.refusal = translate("the nickname may have at most %s characters",
                                   {std::to_string(nicknameLength)});
        return judged;
    }
    judged.shown = toUtf8(shown);
    // Composed again because folding may leave text that is not in composed form, and equal
    // nicknames must give equal bytes. "Ana" and "ANA" both get the key "ana".
    judged.key = toUtf8(composed(folded(shown)));
    return judged;
}

std::string suggestNickname(const std::string& shown,
                            const std::function<bool(const std::string& key)>& taken) {
    for (int n = 2; n < 1000; ++n) {
        std::string suffix(" ");
        suffix += std::to_string(n);
        Utf16 text;
        fromUtf8(shown, text);
        std::vector<UChar32> points = codePoints(text);
        // The suffix is ASCII, so its bytes are its characters: " 2" takes two places and " 10"
        // three, and the name is cut just enough to fit. The limit must be at least 4, the length
        // of " 999", or the subtraction would wrap.
        if (points.size() + suffix.size() > nicknameLength) {
            points.resize(nicknameLength - suffix.size());
        }
        // Judged anew because the cut may leave a blank before the suffix, which tidying merges
        // into one, and because taken() compares keys, not shown text.
        const Nickname candidate = judgeNickname(toUtf8(utf16Of(points)) + suffix);
        if (candidate.refusal.empty() && !taken(candidate.key)) {
            return candidate.shown;
        }
    }
    // Empty when no number from 2 to 999 gave a free nickname, so the caller must be ready for no
    // suggestion.
    return {};
}

}  // namespace fig::classroom
