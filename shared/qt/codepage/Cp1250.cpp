#include "Cp1250.h"

#include "Cp1250Table.h"
#include "SingleByteCodePage.h"
#include "TextField.h"

namespace {

const SingleByteCodePage& page() {
    static const SingleByteCodePage cp1250(dravlin::kCp1250UpperHalf);
    return cp1250;
}

} // namespace

QString decodeCp1250(std::string_view bytes) {
    return page().decode(bytes);
}

std::string encodeCp1250(const QString& text) {
    return page().encode(text);
}

std::string encodeCp1250(const QString& text, const std::string& field) {
    if (const std::optional<char32_t> c = page().missingCharacter(text)) {
        throw dravlin::TextFieldError{field, 0, *c, "Windows-1250"};
    }
    return page().encode(text);
}

std::optional<char32_t> missingCp1250Character(const QString& text) {
    return page().missingCharacter(text);
}
