#include "ReceiptPlan.h"

#include "Cp1250Text.h"
#include "ReceiptCommands.h"
#include "TextField.h"

#include <limits>
#include <set>

namespace dravlin::serve {

namespace {

using nlohmann::json;

constexpr std::int64_t kMaxPrice = 99'999'999;     // 999 999.99
constexpr std::int64_t kMaxQuantity = 99'999'999;  // 99 999.999
constexpr std::int64_t kMaxAmount = 2'147'483'647; // what the register's totals hold
constexpr std::size_t kMaxSaleIdBytes = 64;
constexpr int kRates = 9;
constexpr int kUnits = 8;

[[noreturn]] void refuse(const std::string& field, const std::string& text) {
    throw RequestError{field, text};
}

// Only the names given; anything else is a mistake the caller should hear of, not a field
// quietly dropped.
void onlyFields(const json& object, const std::string& where, const std::set<std::string>& known) {
    if (!object.is_object()) {
        refuse(where.empty() ? "body" : where, "must be an object");
    }
    for (const auto& [key, value] : object.items()) {
        if (known.count(key) == 0) {
            refuse(where.empty() ? key : where + "." + key, "is not a field of this request");
        }
    }
}

std::string fieldName(const std::string& where, const std::string& key) {
    return where.empty() ? key : where + "." + key;
}

std::int64_t integer(const json& object, const std::string& where, const std::string& key,
                     std::int64_t min, std::int64_t max, std::optional<std::int64_t> otherwise) {
    const std::string field = fieldName(where, key);
    const auto found = object.find(key);
    if (found == object.end()) {
        if (!otherwise) {
            refuse(field, "is missing");
        }
        return *otherwise;
    }
    if (!found->is_number_integer()) {
        refuse(field, "must be a whole number");
    }
    // Past int64 the parser gives an unsigned number; it is out of range either way.
    if (found->is_number_unsigned() &&
        found->get<std::uint64_t>() > static_cast<std::uint64_t>(max)) {
        refuse(field, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    }
    const std::int64_t value = found->get<std::int64_t>();
    if (value < min || value > max) {
        refuse(field, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return value;
}

// The text in the register's bytes, refused by the engine's one rule when the register could
// not take it.
std::string registerText(const json& object, const std::string& where, const std::string& key,
                         bool required, std::size_t maxBytes) {
    const std::string field = fieldName(where, key);
    const auto found = object.find(key);
    if (found == object.end()) {
        if (required) {
            refuse(field, "is missing");
        }
        return {};
    }
    if (!found->is_string()) {
        refuse(field, "must be a text");
    }
    const std::string utf8 = found->get<std::string>();
    if (const auto refusal = cp1250RefusalOf(utf8)) {
        refuse(field, describeRefusal(*refusal));
    }
    std::string bytes = *utf8ToCp1250(utf8);
    if (const std::size_t at = forbiddenByteAt(bytes); at != std::string::npos) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(bytes[at]));
        refuse(field, std::string("holds the byte ") + code + ", which the register cannot take");
    }
    if (required && bytes.empty()) {
        refuse(field, "must not be empty");
    }
    if (bytes.size() > maxBytes) {
        refuse(field, "is longer than " + std::to_string(maxBytes) + " characters");
    }
    return bytes;
}

const json& array(const json& body, const std::string& key, std::size_t min, std::size_t max) {
    const auto found = body.find(key);
    static const json empty = json::array();
    if (found == body.end()) {
        if (min > 0) {
            refuse(key, "is missing");
        }
        return empty;
    }
    if (!found->is_array()) {
        refuse(key, "must be a list");
    }
    if (found->size() < min || found->size() > max) {
        refuse(key,
               "must hold from " + std::to_string(min) + " to " + std::to_string(max) + " entries");
    }
    return *found;
}

std::string at(const std::string& key, std::size_t index) {
    return key + "[" + std::to_string(index) + "]";
}

// The engine's own check of the line as the register command carries it.
void checkLine(const ReceiptStep& step, const std::string& where) {
    try {
        ReceiptCommands::checkSaleLine(step.name, step.price, step.quantity, step.rate, step.unit);
    } catch (const TextFieldError& error) {
        refuse(where + ".name", cp1250ToUtf8(error.message()));
    }
}

} // namespace

std::int64_t ReceiptStep::amount() const {
    switch (kind) {
    case Kind::Sale:
        return ReceiptCommands::lineAmount(price, quantity);
    case Kind::Void:
        return -ReceiptCommands::lineAmount(price, quantity);
    case Kind::Payment:
        break;
    }
    return 0;
}

std::int64_t ReceiptPlan::totalBefore(std::size_t index) const {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < index && i < steps.size(); ++i) {
        total += steps[i].amount();
    }
    return total;
}

std::int64_t ReceiptPlan::total() const {
    return totalBefore(steps.size());
}

bool isSaleId(const std::string& text) {
    if (text.empty() || text.size() > kMaxSaleIdBytes) {
        return false;
    }
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

ReceiptPlan parseReceiptRequest(const std::string& body) {
    if (body.size() > kMaxBodyBytes) {
        refuse("body", "is larger than " + std::to_string(kMaxBodyBytes) + " bytes");
    }
    json request;
    try {
        request = json::parse(body);
    } catch (const json::parse_error& error) {
        refuse("body", std::string("is not JSON: ") + error.what());
    }
    onlyFields(request, "", {"saleId", "cashier", "lines", "voids", "payments"});

    ReceiptPlan plan;
    const auto saleId = request.find("saleId");
    if (saleId == request.end()) {
        refuse("saleId", "is missing");
    }
    if (!saleId->is_string() || !isSaleId(saleId->get<std::string>())) {
        refuse("saleId", "must be a text of 1 to 64 letters, digits, '.', '_' or '-'");
    }
    plan.saleId = saleId->get<std::string>();
    plan.cashier = registerText(request, "", "cashier", false, 32);
    try {
        ReceiptCommands::checkOpeningTexts({}, plan.cashier);
    } catch (const TextFieldError& error) {
        refuse("cashier", cp1250ToUtf8(error.message()));
    }

    std::int64_t total = 0;
    const json& lines = array(request, "lines", 1, kMaxLines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = at("lines", i);
        onlyFields(lines[i], where, {"name", "price", "quantity", "rate", "unit"});
        ReceiptStep step;
        step.name = registerText(lines[i], where, "name", true, 64);
        step.price = static_cast<std::int32_t>(integer(lines[i], where, "price", 0, kMaxPrice, {}));
        step.quantity = static_cast<std::int32_t>(
            integer(lines[i], where, "quantity", 1, kMaxQuantity, std::int64_t{1000}));
        step.rate = static_cast<std::int32_t>(integer(lines[i], where, "rate", 1, kRates, {}));
        step.unit = static_cast<std::int32_t>(integer(lines[i], where, "unit", 0, kUnits - 1, 0));
        checkLine(step, where);
        total += step.amount();
        if (step.amount() > kMaxAmount || total > kMaxAmount) {
            refuse(where + ".price", "makes the receipt's total larger than the register holds");
        }
        plan.steps.push_back(step);
    }

    const json& voids = array(request, "voids", 0, kMaxLines);
    for (std::size_t i = 0; i < voids.size(); ++i) {
        const std::string where = at("voids", i);
        onlyFields(voids[i], where, {"name", "price", "quantity"});
        ReceiptStep step;
        step.kind = ReceiptStep::Kind::Void;
        step.name = registerText(voids[i], where, "name", true, 64);
        step.price = static_cast<std::int32_t>(integer(voids[i], where, "price", 0, kMaxPrice, {}));
        step.quantity = static_cast<std::int32_t>(
            integer(voids[i], where, "quantity", 1, kMaxQuantity, std::int64_t{1000}));
        checkLine(step, where);
        total += step.amount();
        if (total < 0) {
            refuse(where + ".price", "voids more than the receipt's lines come to");
        }
        plan.steps.push_back(step);
    }

    const json& payments = array(request, "payments", 1, 3);
    ReceiptStep payment;
    payment.kind = ReceiptStep::Kind::Payment;
    std::set<std::string> kinds;
    std::int64_t paid = 0;
    for (std::size_t i = 0; i < payments.size(); ++i) {
        const std::string where = at("payments", i);
        onlyFields(payments[i], where, {"kind", "amount"});
        const auto kind = payments[i].find("kind");
        if (kind == payments[i].end()) {
            refuse(where + ".kind", "is missing");
        }
        const std::string name = kind->is_string() ? kind->get<std::string>() : std::string();
        if (name != "cash" && name != "check" && name != "card") {
            refuse(where + ".kind", "must be \"cash\", \"check\" or \"card\"");
        }
        if (!kinds.insert(name).second) {
            refuse(where + ".kind", "is given twice");
        }
        const std::int64_t amount = integer(payments[i], where, "amount", 0, kMaxAmount, {});
        paid += amount;
        if (paid > kMaxAmount) {
            refuse(where + ".amount", "makes the payment larger than the register holds");
        }
        (name == "cash"    ? payment.cash
         : name == "check" ? payment.check
                           : payment.card) = static_cast<std::int32_t>(amount);
    }
    plan.steps.push_back(payment);
    return plan;
}

std::string canonicalText(const ReceiptPlan& plan) {
    json steps = json::array();
    for (const ReceiptStep& step : plan.steps) {
        // The register's bytes as UTF-8: the same text whatever escapes the caller used.
        switch (step.kind) {
        case ReceiptStep::Kind::Sale:
            steps.push_back(
                {"sale", cp1250ToUtf8(step.name), step.price, step.quantity, step.rate, step.unit});
            break;
        case ReceiptStep::Kind::Void:
            steps.push_back({"void", cp1250ToUtf8(step.name), step.price, step.quantity});
            break;
        case ReceiptStep::Kind::Payment:
            steps.push_back({"payment", step.cash, step.check, step.card});
            break;
        }
    }
    return json{{"saleId", plan.saleId}, {"cashier", cp1250ToUtf8(plan.cashier)}, {"steps", steps}}
        .dump();
}

} // namespace dravlin::serve
