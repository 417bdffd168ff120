#pragma once

#include <string>

namespace fig::classroom {

struct QrCode {
    int size = 0;
    std::string modules;  // size * size of '0' and '1', row by row, '1' dark
    [[nodiscard]] bool dark(int x, int y) const {
        return x >= 0 && y >= 0 && x < size && y < size &&
               modules[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                       static_cast<std::size_t>(x)] == '1';
    }
};

// The text as a QR code (medium error correction); size 0 when it cannot be made.
QrCode qrCodeOf(const std::string& text);
// The code as text: two rows of modules per line in half blocks with a quiet zone around
// it, so a phone reads it from the screen. With `colours` (a terminal) it is drawn dark on
// light whatever the terminal's own colours; without, for a file, it has no colour codes.
std::string terminalQr(const QrCode& code, bool colours);

}  // namespace fig::classroom
