#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dravlin {

// A picture's pixel as its decoder gives it; transparency is the decoder's to drop.
struct Rgb {
    std::uint8_t red, green, blue;
};

// The register's logo rows built from a picture, or the reason the picture cannot be one.
struct LogoRows {
    std::vector<std::string> rows; // one row of 90 upper-case hex digits a picture row
    std::string refusal;           // empty when the picture fits
    bool ok() const { return refusal.empty(); }
};

inline constexpr int kLogoWidth = 360;
inline constexpr int kMinLogoHeight = 13;
inline constexpr int kMaxLogoHeight = 156;

inline constexpr const char* kLogoWidthMessage = "Sirina mora biti 360!";
inline constexpr const char* kLogoHeightMessage = "Visina mora biti od 13 do 156 piksela!";

// Every row of a width x height picture, top row first. Only exactly black prints; dark greys
// stay white, as the register has no grey. The width is checked before the height, so a picture
// wrong in both gets the width message. pixel is called once for each pixel, rows top down.
LogoRows buildLogoRows(int width, int height, const std::function<Rgb(int x, int y)>& pixel);

} // namespace dravlin
