/*
 * Turns a picture into rows of hex text, one bit a pixel; the size is checked first, and only a
 * fitting picture has its pixels read through the callback.
 */
#include "LogoRows.h"

namespace dravlin {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isBlack(const Rgb& colour) {
    return colour.red == 0 && colour.green == 0 && colour.blue == 0;
}

std::string rowText(int y, const std::function<Rgb(int x, int y)>& pixel) {
    // Four pixels make one digit, so 360 pixels give 90. The width is a multiple of 8, so x + bit
    // never passes the row's end.
    std::string text(kLogoWidth / 4, '0');
    std::size_t at = 0;
    for (int x = 0; x < kLogoWidth; x += 8) {
        unsigned byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            // The leftmost pixel ends in the highest bit: one black pixel followed by seven white
            // ones gives 0x80, written "80".
            byte = byte << 1 | (isBlack(pixel(x + bit, y)) ? 1U : 0U);
        }
        text[at++] = kHexDigits[byte >> 4];
        text[at++] = kHexDigits[byte & 0xF];
    }
    return text;
}

} // namespace

LogoRows buildLogoRows(int width, int height, const std::function<Rgb(int x, int y)>& pixel) {
    LogoRows result;
    if (width != kLogoWidth) {
        result.refusal = kLogoWidthMessage;
        return result;
    }
    if (height < kMinLogoHeight || height > kMaxLogoHeight) {
        result.refusal = kLogoHeightMessage;
        return result;
    }
    result.rows.reserve(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        result.rows.push_back(rowText(y, pixel));
    }
    return result;
}

} // namespace dravlin
