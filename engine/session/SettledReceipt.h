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
        NotDone, // the reply was spoilt (`cause`) and the register showed that it was not made,
                 // or the request never left (`cause` is the failure before its first byte)
        Unknown, // the reply was spoilt (`cause`) and the register could not tell
    };
    Outcome outcome = Outcome::Done;
    int status = 0;
    CommError cause{0};
    // The register was asked because the reply was spoilt.
    bool asked = false;
};

// The receipt commands whose effect a point of sale must never guess. Whatever goes wrong once
// the request's first byte may have left (a spoilt, short, stray or missing reply, a wrong echo,
// a frame too short to read, the device gone) the register is asked what happened: a sale or void
// either moved the subtotal ("*u") by its line amount or left it; a payment either closed the
// receipt and moved the turnover by its total, or left both. "Not made" needs two reads that agree
// on it; so does "made". Asking needs the state before the command: the session tracks it from
// the replies of its own commands, so it costs a subtotal read only when that track was lost (a
// raw command, a new session, a refusal 58, an outcome left unknown), and a payment costs one
// totalizer read when the turnover is not known yet.
class SettledReceipt {
public:
    // Reads for one question while the line keeps spoiling them.
    static constexpr int kAsks = 5;

    explicit SettledReceipt(EcrSession& session) : session_(session) {}

    // Opens a receipt first when none is open (or the register, asked, has none); an opening that
    // fails (thrown) sends no line.
    // @throws TextFieldError before anything is sent; CommError or ECRStringError when the
    //         opening failed
    Settlement sell(const std::string& name, std::int32_t price, std::int32_t quantity,
                    std::int32_t taxRate, std::int32_t unit);
    // @throws TextFieldError before anything is sent
    Settlement voidLine(const std::string& name, std::int32_t price, std::int32_t quantity);
    Settlement pay(std::int32_t cash, std::int32_t check, std::int32_t card);

    // The register's receipt: the session's track while it holds and says none is open, else one
    // subtotal read (repeated only while the line spoils it). Empty when none was understood.
    std::optional<ReceiptCommands::ReceiptState> receiptNow();
    // The receipt and the turnover, believed only when two understood reads agree; empty when
    // kAsks reads did not get there, and the session's track of them is then dropped.
    std::optional<ReceiptCommands::ReceiptState> agreedReceipt();
    std::optional<std::int64_t> agreedTurnover();

private:
    using ReceiptView = ReceiptCommands::ReceiptState;

    // One understood subtotal read, or a refusal 58; empty when kAsks reads gave neither.
    std::optional<ReceiptView> readOnce();
    std::optional<ReceiptView> viewBefore();
    std::optional<std::int64_t> turnoverOnce();
    static std::optional<ReceiptView> afterLine(const std::optional<ReceiptView>& before,
                                                std::int64_t amount);

    template <typename Command>
    Settlement settle(Command&& command, const std::optional<ReceiptView>& before,
                      const std::optional<ReceiptView>& ifDone);
    Settlement ended(Settlement result);

    EcrSession& session_;
};

} // namespace dravlin
