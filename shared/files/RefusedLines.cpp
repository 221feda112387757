/*
 * Words the refusals of a file load for the user: the refused lines as text, that text under a
 * heading with the path, and the reason a name is refused.
 */
#include "RefusedLines.h"

#include "TextField.h"

namespace dravlin {

std::string refusedLinesText(const std::vector<RefusedLine>& refused) {
    std::string text;
    for (const RefusedLine& refusal : refused) {
        // The line break goes before each entry but the first, so the text has no trailing one and
        // an empty list gives an empty text.
        text += (text.empty() ? "red " : "\nred ") + std::to_string(refusal.line) + ": " +
                refusal.reason;
    }
    return text;
}

std::string refusedLinesMessage(const std::string& path, const std::vector<RefusedLine>& refused) {
    return "Redovi fajla " + path + " koji nisu ucitani (nista od njih nije poslato kasi):\n" +
           refusedLinesText(refused);
}

std::string unsendableName(std::string_view name) {
    const std::size_t at = forbiddenByteAt(name);
    return at == std::string_view::npos
               ? std::string{}
               : TextFieldError{"naziv artikla", static_cast<unsigned char>(name[at])}.message();
}

} // namespace dravlin
