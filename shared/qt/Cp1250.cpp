/*
 * Converts between QString and Windows-1250 bytes through one shared code page object, built at
 * the first call.
 */
#include "Cp1250.h"

#include "Cp1250Table.h"
#include "SingleByteCodePage.h"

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
