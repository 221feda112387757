/*
 * Turns the JSON body of a receipt request into a ReceiptPlan, a list of steps with the sales
 * first, then the voids, then one payment. parseReceiptRequest leads the work: takeLines,
 * takeVoids and takePayment append to the same plan, and the later ones rely on what the earlier
 * ones left there. The first fault found is thrown with the path of its field, so a caller gets a
 * whole plan or none. Texts are held in the register's CP1250 bytes, money in hundredths and
 * quantities in thousandths. canonicalText writes a plan back as one stable text, and
 * receiptRequestSchema describes the limits to callers.
 */
#include "ReceiptPlan.h"

#include "Cp1250Text.h"
#include "ReceiptCommands.h"
#include "TextField.h"

#include <functional>
#include <map>
#include <set>
#include <utility>

namespace dravlin::serve {

namespace {

using nlohmann::json;

// The refusal of a bad sale id and the pattern in the schema spell out 64 by hand; change all
// three together.
constexpr std::size_t kMaxSaleIdBytes = 64;
constexpr std::size_t kMaxCashierBytes = 32;
// One entry for each of cash, check and card, as takePayment takes no kind twice.
constexpr std::size_t kMaxPayments = 3;

// Leaves by exception, so code after a call may rely on the condition that was tested. The text is
// worded to follow the field's name.
[[noreturn]] void refuse(const std::string& field, const std::string& text) {
    throw RequestError{field, text};
}

// Hundredths as the register prints them: 0.01, 999999.99.
std::string money(std::int64_t hundredths) {
    // The sign is taken off first because integer division would lose it: -50 / 100 is 0, yet the
    // result must be "-0.50". A single digit of cents gets a zero before it, so 5 becomes "0.05".
    const bool negative = hundredths < 0;
    const std::int64_t size = negative ? -hundredths : hundredths;
    const std::string whole = std::to_string(size / 100);
    const std::string cents = std::to_string(size % 100);
    return (negative ? "-" : "") + whole + (cents.size() < 2 ? ".0" : ".") + cents;
}

// nlohmann-json keeps the last of two equal keys, so {"price":-1,"price":120} would pass its
// checks as 120 while a log or a proxy may have read -1. The parser's callback follows where
// it stands, so a repeated key is refused with its path.
class RepeatedKeyCheck {
public:
    bool operator()(int /*depth*/, json::parse_event_t event, json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
            frames_.push_back(Frame{false, 0, {}, {}});
            break;
        case json::parse_event_t::array_start:
            frames_.push_back(Frame{true, 0, {}, {}});
            break;
        case json::parse_event_t::key: {
            Frame& frame = frames_.back();
            frame.key = parsed.get<std::string>();
            // insert reports false for a key this object has already had. The set belongs to the
            // frame, so "name" may appear again in the next line's object. The key is stored in
            // the frame first, so that path() ends with it.
            if (!frame.keys.insert(frame.key).second) {
                refuse(path(), "is given twice");
            }
            break;
        }
        case json::parse_event_t::value:
            // A plain value opens no frame, so it is counted here; a nested object or array is
            // counted when it ends.
            elementDone();
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            // The finished container must go first: elementDone then advances the index of the
            // array around it, not of the one just closed.
            frames_.pop_back();
            elementDone();
            break;
        }
        // True keeps the parsed element; false would make the parser drop it from the result.
        return true;
    }

private:
    // One level of nesting. An array uses index, an object uses key and keys.
    struct Frame {
        bool array;
        std::size_t index; // of the element being read, in an array
        std::string key;   // being read, in an object
        std::set<std::string> keys;
    };

    void elementDone() {
        // Does nothing inside an object, whose place is told by its key, nor after the outermost
        // value, when no frame is left.
        if (!frames_.empty() && frames_.back().array) {
            ++frames_.back().index;
        }
    }

    // "lines[2].price": where the parser stands, as the refusals name fields.
    std::string path() const {
        // Joins the frames from the outermost in. With key "lines", index 2 and key "price" it
        // gives "lines", then "lines[2]", then "lines[2].price"; the dot is left out just at the
        // start.
        std::string text;
        for (const Frame& frame : frames_) {
            if (frame.array) {
                text += "[" + std::to_string(frame.index) + "]";
            } else {
                text += (text.empty() ? "" : ".") + frame.key;
            }
        }
        return text;
    }

