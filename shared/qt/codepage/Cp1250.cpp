#include "Cp1250.h"

#include "Cp1250Table.h"
#include "SingleByteCodePage.h"
#include "TextField.h"

namespace {

const SingleByteCodePage& cp1250() {
    static const SingleByteCodePage page(dravlin::kCp1250UpperHalf);
    return page;
}

} // namespace

QString decodeCp1250(std::string_view bytes) {
    return cp1250().decode(bytes);
}

std::string encodeCp1250(const QString& text) {
    return cp1250().encode(text);
}

std::string encodeCp1250(const QString& text, const std::string& field) {
    if (const std::optional<char32_t> c = cp1250().missingCharacter(text)) {
        throw dravlin::TextFieldError{field, 0, *c, "Windows-1250"};
    }
    return cp1250().encode(text);
}

std::optional<char32_t> missingCp1250Character(const QString& text) {
    return cp1250().missingCharacter(text);
}
