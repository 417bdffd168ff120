/*
 * Encodes text with libqrencode into a plain string of modules, then draws that string as lines of
 * half blocks for a terminal or file.
 */
#include "classroom/QrCode.h"

#include <qrencode.h>

namespace fig::classroom {

QrCode qrCodeOf(const std::string& text) {
    QRcode* encoded = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
    if (encoded == nullptr) {
        return {};
    }
    QrCode code;
    code.size = encoded->width;
    code.modules.reserve(static_cast<std::size_t>(code.size) * static_cast<std::size_t>(code.size));
    for (int i = 0; i < code.size * code.size; ++i) {
        // The library keeps a module's colour in the lowest bit; the other bits are dropped.
        code.modules.push_back((encoded->data[i] & 1U) != 0 ? '1' : '0');
    }
    QRcode_free(encoded);
    return code;
}

std::string terminalQr(const QrCode& code, bool colours) {
    constexpr int quiet = 2;
    const char* darkOnLight = colours ? "\033[30;107m" : "";
    const char* plain = colours ? "\033[0m" : "";
    std::string text;
    // A code of size 21 takes y from -2 to 22, 13 lines; dark answers false outside the code,
    // which draws the margin.
    for (int y = -quiet; y < code.size + quiet; y += 2) {
        text += darkOnLight;
        for (int x = -quiet; x < code.size + quiet; ++x) {
            const bool top = code.dark(x, y);
            const bool bottom = code.dark(x, y + 1);
            text += top && bottom ? "█" : top ? "▀" : bottom ? "▄" : " ";
        }
        text += plain;
        text += "\n";
    }
    return text;
}

}  // namespace fig::classroom
