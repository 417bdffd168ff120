/*
 * Gathers text in a fixed buffer and writes it to the descriptor when the buffer fills, on a flush
 * or at destruction; after the first error no more writes are tried.
 */
#include "platform/DescriptorStream.h"

#include <unistd.h>

#include <cerrno>

namespace fig {

DescriptorBuffer::DescriptorBuffer(int descriptor) : descriptor_(descriptor) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorBuffer::~DescriptorBuffer() {
    drain();
}

bool DescriptorBuffer::terminal() const {
    return ::isatty(descriptor_) == 1;
}

bool DescriptorBuffer::drain() {
    const char* from = pbase();
    while (failure_ == 0 && from < pptr()) {
        const ssize_t written = ::write(descriptor_, from, static_cast<std::size_t>(pptr() - from));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write that returns zero sets no errno, so EIO keeps failure_ nonzero.
            failure_ = written < 0 ? errno : EIO;
            break;
        }
        // A write may take only part: of 8192 bytes with 5000 taken, the next turn sends 3192.
        from += written;
    }
    // What could not be written is dropped: the failure is what the program reports.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return failure_ == 0;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!drain()) {
        return traits_type::eof();
    }
    // The drain has just made room for c; eof carries no character to store.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() {
    return drain() ? 0 : -1;
}

}  // namespace fig
