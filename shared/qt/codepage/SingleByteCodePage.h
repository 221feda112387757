#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// A Windows single-byte code page: ASCII below 0x80, a table above. Every byte survives the round
// trip.
class SingleByteCodePage {
public:
    using UpperHalf = std::array<char16_t, 128>; // the characters of bytes 0x80..0xFF

    // `name` ("Windows-1250") is how a refusal names the page.
    SingleByteCodePage(const UpperHalf& upperHalf, const char* name);

    QString decode(std::string_view bytes) const;
    // For text only read here (an amount, a barcode to look up): a character the page cannot
    // carry becomes "?".
    std::string encode(const QString& text) const;
    // For a text the register takes, each character to its byte.
    // @throws dravlin::TextFieldError naming the field and the first character the page lacks
    std::string encodeFor(const QString& text, const std::string& field) const;
    // The first character the page has no byte for; none when every one has.
    std::optional<char32_t> missingCharacter(const QString& text) const;

private:
    const UpperHalf& upperHalf_;
    const char* name_;
    std::unordered_map<char16_t, char> bytes_;
};
