/*
 * Converts both ways between single bytes and UTF-16 for a code page given as its upper 128
 * characters. Decoding indexes that table directly, while encoding looks characters up in a
 * reverse map the constructor fills from it. encodeFor asks missingCharacter first and throws, so
 * that encode puts no "?" into a text meant for the register.
 */
#include "SingleByteCodePage.h"

#include "TextField.h"

#include <QList>

// The table and the name are kept by reference and pointer, so both must outlive the page.
SingleByteCodePage::SingleByteCodePage(const UpperHalf& upperHalf, const char* name)
    : upperHalf_(upperHalf), name_(name) {
    for (std::size_t i = 0; i < upperHalf_.size(); ++i) {
        bytes_.emplace(upperHalf_[i], static_cast<char>(0x80 + i));
    }
}

QString SingleByteCodePage::decode(std::string_view bytes) const {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes) {
        // Plain char may be signed: without the cast, byte 0x8A could be negative, count as below
        // 0x80 and miss the table.
        const auto b = static_cast<unsigned char>(c);
        text.append(QChar(b < 0x80 ? char16_t(b) : upperHalf_[b - 0x80]));
    }
    return text;
}

std::string SingleByteCodePage::encode(const QString& text) const {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // A surrogate without its partner does not match here and goes on to the map lookup.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // one character outside the code page, one "?"
            bytes.push_back('?');
        } else if (u < 0x80) {
            bytes.push_back(static_cast<char>(u));
        } else if (const auto it = bytes_.find(u); it != bytes_.end()) {
            bytes.push_back(it->second);
        } else {
            bytes.push_back('?');
        }
    }
    return bytes;
}

std::string SingleByteCodePage::encodeFor(const QString& text, const std::string& field) const {
    if (const std::optional<char32_t> c = missingCharacter(text)) {
        throw dravlin::TextFieldError{field, 0, *c, name_};
    }
    return encode(text);
}

std::optional<char32_t> SingleByteCodePage::missingCharacter(const QString& text) const {
    // By code point, so a character beyond U+FFFF is named whole; a lone surrogate names itself.
    for (const char32_t c : text.toUcs4()) {
        // The test against U+FFFF comes before the cast, which would cut U+100A0 down to U+00A0
        // and look up the wrong character.
        if (c >= 0x80 && (c > 0xFFFF || !bytes_.contains(static_cast<char16_t>(c)))) {
            return c;
        }
    }
    return std::nullopt;
}
