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
    return {{"hundredths", hundredths},
            {"text", fits ? formatAmount(static_cast<std::int32_t>(hundredths), 2)
                          : std::to_string(hundredths)}};
}

Answer failure(int status, const std::string& kind, int code, const std::string& text) {
    Answer answer;
    answer.status = status;
    answer.body = {{"error", {{"kind", kind}, {"code", code}, {"text", text}}}};
    return answer;
}

Answer badRequest(const std::string& field, const std::string& text) {
    Answer answer = failure(400, "request", 0, field + " " + text);
    answer.body["error"]["field"] = field;
    return answer;
}

Answer unsettledSale(const std::string& saleId, const std::string& why) {
    Answer answer = failure(503, "unsettled", 0,
                            "sale " + saleId + " is not settled yet (" + why +
                                "): part of it may be on the register. Ask again with the same "
                                "sale id; never sell it again under a new one");
    answer.body["saleId"] = saleId;
    answer.retryAfter = 5;
    return answer;
}

std::string refusalText(int status) {
    return "kasa je odbila komandu, status " + std::to_string(status) + ": " +
           cp1250ToUtf8(statusText(status));
}

std::string linkText(int code, const std::string& detail) {
    std::string text = "greska veze " + std::to_string(code) + ": " +
                       cp1250ToUtf8(linkErrorText(code >= 0 && code < kLinkErrorCount ? code : 0));
    if (!detail.empty()) {
        text += " (" + detail + ")";
    }
    return text;
}

} // namespace dravlin::serve