    // The innermost open container is at the back; empty before and after the document.
    std::vector<Frame> frames_;
};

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

// An empty otherwise makes the field required; a value there is returned as it is when the field
// is absent, without a range check. A field given as null is present, so it is refused as not a
// whole number.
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
    // Judged by how the number is written: 1000 passes, while 1000.0 and 1e3 are floating point to
    // the parser and are refused.
    if (!found->is_number_integer()) {
        refuse(field, "must be a whole number");
    }
    // Past int64 the parser gives an unsigned number; it is out of range either way.
    if (found->is_number_unsigned() &&
        found->get<std::uint64_t>() > static_cast<std::uint64_t>(max)) {
        refuse(field, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    }
    // Values above max have been turned away while still unsigned, so this conversion cannot wrap
    // a huge number into a negative one.
    const std::int64_t value = found->get<std::int64_t>();
    if (value < min || value > max) {
        refuse(field, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return value;
}

// The text in the register's bytes, refused by the engine's one rule when the register could
// not take it.
std::string registerText(const json& object, const std::string& where, const std::string& key,
                         bool required, std::size_t maxBytes, const std::string& limit) {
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
    // Must come before the conversion below, whose result is dereferenced without a test of its
    // own.
    if (const auto refusal = cp1250RefusalOf(utf8)) {
        refuse(field, describeRefusal(*refusal));
    }
    std::string bytes = *utf8ToCp1250(utf8);
    if (const std::size_t at = forbiddenByteAt(bytes); at != std::string::npos) {
        char code[8];
        // The cast to unsigned char keeps bytes from 0x80 up at two hex digits; a negative char
        // would be widened and print as eight.
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(bytes[at]));
        refuse(field, std::string("holds the byte ") + code + ", which the register cannot take");
    }
    // An optional text may be given empty, which comes out the same as leaving it out.
    if (required && bytes.empty()) {
        refuse(field, "must not be empty");
    }
    // Measured after conversion, where a character is one byte. A letter such as "č" counts as 1
    // here, though it takes 2 bytes in UTF-8.
    if (bytes.size() > maxBytes) {
        refuse(field, "is " + std::to_string(bytes.size()) + " characters long; " + limit);
    }
    return bytes;
}

// Returns a reference into body, not a copy, so body must outlive its use. why is added just to
// the refusal over the number of entries.
const json& array(const json& body, const std::string& key, std::size_t min, std::size_t max,
                  const std::string& why) {
    const auto found = body.find(key);
    // Static so that the reference returned for an absent optional list stays valid after the
    // call.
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
        refuse(key, "holds " + std::to_string(found->size()) + " entries; it must hold from " +
                        std::to_string(min) + " to " + std::to_string(max) + why);
    }
    return *found;
}

std::string at(const std::string& key, std::size_t index) {
    return key + "[" + std::to_string(index) + "]";
}

// The engine's own check of the line as the register command carries it.
void checkLine(const ReceiptStep& step, const std::string& where) {
    // The message comes in CP1250 and is converted for the JSON answer. Whatever the engine
    // objects to is reported against the name; price, quantity, rate and unit have had their own
    // range checks where the request gives them.
    try {
        ReceiptCommands::checkSaleLine(step.name, step.price, step.quantity, step.rate, step.unit);
    } catch (const TextFieldError& error) {
        refuse(where + ".name", cp1250ToUtf8(error.message()));
    }
}

} // namespace

// Signed, so that adding up steps gives the receipt's running total. A payment counts as 0, which
// leaves the total the same before and after takePayment adds its step.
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

// Sums the steps in front of index, without the one at index. For sales of 1250 and 300 and a void
// of 300, totalBefore(2) is 1550 and totalBefore(3) is 1250. An index past the end gives the full
// total.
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
        // Plain ASCII ranges, so the verdict does not depend on the locale and matches the
        // schema's pattern; isalnum could accept other letters.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

