// The tester's code-page conversion, Windows-1250 and Windows-1251, both ways.
#include "Cp1250.h"
#include "Cp1251.h"
#include "FuzzInput.h"
#include "TextField.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// Characters as the text counts them: a surrogate pair is one.
qsizetype characterCount(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        }
    }
    return count;
}

template <typename Decode, typename Encode, typename Missing, typename EncodeField>
void checkPage(const std::string& bytes, const QString& text, Decode decode, Encode encode,
               Missing missing, EncodeField encodeField) {
    // Every byte survives the way through QString.
    const QString decoded = decode(bytes);
    fuzz::require(decoded.size() == static_cast<qsizetype>(bytes.size()));
    fuzz::require(encode(decoded) == bytes);
    // Any text gives one byte per character, and those bytes are stable from then on.
    const std::string encoded = encode(text);
    fuzz::require(static_cast<qsizetype>(encoded.size()) == characterCount(text));
    fuzz::require(encode(decode(encoded)) == encoded);
    // A text for the register is refused exactly when a character has no byte, and otherwise
    // gives the same bytes; the bytes decoded always have theirs.
    fuzz::require(!missing(decoded));
    const std::optional<char32_t> lacking = missing(text);
    try {
        fuzz::require(encodeField(text, "polje") == encoded && !lacking);
    } catch (const dravlin::TextFieldError& error) {
        fuzz::require(lacking && error.character == *lacking && error.field == "polje");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = fuzz::asText(data, size);
    // The same input read as UTF-16 units, lone surrogates and all.
    QString text;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        text.append(QChar(static_cast<char16_t>(data[i] | data[i + 1] << 8)));
    }
    checkPage(
        bytes, text, decodeCp1250, [](const QString& t) { return encodeCp1250(t); },
        missingCp1250Character,
        [](const QString& t, const std::string& f) { return encodeCp1250(t, f); });
    checkPage(
        bytes, text, decodeCp1251, [](const QString& t) { return encodeCp1251(t); },
        missingCp1251Character,
        [](const QString& t, const std::string& f) { return encodeCp1251(t, f); });
    return 0;
}
