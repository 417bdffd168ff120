/*
 * Gathers characters one by one and hands over each line at its newline; text after the last
 * newline stays in line_.
 */
#include "platform/web/LineStream.h"

namespace fig {

LineStream::LineBuffer::int_type LineStream::LineBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char character = traits_type::to_char_type(c);
    if (character == '\n') {
        takeLine_(line_);
        line_.clear();
    } else {
        line_.push_back(character);
    }
    return c;
}

}  // namespace fig
