/*
 * Turns command-line arguments into the bytes and numbers the register takes, or throws an error
 * that names the argument. Both text readers convert through cp1250Of first and then apply their
 * own byte rule; amounts go through readExactAmount.
 */
#include "Arguments.h"

#include "Amount.h"
#include "Cp1250Text.h"
#include "Failures.h"
#include "TextField.h"

#include <algorithm>
#include <cstdio>

namespace dravlin::cli {

namespace {

// The argument as typed, when printing it cannot act on the terminal.
std::string quoted(const std::string& text) {
    // Bytes from 0x80 up fail this test whether char is signed or not, so text with letters beyond
    // ASCII is left out of the message too.
    const bool plain =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    return plain ? " \"" + text + "\"" : "";
}

std::string cp1250Of(const std::string& utf8, const std::string& what) {
    if (const std::optional<Cp1250Refusal> refusal = cp1250RefusalOf(utf8)) {
        throw UsageError{what + " " + describeRefusal(*refusal)};
    }
    // The refusal test above has to pass first, as the optional is read here without a check.
    return *utf8ToCp1250(utf8);
}

} // namespace

std::string registerText(const std::string& utf8, const std::string& what) {
    std::string bytes = cp1250Of(utf8, what);
    if (const std::size_t at = forbiddenByteAt(bytes); at != std::string::npos) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(bytes[at])));
        throw UsageError{what + " holds the byte " + hex +
                         ", which no text for the register may carry (a control byte, DEL or "
                         "a backslash)"};
    }
    return bytes;
}

std::string rawRequest(const std::string& utf8, const std::string& what) {
    std::string bytes = cp1250Of(utf8, what);
    // Raises its own error for a forbidden byte, so what names the argument only in conversion
    // errors.
    checkRawRequest(bytes);
    return bytes;
}

std::int32_t exactAmount(const std::string& text, int decimals, std::int32_t max,
                         const std::string& what, const std::string& form) {
    const std::optional<std::int32_t> value = readExactAmount(text, decimals, max);
    if (!value) {
        throw UsageError{what + quoted(text) + " is not " + form};
    }
    // With two decimals, "8.50" comes back as 850.
    return *value;
}

} // namespace dravlin::cli
