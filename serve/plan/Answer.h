#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace dravlin::serve {

// What the service says to one request: the HTTP status and the JSON body.
struct Answer {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
    // Seconds after which the same request may be tried again (503), 0 for none.
    int retryAfter = 0;
};

// An amount as every JSON answer of ours gives it: {"hundredths": 1250, "text": "12.50"}.
nlohmann::json amountJson(std::int64_t hundredths);

// Every kind of error an answer carries, with its statuses and what the caller is to do: the
// API document lists them from here, and nothing answers with a kind not listed.
struct ErrorKind {
    const char* kind;
    const char* statuses;
    const char* meaning;
};
const std::vector<ErrorKind>& errorKinds();

// A failure: {"error": {"kind": ..., "code": ..., "text": ...}}, and "field" for a request.
Answer failure(int status, const std::string& kind, int code, const std::string& text);
Answer badRequest(const std::string& field, const std::string& text);

// A sale whose receipt may be on the register and is not settled yet (under way, or the register
// could not be asked): 503 "unsettled", to be asked again under the same sale id. It never says
// that nothing was sent.
Answer unsettledSale(const std::string& saleId, const std::string& why);

// The register's refusal and a link error in words, as dravlin's command line gives them (UTF-8).
std::string refusalText(int status);
std::string linkText(int code, const std::string& detail);

} // namespace dravlin::serve
