#pragma once

#include "ArticleCommands.h"
#include "DeviceCommands.h"
#include "Hooks.h"
#include "ReceiptCommands.h"
#include "Records.h"
#include "SerialLink.h"
#include "SessionClock.h"
#include "StatusReporter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace dravlin {

// One connected register: the primitives implemented once for the three command families, and the
// general configuration, report and display commands.
class EcrSession : public ReceiptCommands, public ArticleCommands, public DeviceCommands {
public:
    // The link must be open already; nothing is sent. Resets the process's last status (its own
    // starts at 0).
    explicit EcrSession(SerialLink* link, SessionClock& clock = realClock());
    ~EcrSession() override = default;

    EcrSession(const EcrSession&) = delete;
    EcrSession& operator=(const EcrSession&) = delete;

    void setMonitorHook(MonitorHook hook) { monitorHook_ = std::move(hook); }
    void setProgressHook(ProgressHook hook) { progressHook_ = std::move(hook); }
    void setStatusHook(StatusHook hook) { statusReporter_.setStatusHook(std::move(hook)); }
    StatusReporter& statusReporter() { return statusReporter_; }

    std::string checksum(const std::string& text) override;
    std::string wrapFrame(const std::string& payload) override;
    std::string unwrapFrame(const std::string& received) override;
    std::int16_t logOn() override;
    void sendAck() override;
    void sendNak() override;
    void notifyProgress(int value) override;
    std::string sendRaw(const std::string& payload) override;
    std::string sendTimed(const std::string& payload, int timeoutMs) override;
    std::string execute(const std::string& code, const ParamList& params) override;
    std::string sendPlain(const std::string& payload) override;
    bool lastReplyUnderstood() const override { return replyUnderstood_; }
    std::int32_t lastStatus() const override { return statusReporter_.last(); }
    // False when the last execute failed before a byte of its request was written (the drain
    // before it failed, or the device was already gone): the register cannot have done it.
    bool requestMayHaveLeft() const { return requestMayHaveLeft_; }
    std::string executeRead(const std::string& code, const ParamList& params) override;

    // ---- General commands: clock, tax rates, header, advertising, fiscalization, reports,
    // totalizers, display and info print. One exchange each (showOnDisplay may take two); the
    // writes discard the reply, whose verdict reaches the status hook. A refusal is parsed as data
    // like any other reply; a reply that was not understood makes a read raise CommError
    // kErrorSync. Dates travel as year (from 2000), month, day, hour, minute. A text the frame
    // cannot carry (TextField.h) raises TextFieldError before anything is sent.

    ClockRecord readClock();
    void writeClock(const ClockRecord& clock);
    // 1 moves the clock one hour forward, 0 one hour back.
    void shiftClockHour(int direction);

    // Nine rates in hundredths of a percent, in the register's rate order.
    void readTaxRates(std::array<std::int32_t, 9>& rates);
    // now: the register's current time, as readClock gives it.
    void writeTaxRates(const std::array<std::int32_t, 9>& rates, const ClockRecord& now);

    void readHeader(std::array<std::string, 5>& lines, std::array<bool, 5>& doubleSize);
    void writeHeader(const std::array<std::string, 5>& lines,
                     const std::array<bool, 5>& doubleSize);
    void readAdvertLines(std::array<std::string, 7>& lines, std::array<bool, 7>& doubleSize);
    void writeAdvertLines(const std::array<std::string, 7>& lines,
                          const std::array<bool, 7>& doubleSize);

    void writeFiscalMemoryId(const std::string& id);
    void fiscalize(const ClockRecord& now, const std::string& taxNumber);

    // now: the register's current time, read just before.
    void printDailyReport(const ClockRecord& now);
    // Only the dates of the two records are sent.
    void printPeriodicReport(const ClockRecord& firstDay, const ClockRecord& lastDay, bool fiscal);
    void printInterimReport();

    // The thirteen totals as received: nine per tax rate, fiscal total and of today, non-fiscal
    // total and of today. An accepted read sets the known turnover (ReceiptCommands).
    void readTotalizers(std::array<std::string, 13>& totals);
    static constexpr std::size_t kFiscalTotal = 9;
    static constexpr std::size_t kNonFiscalTotal = 11;
    // A total as the register writes it, "1234.56", in hundredths; empty for any other text.
    static std::optional<std::int64_t> moneyAmount(const std::string& text);

    // Two empty texts clear the display; otherwise both lines are written, an empty one as empty.
    void showOnDisplay(const std::string& line0, const std::string& line1);
    void printInfoLine(const std::string& text, int number);
    void endInfoPrint();

    // ---- End of the general commands.

    static constexpr int kReplyByteMs = 3000;
    static constexpr int kLogOnMs = 1000;
    static constexpr int kRawReplyMs = 1000;
    static constexpr int kPollReadMs = 1000;
    static constexpr int kPollPauseMs = 500;
    static constexpr int kDrainMs = 1;
    static constexpr int kDrainLimitBytes = 64 * 1024;
    // A register printing answers ENQ with busy bytes; one that says nothing at all for this long
    // is gone (unplugged, switched off), so the wait ends with CommError 10.
    static constexpr int kSilenceLimitMs = 30 * 1000;
    // The longest reports print for a few minutes; a register busy for longer than this is stuck.
    static constexpr int kBusyLimitMs = 20 * 60 * 1000;
    // A register that has finished says "ready" and sends its reply. One that answers ENQ "ready"
    // this many times in a row and sends nothing never got the request (a byte of it was lost), so
    // the wait ends with CommError 10, after about 21 s. The request is not sent again: a second
    // payment could print a second fiscal receipt.
    static constexpr int kLostRequestAnswers = 3;

protected:
    void drainInput();
    void logSent(const std::string& text);
    // Applies the echo rules; an error reply records its status and returns the status digits.
    std::string decodeReply(const std::string& request, const std::string& reply);

private:
    // How a wait for one reply stands: its bounds and the "ready" answers without a reply.
    struct ReplyWait {
        std::int64_t startedMs;
        std::int64_t lastHeardMs;
        int readyAnswers = 0;
    };

    std::string readReply();
    std::string readToFrameEnd(int timeoutMs);
    char pollForStateByte(ReplyWait& wait);
    void checkWaitBounds(const ReplyWait& wait);
    std::string decodeOrEmpty(const std::string& request, const std::string& payload);

    SerialLink* link_;
    SessionClock& clock_;
    MonitorHook monitorHook_;
    ProgressHook progressHook_;
    StatusReporter statusReporter_;
    bool replyUnderstood_ = true;
    bool requestMayHaveLeft_ = false;
};

} // namespace dravlin
