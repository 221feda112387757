/*
 * Builds the HTTP status and JSON body of the service's answers, and the wording put into them.
 * failure makes the common error body; badRequest and unsettledSale start from it and add their
 * own fields, so a change to its shape reaches both. errorKinds is the fixed table that documents
 * the kinds, and the two text helpers turn numeric codes from the register or the line into UTF-8
 * sentences. Nothing here changes shared state.
 */
#include "Answer.h"

#include "Amount.h"
#include "Cp1250Text.h"
#include "Errors.h"

#include <limits>

namespace dravlin::serve {

nlohmann::json amountJson(std::int64_t hundredths) {
    // Totals of a receipt stay within 32 bits; a read that does not is shown as its number only.
    const bool fits = hundredths >= std::numeric_limits<std::int32_t>::min() &&
                      hundredths <= std::numeric_limits<std::int32_t>::max();
    // The number goes out unchanged either way, and the cast is made just when the value fits.
    // 3000000000, past the 32-bit maximum of 2147483647, has the text "3000000000", without a
    // decimal point.
    return {{"hundredths", hundredths},
            {"text", fits ? formatAmount(static_cast<std::int32_t>(hundredths), 2)
                          : std::to_string(hundredths)}};
}

const std::vector<ErrorKind>& errorKinds() {
    // Built once, at the first call, and handed out by reference from then on. failure does not
    // look its kind up here, so a new kind has to be added to this table by hand.
    static const std::vector<ErrorKind> kinds = {
        {"request", "400 404 405 413 431",
         "the request cannot be taken (400 names the field); nothing was sent and the sale id "
         "is still free: correct the request"},
        {"access", "401 403", "the token, host or origin is refused; nothing was sent"},
        {"conflict", "409",
         "the sale id belongs to another receipt; nothing was sent: a new receipt needs a new "
         "sale id"},
        {"register", "409",
         "a receipt this service did not start is open on the register; nothing was sent: "
         "cancel it (POST /registers/{n}/cancel), then retry the same sale id"},
        {"busy", "503",
         "the register's queue or the service is full; nothing was sent: retry the same sale "
         "id after Retry-After"},
        {"link", "502 503",
         "503: the register did not answer before anything was sent: retry the same sale id "
         "after Retry-After. 502: a read or report failed on the line. In a receipt's answer "
         "(not_done): the line failed and the receipt was cancelled, so it was not made"},
        {"unsettled", "503",
         "the sale may be partly or wholly on the register and is not settled yet (under way, "
         "or the register could not be asked): retry the same sale id after Retry-After; never "
         "sell it again under a new one"},
        {"journal", "500",
         "the journal could not be read or written; the text says whether anything was sent "
         "and whether an open receipt was cancelled: free the disk or mend the file, then retry "
         "the same sale id"},
        {"internal", "500",
         "a fault of the service: retry the same sale id, whose journal settles what was made"},
        {"refused", "422",
         "in a receipt's answer (refused): the register refused a step and the receipt was "
         "cancelled, not made; for a read, the register's refusal"},
        {"lost", "502",
         "in a receipt's answer (not_done): the register lost the open receipt (a power loss, "
         "or a cancel at the register); it was cancelled, not made: sell again under a new sale "
         "id"},
        {"unknown", "502",
         "in a receipt's answer (unknown): the register could not tell whether it was made; "
         "look at its paper roll before selling again"},
    };
    return kinds;
}

Answer failure(int status, const std::string& kind, int code, const std::string& text) {
    Answer answer;
    answer.status = status;
    // Assigns the whole body, so callers add their extra fields after this call. retryAfter keeps
    // its default of 0.
    answer.body = {{"error", {{"kind", kind}, {"code", code}, {"text", text}}}};
    return answer;
}

Answer badRequest(const std::string& field, const std::string& text) {
    // The text continues the field's name as a sentence: "lines[2].price" with "is missing" reads
    // "lines[2].price is missing".
    Answer answer = failure(400, "request", 0, field + " " + text);
    answer.body["error"]["field"] = field;
    return answer;
}

Answer unsettledSale(const std::string& saleId, const std::string& why) {
    Answer answer = failure(503, "unsettled", 0,
                            "sale " + saleId + " is not settled yet (" + why +
                                "): part of it may be on the register. Ask again with the same "
                                "sale id; never sell it again under a new one");
    // Stands beside "error" in the body, not inside it.
    answer.body["saleId"] = saleId;
    answer.retryAfter = 5;
    return answer;
}

// The engine's status text is in CP1250 and is converted before it is joined, since nlohmann-json
// throws when it dumps a string that is not UTF-8.
std::string refusalText(int status) {
    return "kasa je odbila komandu, status " + std::to_string(status) + ": " +
           cp1250ToUtf8(statusText(status));
}

std::string linkText(int code, const std::string& detail) {
    // A code outside the table borrows the text of code 0 but keeps its own number, so -1 still
    // shows as -1 and the table is not read out of bounds.
    std::string text = "greska veze " + std::to_string(code) + ": " +
                       cp1250ToUtf8(linkErrorText(code >= 0 && code < kLinkErrorCount ? code : 0));
    // The detail is joined as it comes, without conversion, so it has to be UTF-8 already.
    if (!detail.empty()) {
        text += " (" + detail + ")";
    }
    return text;
}

} // namespace dravlin::serve
