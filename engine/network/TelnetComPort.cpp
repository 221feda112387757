/*
 * Speaks the client side of telnet with the COM-PORT option, working on strings alone while the
 * caller does the sending and receiving. greeting() goes out first, then each received piece
 * passes through take(), which separates line data from telnet commands and collects the replies.
 * Once the server agrees to COM-PORT, take() adds the settings request, and the server's
 * confirmations are compared with the wanted values. The state moves once, from Waiting to Taken
 * or Refused, and then stays.
 */
#include "TelnetComPort.h"

namespace dravlin {

namespace {

// Telnet (RFC 854, 856, 858) and its COM-PORT option (RFC 2217).
constexpr unsigned char kIac = 0xFF;
constexpr unsigned char kDont = 0xFE;
constexpr unsigned char kDo = 0xFD;
constexpr unsigned char kWont = 0xFC;
constexpr unsigned char kWill = 0xFB;
constexpr unsigned char kSb = 0xFA;
constexpr unsigned char kSe = 0xF0;
constexpr unsigned char kBinary = 0;
constexpr unsigned char kSuppressGoAhead = 3;
constexpr unsigned char kComPort = 44;

// Client commands; the server answers each with the code plus 100 and the value it now has.
constexpr unsigned char kSetBaudRate = 1;
constexpr unsigned char kSetDataSize = 2;
constexpr unsigned char kSetParity = 3;
constexpr unsigned char kSetStopSize = 4;
constexpr unsigned char kSetControl = 5;
constexpr unsigned char kServerOffset = 100;
constexpr unsigned char kNoFlowControl = 1;
constexpr unsigned char kHardwareFlowControl = 3;

// The initializer list keeps zero bytes: DO BINARY is FF FD 00, and a C string would end before
// the last one.
std::string verb(unsigned char command, unsigned char option) {
    return std::string{static_cast<char>(kIac), static_cast<char>(command),
                       static_cast<char>(option)};
}

// The values the option uses: parity 1 none .. 5 space, stop size 1 one, 2 two, 3 one and a half.
int parityCode(int parity) {
    return parity + 1;
}

// The option numbers two stop bits before one and a half, so the codes are mapped by name. Any
// other value is sent as one stop bit.
int stopSizeCode(int stopBits) {
    switch (stopBits) {
    case port::kTwoStopBits:
        return 2;
    case port::kOneAndHalfStopBits:
        return 3;
    default:
        return 1;
    }
}

// Only the lowest bit counts, as in the local port's CRTSCTS choice: 1 and 3 give hardware flow
// control, 0 and 2 none.
int controlCode(int handshake) {
    return (handshake & 1) != 0 ? kHardwareFlowControl : kNoFlowControl;
}

// Eight data bits become FF FA 2C 02 08 FF F0. The value is escaped because a bare FF inside it
// would be read as the start of a command.
std::string subnegotiation(unsigned char command, const std::string& value) {
    std::string out = verb(kSb, kComPort);
    out += static_cast<char>(command);
    out += TelnetComPort::escape(value);
    out += static_cast<char>(kIac);
    out += static_cast<char>(kSe);
    return out;
}

std::string oneByte(int value) {
    return std::string(1, static_cast<char>(value));
}

} // namespace

TelnetComPort::TelnetComPort(const PortSettings& settings) : wanted_(settings) {}

std::string TelnetComPort::greeting() {
    // What the greeting offers counts as already answered. A server's DO BINARY would call for
    // WILL BINARY, key 0xFB00, which is in the set, so nothing is sent twice.
    answered_ = {static_cast<std::uint16_t>(kWill << 8 | kBinary),
                 static_cast<std::uint16_t>(kDo << 8 | kBinary),
                 static_cast<std::uint16_t>(kWill << 8 | kSuppressGoAhead),
                 static_cast<std::uint16_t>(kDo << 8 | kSuppressGoAhead),
                 static_cast<std::uint16_t>(kWill << 8 | kComPort)};
    // Binary both ways: without it a carriage return would gain a NUL on the way, and a NUL ends
    // a read.
    return verb(kWill, kBinary) + verb(kDo, kBinary) + verb(kWill, kSuppressGoAhead) +
           verb(kDo, kSuppressGoAhead) + verb(kWill, kComPort);
}

std::string TelnetComPort::escape(const std::string& data) {
    std::string out;
    out.reserve(data.size());
    for (const char c : data) {
        out += c;
        if (static_cast<unsigned char>(c) == kIac) {
            out += c;
        }
    }
    return out;
}

std::string TelnetComPort::settingsRequest() const {
    const auto baud = static_cast<std::uint32_t>(wanted_.baudRate);
    // Most significant byte first: 9600 goes out as 00 00 25 80.
    const std::string baudBytes{static_cast<char>(baud >> 24), static_cast<char>(baud >> 16),
                                static_cast<char>(baud >> 8), static_cast<char>(baud)};
    return subnegotiation(kSetBaudRate, baudBytes) +
           subnegotiation(kSetDataSize, oneByte(wanted_.byteSize)) +
           subnegotiation(kSetParity, oneByte(parityCode(wanted_.parity))) +
           subnegotiation(kSetStopSize, oneByte(stopSizeCode(wanted_.stopBits))) +
           subnegotiation(kSetControl, oneByte(controlCode(wanted_.handshake)));
}

// Works byte by byte, with stage_, verb_ and sub_ kept between calls, so a command cut in two by
// the network is finished on the next call.
std::string TelnetComPort::take(const std::string& received, std::string& answer) {
    std::string data;
    for (const char c : received) {
        const auto byte = static_cast<unsigned char>(c);
        switch (stage_) {
        case Stage::Data:
            if (byte == kIac) {
                stage_ = Stage::Command;
            } else {
                data += c;
            }
            break;
        case Stage::Command:
            stage_ = Stage::Data;
            // A doubled FF stands for one data byte of that value, the reverse of escape().
            if (byte == kIac) {
                data += c;
            } else if (byte >= kWill && byte <= kDont) {
                // The range FB to FE holds WILL, WONT, DO and DONT, each followed by one option
                // byte, so the verb is kept until that byte comes.
                verb_ = byte;
                stage_ = Stage::Option;
            } else if (byte == kSb) {
                sub_.clear();
                stage_ = Stage::Sub;
            }
            // Anything else (NOP, GA, ...) carries nothing for the line.
            break;
        case Stage::Option:
            stage_ = Stage::Data;
            onOption(verb_, byte, answer);
            break;
        case Stage::Sub:
            if (byte == kIac) {
                stage_ = Stage::SubCommand;
            } else {
                sub_ += c;
            }
            break;
        case Stage::SubCommand:
            if (byte == kSe) {
                stage_ = Stage::Data;
                onSubnegotiation();
            } else {
                // A doubled FF inside the block lands here and is stored once, so the values are
                // compared unescaped.
                sub_ += c;
                stage_ = Stage::Sub;
            }
            break;
        }
    }
    // Checked after the whole piece is read, so a refusal in the same piece stops the request.
    // settingsSent_ keeps a repeated DO COM-PORT from sending it again.
    if (!settingsSent_ && state_ == Settings::Waiting && confirmed_.count(-1) != 0) {
        settingsSent_ = true;
        answer += settingsRequest();
    }
    return data;
}

void TelnetComPort::onOption(unsigned char verbCode, unsigned char option, std::string& answer) {
    if (option == kComPort) {
        // The marker -1 shares the set with the confirmed command codes 1 to 5 and cannot collide
        // with them.
        if (verbCode == kDo) {
            // The server agrees: the settings go out after whatever else came with it.
            confirmed_.insert(-1);
        } else if (verbCode == kDont) {
            refuse("the server does not offer the COM-PORT option");
        }
        return;
    }
    // Options other than these two are turned down: DO 1 is answered WONT 1, and WILL 1 is
    // answered DONT 1.
    const bool wanted = option == kBinary || option == kSuppressGoAhead;
    unsigned char reply = 0;
    if (verbCode == kDo) {
        reply = wanted ? kWill : kWont;
    } else if (verbCode == kWill) {
        reply = wanted ? kDo : kDont;
    } else {
        // DONT and WONT get no reply. Losing binary mode in either direction ends the negotiation,
        // while losing suppress-go-ahead is accepted.
        if (option == kBinary) {
            refuse("the server will not carry binary data");
        }
        return;
    }
    const auto key = static_cast<std::uint16_t>(reply << 8 | option);
    // insert reports whether the key is new, so the same reply goes out at most once per object.
    if (answered_.insert(key).second) {
        answer += verb(reply, option);
    }
}

void TelnetComPort::onSubnegotiation() {
    // A block needs the option byte and a code before sub_[1] may be read. After the settings are
    // decided, later notices change nothing.
    if (sub_.size() < 2 || static_cast<unsigned char>(sub_[0]) != kComPort ||
        state_ != Settings::Waiting) {
        return;
    }
    // Reply 101 becomes command 1. A code below 100 turns negative and falls to the default case.
    const int code = static_cast<unsigned char>(sub_[1]) - kServerOffset;
    const std::string value = sub_.substr(2);
    const auto byteValue = [&value] {
        // An empty value gives -1, which no received byte can produce.
        return value.empty() ? -1 : static_cast<int>(static_cast<unsigned char>(value[0]));
    };
    const auto mismatch = [this](const char* what, long long wanted, long long got) {
        refuse("the far port keeps " + std::string(what) + " " + std::to_string(got) +
               " instead of " + std::to_string(wanted));
    };
    switch (code) {
    case kSetBaudRate: {
        long long baud = 0;
        // At most four bytes are read, so a longer value cannot overflow the number: 00 00 25 80
        // gives 37 * 256 + 128 = 9600.
        for (const char c : value.substr(0, 4)) {
            baud = baud << 8 | static_cast<unsigned char>(c);
        }
        if (value.size() < 4 || baud != wanted_.baudRate) {
            return mismatch("baud rate", wanted_.baudRate, baud);
        }
        break;
    }
    case kSetDataSize:
        if (byteValue() != wanted_.byteSize) {
            return mismatch("data bits", wanted_.byteSize, byteValue());
        }
        break;
    case kSetParity:
        if (byteValue() != parityCode(wanted_.parity)) {
            return mismatch("parity code", parityCode(wanted_.parity), byteValue());
        }
        break;
    case kSetStopSize:
        if (byteValue() != stopSizeCode(wanted_.stopBits)) {
            return mismatch("stop size code", stopSizeCode(wanted_.stopBits), byteValue());
        }
        break;
    case kSetControl:
        if (byteValue() != controlCode(wanted_.handshake)) {
            return mismatch("flow control code", controlCode(wanted_.handshake), byteValue());
        }
        break;
    default:
        // Line and modem state notes and the like say nothing about the settings.
        return;
    }
    confirmed_.insert(code);
    // Six is the agreement marker plus the five settings. The set ignores repeated confirmations,
    // so one setting confirmed twice does not stand in for another.
    if (confirmed_.size() == 6) {
        state_ = Settings::Taken;
    }
}

void TelnetComPort::refuse(std::string why) {
    // The first reason is kept, and a refusal that comes after the settings were taken has no
    // effect.
    if (state_ == Settings::Waiting) {
        state_ = Settings::Refused;
        refusal_ = std::move(why);
    }
}

} // namespace dravlin
