#pragma once

#include "Frame.h"
#include "RegisterClock.h"
#include "RegisterModel.h"
#include "Replies.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

namespace simtest {

using dravlin::CommandParam;
using dravlin::ParamKind;
using dravlin::ParamList;

inline CommandParam U(std::string value) {
    return {std::move(value), ParamKind::UnitTerminated};
}
inline CommandParam L(std::string value) {
    return {std::move(value), ParamKind::LineTerminated};
}
inline CommandParam T(std::string value) {
    return {std::move(value), ParamKind::TabTerminated};
}

// The payload as any sender may put it on the line. Not the engine's buildRequest, which refuses
// texts the frame cannot carry: the register's own rules are tried with such texts too.
inline std::string request(const std::string& code, const ParamList& params = {}) {
    std::string payload = code;
    for (const auto& param : params) {
        payload += param.value;
        switch (param.kind) {
        case ParamKind::UnitTerminated:
            payload += dravlin::ctl::US;
            break;
        case ParamKind::LineTerminated:
            payload += dravlin::ctl::LF;
            break;
        case ParamKind::TabTerminated:
            payload += dravlin::ctl::TAB;
            break;
        }
    }
    return payload;
}

// The status of a reply: the code of a refusal, 0 for an accepted reply.
inline int statusOf(const std::string& reply) {
    if (reply.size() < 3 || reply[0] != '#' || reply[1] != 'Z') {
        return 0;
    }
    std::string rest = reply.substr(3);
    dravlin::popField(rest, dravlin::ctl::LF);
    return dravlin::readNumber(dravlin::popField(rest, dravlin::ctl::US));
}

// The data of an accepted reply (after prefix and echo letter).
inline std::string dataOf(const std::string& reply) {
    return reply.size() > 2 ? reply.substr(2) : std::string();
}

constexpr std::int64_t kHostStart = 1710498600; // 2024-03-15 10:30:00 on the civil calendar

// A register whose host clock stands still until a test moves it.
class Register {
public:
    Register() = default;
    Register(const Register&) = delete;
    Register& operator=(const Register&) = delete;

    static dravlin::sim::RegisterSettings settingsFor(std::int64_t* host) {
        dravlin::sim::RegisterSettings settings;
        settings.hostTime = [host] { return *host; };
        return settings;
    }

    std::string send(const std::string& code, const ParamList& params = {}) {
        return model.handle(request(code, params));
    }
    int statusOfSend(const std::string& code, const ParamList& params = {}) {
        return statusOf(send(code, params));
    }

    // Today's date-time fields of the register clock, as a tester would send them.
    ParamList nowFields() const {
        const auto now = model.clock().now();
        return {U(std::to_string(now.year - 2000)), U(std::to_string(now.month)),
                U(std::to_string(now.day)), U(std::to_string(now.hour)),
                U(std::to_string(now.minute))};
    }
    static ParamList dateTimeFields(int y, int m, int d, int h, int mi) {
        return {U(std::to_string(y)), U(std::to_string(m)), U(std::to_string(d)),
                U(std::to_string(h)), U(std::to_string(mi))};
    }

    // Opens a receipt, sells, pays in cash the amount the caller worked out; returns the status
    // of the payment.
    int sellAndPay(const std::string& name, std::int64_t price, std::int64_t quantity, int rate,
                   std::int64_t paid, int unit = 0) {
        send("*t", {L("1"), L("Pera")});
        send("*l", {L(name), T(std::to_string(price)), T(std::to_string(quantity)),
                    U(std::to_string(rate)), U(std::to_string(unit))});
        return statusOfSend("*e", {T(std::to_string(paid)), T("0"), T("0")});
    }

    int dailyReport() { return statusOfSend("#z", nowFields()); }

    std::int64_t host = kHostStart;
    dravlin::sim::RegisterModel model{settingsFor(&host)};
};

class ModelTest : public ::testing::Test, public Register {};

// The roll's lines with each run of spaces made one and the ends trimmed, so a test names whole
// printed lines without counting columns.
inline std::vector<std::string> printedLines(const std::string& roll) {
    std::vector<std::string> lines;
    std::istringstream in(roll);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string joined;
        for (std::string word; words >> word;) {
            joined += (joined.empty() ? "" : " ") + word;
        }
        lines.push_back(joined);
    }
    return lines;
}

} // namespace simtest