namespace {

const std::string kNameLimit =
    "the register takes article names of 1 to " + std::to_string(kMaxNameBytes) + " characters";

// The sale lines, each within the register's line limits, and the receipt's total within its.
void takeLines(const json& request, ReceiptPlan& plan) {
    const json& lines =
        array(request, "lines", 1, kMaxReceiptEntries,
              ": the register holds " + std::to_string(kMaxReceiptEntries) + " lines a receipt");
    std::int64_t total = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = at("lines", i);
        onlyFields(lines[i], where, {"name", "price", "quantity", "rate", "unit"});
        // The kind is not set here, so a sale line relies on Sale being the default of
        // ReceiptStep. takeVoids and takePayment set theirs.
        ReceiptStep step;
        step.name = registerText(lines[i], where, "name", true, kMaxNameBytes, kNameLimit);
        step.price =
            static_cast<std::int32_t>(integer(lines[i], where, "price", kMinPrice, kMaxPrice, {}));
        step.quantity = static_cast<std::int32_t>(
            integer(lines[i], where, "quantity", 1, kMaxQuantity, std::int64_t{1000}));
        step.rate = static_cast<std::int32_t>(integer(lines[i], where, "rate", 1, kRates, {}));
        step.unit = static_cast<std::int32_t>(integer(lines[i], where, "unit", 0, kUnits - 1, 0));
        checkLine(step, where);
        // The register rounds the line first and checks what it prints: a price of 0.01 for
        // 0.4 of a unit comes to 0.00 and is refused.
        const std::int64_t amount = step.amount();
        if (amount < kMinLineAmount || amount > kMaxLineAmount) {
            refuse(where + ".price", "times the quantity comes to " + money(amount) +
                                         "; the register takes a line of " + money(kMinLineAmount) +
                                         " to " + money(kMaxLineAmount));
        }
        // Checked after each line, so the refusal names the line that goes over the limit. The sum
        // is kept in 64 bits, and the voids are not yet taken off: lines above the limit are
        // refused even if a void would bring them back under it.
        total += amount;
        if (total > kMaxReceiptTotal) {
            refuse(where + ".price", "brings the receipt's total to " + money(total) +
                                         "; the register holds at most " + money(kMaxReceiptTotal));
        }
        plan.steps.push_back(step);
    }
}

// The voids, each of a sale line still on the receipt, made after every sale line as the
// register will see them; the total after them is left above 0.00.
void takeVoids(const json& request, ReceiptPlan& plan) {
    // Steps present at this moment are all sales. The count is taken before any void is appended,
    // and the loop below relies on it.
    const std::size_t sales = plan.steps.size();
    // One less than the receipt holds, because at least one sale line is there already.
    const json& voids = array(request, "voids", 0, kMaxReceiptEntries - 1, "");
    if (sales + voids.size() > kMaxReceiptEntries) {
        refuse("voids", "with the " + std::to_string(sales) + " lines makes " +
                            std::to_string(sales + voids.size()) + "; the register holds " +
                            std::to_string(kMaxReceiptEntries) +
                            " lines and voids together a receipt");
    }
    // The register finds a line to void by its name and price, and voids no more of it than
    // its sales of that name and price less the voids before.
    std::map<std::pair<std::string, std::int32_t>, std::int64_t> left;
    // Kept apart from the map so that a wrong name and a wrong price get different refusals.
    std::set<std::string> names;
    for (std::size_t i = 0; i < sales; ++i) {
        // Equal lines are pooled. Two lines of one name at price 120, each of quantity 1000, leave
        // 2000 to void; a void of 1500 leaves 500, and a further one of 1000 is refused. Names are
        // compared as CP1250 bytes, so case counts.
        left[{plan.steps[i].name, plan.steps[i].price}] += plan.steps[i].quantity;
        names.insert(plan.steps[i].name);
    }
    std::int64_t total = plan.total();
    for (std::size_t i = 0; i < voids.size(); ++i) {
        const std::string where = at("voids", i);
        onlyFields(voids[i], where, {"name", "price", "quantity"});
        ReceiptStep step;
        step.kind = ReceiptStep::Kind::Void;
        step.name = registerText(voids[i], where, "name", true, kMaxNameBytes, kNameLimit);
        step.price =
            static_cast<std::int32_t>(integer(voids[i], where, "price", kMinPrice, kMaxPrice, {}));
        step.quantity = static_cast<std::int32_t>(
            integer(voids[i], where, "quantity", 1, kMaxQuantity, std::int64_t{1000}));
        // A void's request has no rate or unit, so the check sees the values ReceiptStep starts
        // with.
        checkLine(step, where);
        if (names.count(step.name) == 0) {
            refuse(where + ".name", "is not the name of a line of this receipt");
        }
        const auto sold = left.find({step.name, step.price});
        if (sold == left.end()) {
            refuse(where + ".price",
                   "is not the price of a line of that name; the register voids a line by its "
                   "name and price");
        }
        if (step.quantity > sold->second) {
            refuse(where + ".quantity", "is more than the " + std::to_string(sold->second) +
                                            " thousandths left of that line to void");
        }
        sold->second -= step.quantity;
        // Happens with small prices: price 1 and quantity 400 come to 0.4 of a hundredth, which
        // rounds to 0.
        if (step.amount() == 0) {
            refuse(where + ".price",
                   "times the quantity comes to 0.00, a void the register's subtotal cannot show");
        }
        // The amount of a void is negative, so this lowers the total. Rounding can bring it to
        // zero before the whole quantity is voided: a single line of price 1 and quantity 1000 is
        // worth 1, and voiding 500 of it is 0.5, rounded to 1, which is refused.
        total += step.amount();
        if (total <= 0) {
            refuse(where, "leaves the receipt at " + money(total) +
                              "; the register closes no receipt without something to pay");
        }
        plan.steps.push_back(step);
    }
}

