#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Helpers shared by the fuzz targets, so that their seed files can stay readable bytes.
namespace fuzz {

// The record separator (0x1E) parts an input into pieces: the protocol never uses it, so a seed
// is a few real replies or line chunks written one after another.
inline constexpr char kPieceSeparator = 0x1E;

inline std::vector<std::string> splitPieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(kPieceSeparator, from)) != std::string::npos;
         from = at + 1) {
        pieces.push_back(text.substr(from, at - from));
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

inline std::string asText(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A broken invariant is a finding: stop here, so libFuzzer saves the input.
inline void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace fuzz
