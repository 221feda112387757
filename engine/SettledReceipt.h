#pragma once

#include "EcrSession.h"
#include "Errors.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dravlin {

// What became of a sale line, a void line or a payment.
struct Settlement {
    enum class Outcome {
        Done,    // accepted, or the register showed that it was made
        Refused, // the register refused it with `status`
        NotDone, // the reply was spoilt (`cause`) and the register showed that it was not made
        Unknown, // the reply was spoilt (`cause`) and the register could not tell
    };
    Outcome outcome = Outcome::Done;
    int status = 0;
    CommError cause{0};
    // The register was asked because the reply was spoilt.
    bool asked = false;
};

// The receipt commands whose effect a point of sale must never guess: when the reply is spoilt
// (wrong checksum, cut short, broken echo, no reply, bytes without end), the register is asked
// what happened instead. A sale or void either moved the subtotal ("*u") by its line amount or
// left it; a payment either closed the receipt (the subtotal is refused 58) or left it open.
// Asking needs the state before the command: the session tracks it from the replies it already
// gets, so it costs a subtotal read only when that track was lost.
class SettledReceipt {
public:
    // Subtotal reads for one question while the line keeps spoiling them.
    static constexpr int kAsks = 3;

    explicit SettledReceipt(EcrSession& session) : session_(session) {}

    // Opens a receipt first when none is open (or the register, asked, has none); an opening that
    // fails (thrown) sends no line.
    // @throws TextFieldError before anything is sent; CommError when the opening failed
    Settlement sell(const std::string& name, std::int32_t price, std::int32_t quantity,
                    std::int32_t taxRate, std::int32_t unit);
    // @throws TextFieldError before anything is sent
    Settlement voidLine(const std::string& name, std::int32_t price, std::int32_t quantity);
    Settlement pay(std::int32_t cash, std::int32_t check, std::int32_t card);

private:
    // The register's receipt as a subtotal read shows it: open at a total, or none open.
    struct ReceiptView {
        bool open = false;
        std::int64_t total = 0;
        bool operator==(const ReceiptView&) const = default;
    };

    std::optional<ReceiptView> knownView() const;
    // Up to kAsks subtotal reads; empty when none was understood.
    std::optional<ReceiptView> ask();
    std::optional<ReceiptView> viewBefore();
    static std::optional<ReceiptView> afterLine(const std::optional<ReceiptView>& before,
                                                std::int64_t amount);

    template <typename Command>
    Settlement settle(Command&& command, const std::optional<ReceiptView>& before,
                      const std::optional<ReceiptView>& ifDone);

    EcrSession& session_;
};

} // namespace dravlin
