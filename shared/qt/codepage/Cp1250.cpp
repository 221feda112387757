/*
 * Binds the general single-byte converter to the Windows-1250 table and name.
 */
#include "Cp1250.h"

#include "Cp1250Table.h"
#include "SingleByteCodePage.h"

namespace {

// Static, so the map for encoding is built once, at the first call, and shared by the functions
// below.
const SingleByteCodePage& cp1250() {
    static const SingleByteCodePage page(dravlin::kCp1250UpperHalf, "Windows-1250");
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
    return cp1250().encodeFor(text, field);
}

std::optional<char32_t> missingCp1250Character(const QString& text) {
    return cp1250().missingCharacter(text);
}