// The payment that closes the receipt: enough in all, change only in cash.
void takePayment(const json& request, ReceiptPlan& plan) {
    // What is left to pay after the voids, so takeVoids must have run.
    const std::int64_t total = plan.total();
    const json& payments = array(request, "payments", 1, kMaxPayments, "");
    ReceiptStep payment;
    payment.kind = ReceiptStep::Kind::Payment;
    std::set<std::string> kinds;
    std::int64_t paid = 0;
    std::int64_t cashless = 0;
    for (std::size_t i = 0; i < payments.size(); ++i) {
        const std::string where = at("payments", i);
        onlyFields(payments[i], where, {"kind", "amount"});
        const auto kind = payments[i].find("kind");
        if (kind == payments[i].end()) {
            refuse(where + ".kind", "is missing");
        }
        // A kind that is not a string becomes an empty name and falls into the same refusal as an
        // unknown word, instead of throwing from get.
        const std::string name = kind->is_string() ? kind->get<std::string>() : std::string();
        if (name != "cash" && name != "check" && name != "card") {
            refuse(where + ".kind", "must be \"cash\", \"check\" or \"card\"");
        }
        // A second entry of a kind would overwrite the first one's amount in the step while paid
        // had counted both.
        if (!kinds.insert(name).second) {
            refuse(where + ".kind", "is given twice");
        }
        // Zero is accepted for a single entry; what counts is that the sum covers the total.
        const std::int64_t amount = integer(payments[i], where, "amount", 0, kMaxPaymentAmount, {});
        paid += amount;
        if (paid > kMaxPaymentAmount) {
            refuse(where + ".amount", "makes the payment larger than the register holds");
        }
        if (name != "cash") {
            cashless += amount;
            // With a total of 1250, card 1000 and cash 500 pass and leave 250 as change, while
            // card 1300 is refused whatever the cash.
            if (cashless > total) {
                refuse(where + ".amount", "brings check and card to " + money(cashless) +
                                              ", above the total " + money(total) +
                                              "; the register gives change in cash only");
            }
        }
        (name == "cash"    ? payment.cash
         : name == "check" ? payment.check
                           : payment.card) = static_cast<std::int32_t>(amount);
    }
    if (paid < total) {
        // Blames the last entry, since the shortage shows once all are added. The subtraction
        // cannot wrap because the list was required to hold at least one.
        refuse(at("payments", payments.size() - 1) + ".amount",
               "leaves the payments at " + money(paid) + ", short of the total " + money(total));
    }
    // One step carries all kinds of payment together, and it is the last of the plan.
    plan.steps.push_back(payment);
}

} // namespace

ReceiptPlan parseReceiptRequest(const std::string& body) {
    // Comes before parsing, so an oversized body costs no parse.
    if (body.size() > kMaxBodyBytes) {
        refuse("body", "is larger than " + std::to_string(kMaxBodyBytes) + " bytes");
    }
    json request;
    try {
        RepeatedKeyCheck repeated;
        // std::ref makes the parser call this object itself and not a copy. A repeated key leaves
        // parse as a RequestError, with its path, and is not reworded by the handler below, which
        // is for malformed JSON.
        request = json::parse(body, std::ref(repeated));
    } catch (const json::parse_error& error) {
        refuse("body", std::string("is not JSON: ") + error.what());
    }
    // Also refuses a body that is valid JSON but no object, such as a list, before fields are
    // looked up in it.
    onlyFields(request, "", {"saleId", "cashier", "lines", "voids", "payments"});

    ReceiptPlan plan;
    const auto saleId = request.find("saleId");
    if (saleId == request.end()) {
        refuse("saleId", "is missing");
    }
    // The type is tested first because get would throw the library's own exception on a number or
    // null.
    if (!saleId->is_string() || !isSaleId(saleId->get<std::string>())) {
        refuse("saleId", "must be a text of 1 to 64 letters, digits, '.', '_' or '-'");
    }
    plan.saleId = saleId->get<std::string>();
    plan.cashier = registerText(request, "", "cashier", false, kMaxCashierBytes,
                                "the register takes a cashier of at most " +
                                    std::to_string(kMaxCashierBytes) + " characters");
    try {
        // Run even when no cashier was given, with an empty text then.
        ReceiptCommands::checkOpeningTexts({}, plan.cashier);
    } catch (const TextFieldError& error) {
        refuse("cashier", cp1250ToUtf8(error.message()));
    }
    takeLines(request, plan);
    takeVoids(request, plan);
    takePayment(request, plan);
    return plan;
}

