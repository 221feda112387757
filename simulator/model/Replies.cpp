/*
 * Puts together the two forms of reply text, accepted and refused, without any framing around
 * them.
 */
#include "Replies.h"

#include "Text.h"

namespace dravlin::sim {

std::string acceptedReply(const std::string& code, const std::string& data) {
    // A short code still gives a two-character head: an empty one answers as "#" and a blank.
    const char prefix = code.empty() ? '#' : code[0];
    char letter = code.size() > 1 ? code[1] : ' ';
    if ((prefix == '$' || prefix == '%') && letter >= 'a' && letter <= 'z') {
        letter = static_cast<char>(letter - 'a' + 'A');
    }
    std::string reply{prefix, letter};
    reply += data;
    return reply;
}

std::string errorReply(char codeChar, int status) {
    std::string reply{'#', 'Z', codeChar, ctl::LF};
    reply += numberText(status);
    reply += ctl::US;
    return reply;
}

} // namespace dravlin::sim
