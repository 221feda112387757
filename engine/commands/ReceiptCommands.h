#pragma once

#include "EcrProtocol.h"
#include "StatusCodes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dravlin {

// A sales receipt on the register. Amounts are hundredths, quantities thousandths; the tax rate is
// the register's rate number and the unit an index into the unit list. A text the frame cannot
// carry (TextField.h) raises TextFieldError before anything is sent.
class ReceiptCommands : public EcrProtocol {
public:
    ~ReceiptCommands() override = default;

    // Only stored: used by openReceipt for an empty register number or cashier. Texts a receipt
    // could not be opened with are refused here already, and nothing is stored.
    void setReceiptDefaults(const std::string& registerNumber, const std::string& cashier);

    // Raises TextFieldError when "*t" could not carry these texts.
    static void checkOpeningTexts(const std::string& registerNumber, const std::string& cashier);

    // Raises TextFieldError when "*l" could not carry this line.
    static void checkSaleLine(const std::string& name, std::int32_t price, std::int32_t quantity,
                              std::int32_t taxRate, std::int32_t unit);

    // The register's line amount in hundredths: price x quantity / 1000, halves away from zero.
    static std::int64_t lineAmount(std::int32_t price, std::int32_t quantity);

    // "*t". False, with nothing sent, while a receipt is open. The receipt counts as open once the
    // request is answered, whatever status the register gives.
    bool openReceipt(const std::string& registerNumber, const std::string& cashier);

    // "*l"; opens a receipt with the defaults first when none is open.
    void sellLine(const std::string& name, std::int32_t price, std::int32_t quantity,
                  std::int32_t taxRate, std::int32_t unit);

    // "*s"; never opens a receipt.
    void voidLine(const std::string& name, std::int32_t price, std::int32_t quantity);

    // "*u": the reply read as a number (after a refusal, the status code). An accepted reply tells
    // that a receipt is open at this total, a refusal 58 that none is.
    // @throws CommError kErrorSync when the reply was not understood
    std::int32_t subtotal();

    // "*e". True, and the receipt closed, only when the reply was understood and its status is 0.
    bool payReceipt(std::int32_t cash, std::int32_t check, std::int32_t card);

    // "*x". An accepted cancel closes the receipt on the register, so the next sale opens a new
    // one; a refused cancel, or one whose reply was not understood, leaves it open.
    void cancelReceipt();

    bool receiptOpen() const { return receiptOpen_; }

    // The register's receipt as this session's own understood exchanges show it: open at a total,
    // or none open.
    struct ReceiptState {
        bool open = false;
        std::int64_t total = 0;
        bool operator==(const ReceiptState&) const = default;
    };
    // Empty until the register was read or a receipt opened here, and again once something may
    // have changed the receipt out of the session's sight: a reply on the way that was not
    // understood (or never came), a raw command, a refusal 58 of a command that needed the
    // receipt this session believed open, or forgetReceipt.
    std::optional<ReceiptState> trackedReceipt() const { return track_; }
    void forgetReceipt() { track_.reset(); }

    // The open receipt's total as the track has it; empty when the track is lost or says closed.
    std::optional<std::int64_t> knownTotal() const {
        return track_ && track_->open ? std::optional<std::int64_t>{track_->total} : std::nullopt;
    }

    // The register's turnover, fiscal and non-fiscal grand totals together, as a totalizer read
    // and the payments since tell it. Only a payment moves it, by its receipt's total, and a
    // power loss leaves it: it shows whether a payment was made where the receipt alone cannot
    // (a receipt cancelled behind the session is closed too). Empty when unknown.
    std::optional<std::int64_t> knownTurnover() const { return turnover_; }
    void setKnownTurnover(std::optional<std::int64_t> turnover) { turnover_ = turnover; }

protected:
    // A command this family did not send (a raw one) may have changed anything.
    void forgetAllTracked() {
        track_.reset();
        turnover_.reset();
    }

private:
    // A line command: an accepted line moves the known total by amount, a refused one leaves it,
    // one not understood (or not answered) makes it unknown.
    void executeLine(const std::string& code, const ParamList& params, std::int64_t amount);
    // Sets the track from what the register said; receiptOpen follows a known state.
    void setTrack(std::optional<ReceiptState> state);

    std::string defaultRegisterNumber_;
    std::string defaultCashier_;
    bool receiptOpen_ = false;
    std::optional<ReceiptState> track_;
    std::optional<std::int64_t> turnover_;
};

} // namespace dravlin