// Written from the plan and not from the body, so spacing, key order and omitted defaults make no
// difference: leaving quantity out gives the same text as 1000. The order of lines and voids does
// count; that of payments does not. The journal keeps the canonical request with the sale, so a
// change of this form makes a repeated request differ from the text kept earlier.
std::string canonicalText(const ReceiptPlan& plan) {
    json steps = json::array();
    for (const ReceiptStep& step : plan.steps) {
        // The register's bytes as UTF-8: the same text whatever escapes the caller used.
        switch (step.kind) {
        case ReceiptStep::Kind::Sale:
            // The braces make a list, not an object, so the place of each value carries its
            // meaning and has to stay fixed.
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
    // nlohmann-json's default object sorts its keys, so dump writes them in the same order for
    // equal plans.
    return json{{"saleId", plan.saleId}, {"cashier", cp1250ToUtf8(plan.cashier)}, {"steps", steps}}
        .dump();
}

// Takes its numeric limits from the constants the parser checks against, so those cannot drift
// apart. Rules across several fields, such as totals and what is left to void, are given as
// descriptions. Field names, required lists and payment kinds are written out again here and must
// follow any change in the parser.
json receiptRequestSchema() {
    const json name = {{"type", "string"}, {"minLength", 1}, {"maxLength", kMaxNameBytes}};
    const json price = {{"type", "integer"}, {"minimum", kMinPrice}, {"maximum", kMaxPrice}};
    // Thousandths of a unit, so the default of 1000 is one whole unit; price 1250 with quantity
    // 1500 comes to 1875, or 18.75.
    const json quantity = {
        {"type", "integer"}, {"minimum", 1}, {"maximum", kMaxQuantity}, {"default", 1000}};
    const json line = {
        {"type", "object"},
        {"additionalProperties", false},
        {"required", {"name", "price", "rate"}},
        {"description", "Its amount, price x quantity / 1000 rounded half away from zero, must "
                        "come to " +
                            money(kMinLineAmount) + " to " + money(kMaxLineAmount) + "."},
        {"properties",
         {{"name", name},
          {"price", price},
          {"quantity", quantity},
          {"rate", {{"type", "integer"}, {"minimum", 1}, {"maximum", kRates}}},
          {"unit",
           {{"type", "integer"}, {"minimum", 0}, {"maximum", kUnits - 1}, {"default", 0}}}}}};
    // Has no rate or unit, as takeVoids refuses both as unknown fields.
    const json voided = {
        {"type", "object"},
        {"additionalProperties", false},
        {"required", {"name", "price"}},
        {"description", "Voids part of a line of this receipt with the same name and price, no "
                        "more than is left of it; its amount must not round to 0.00."},
        {"properties", {{"name", name}, {"price", price}, {"quantity", quantity}}}};
    const json payment = {
        {"type", "object"},
        {"additionalProperties", false},
        {"required", {"kind", "amount"}},
        {"properties",
         {{"kind", {{"type", "string"}, {"enum", {"cash", "check", "card"}}}},
          {"amount", {{"type", "integer"}, {"minimum", 0}, {"maximum", kMaxPaymentAmount}}}}}};
    // "cashier" and "voids" are left out of the required list because the parser accepts a request
    // without them.
    return {
        {"type", "object"},
        {"additionalProperties", false},
        {"required", {"saleId", "lines", "payments"}},
        {"description",
         "Checked whole before anything is sent; what the register would refuse is answered 400 "
         "naming the field. A key given twice in an object is refused. The receipt holds " +
             std::to_string(kMaxReceiptEntries) +
             " lines and voids together; its total after the voids must be from 0.01 to " +
             money(kMaxReceiptTotal) +
             ". The payments must cover the total, with check and card together at most the "
             "total (change is given in cash)."},
        {"properties",
         {{"saleId", {{"type", "string"}, {"pattern", "^[A-Za-z0-9._-]{1,64}$"}}},
          {"cashier", {{"type", "string"}, {"maxLength", kMaxCashierBytes}}},
          {"lines",
           {{"type", "array"}, {"minItems", 1}, {"maxItems", kMaxReceiptEntries}, {"items", line}}},
          {"voids", {{"type", "array"}, {"maxItems", kMaxReceiptEntries - 1}, {"items", voided}}},
          {"payments",
           {{"type", "array"}, {"minItems", 1}, {"maxItems", kMaxPayments}, {"items", payment}}}}}};
}

} // namespace dravlin::serve
