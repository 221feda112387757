// The network link against servers the test plays on loopback: the address forms, telnet's byte
// doubling and settings talk, and every fault of a remote register, per kind of link, with the
// error it gives and the recovery after it.
#include "NetworkLink.h"
#include "Errors.h"
#include "TelnetComPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using dravlin::CommError;
using dravlin::NetworkAddress;
using dravlin::NetworkLink;
using dravlin::PortSettings;
using dravlin::TelnetComPort;

namespace {

const PortSettings kSettings(1, 19200, 8, dravlin::port::kNoParity, dravlin::port::kOneStopBit,
                             dravlin::port::kNoHandshake, dravlin::port::kDtrOff);

// A listening socket on 127.0.0.1 with a free port, and the server's play for each connection
// in a thread of its own; the connection is closed when the play returns.
class LoopbackServer {
public:
    using Play = std::function<void(LoopbackServer& self, int connection)>;

    // port 0 takes a free one; another port is taken again, as a restarted server does.
    explicit LoopbackServer(Play play, int backlog = 4, int port = 0) : play_(std::move(play)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, backlog) != 0) {
            throw std::runtime_error("cannot listen on loopback");
        }
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        if (play_) {
            thread_ = std::thread([this] { serve(); });
        }
    }
    ~LoopbackServer() { stop(); }

    int port() const { return port_; }
    std::string url(const char* scheme) const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
    }
    // Everything any connection sent the server.
    std::string heard() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    int connections() const { return connections_; }

    void stop() {
        stopping_ = true;
        if (listener_ >= 0) {
            ::shutdown(listener_, SHUT_RDWR);
        }
        if (thread_.joinable()) {
            thread_.join();
        }
        if (listener_ >= 0) {
            ::close(listener_);
            listener_ = -1;
        }
    }

    // Reads what comes within waitMs, keeping it in heard().
    std::string hear(int connection, int waitMs) {
        std::string got;
        char buffer[512];
        pollfd p{connection, POLLIN, 0};
        while (::poll(&p, 1, waitMs) > 0) {
            const ssize_t n = ::read(connection, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
            waitMs = 50;
        }
        std::lock_guard lock(mutex_);
        heard_ += got;
        return got;
    }
    static void say(int connection, const std::string& bytes) {
        [[maybe_unused]] const ssize_t n = ::write(connection, bytes.data(), bytes.size());
    }

private:
    void serve() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            ++connections_;
            play_(*this, connection);
            ::close(connection);
        }
    }

    Play play_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::string heard_;
    std::thread thread_;
};

// Telnet as a port server speaks it, built from its codes.
std::string iac(std::initializer_list<int> codes) {
    std::string out;
    for (const int c : codes) {
        out += static_cast<char>(c);
    }
    return out;
}
constexpr int kIac = 255, kSb = 250, kSe = 240, kDo = 253, kDont = 254, kWill = 251;
constexpr int kComPort = 44;

// The server's answer to every setting, as asked: baud rate, data bits, parity, stop bits, flow.
std::string settingsAnswer(std::uint32_t baud = 19200) {
    return iac({kIac, kSb, kComPort, 101, static_cast<int>(baud >> 24),
                static_cast<int>((baud >> 16) & 0xFF), static_cast<int>((baud >> 8) & 0xFF),
                static_cast<int>(baud & 0xFF), kIac, kSe}) +
           iac({kIac, kSb, kComPort, 102, 8, kIac, kSe}) +
           iac({kIac, kSb, kComPort, 103, 1, kIac, kSe}) +
           iac({kIac, kSb, kComPort, 104, 1, kIac, kSe}) +
           iac({kIac, kSb, kComPort, 105, 1, kIac, kSe});
}

// A port server that agrees to the option and the settings, then plays the register: every byte
// heard after the settings is echoed back as the line's (doubled, as telnet carries it).
void agreeingPortServer(LoopbackServer& server, int connection) {
    server.hear(connection, 1000);
    LoopbackServer::say(connection, iac({kIac, kDo, kComPort, kIac, kWill, 0}));
    server.hear(connection, 1000);
    LoopbackServer::say(connection, settingsAnswer());
    for (;;) {
        const std::string got = server.hear(connection, 2000);
        if (got.empty()) {
            return;
        }
        LoopbackServer::say(connection, got);
    }
}

void echoServer(LoopbackServer& server, int connection) {
    for (;;) {
        const std::string got = server.hear(connection, 2000);
        if (got.empty()) {
            return;
        }
        LoopbackServer::say(connection, got);
    }
}

} // namespace

TEST(NetworkAddress, ParsesTheTwoKindsAndRefusesHalfAddresses) {
    struct Case {
        const char* text;
        bool network;
        bool valid;
        NetworkAddress::Kind kind;
        const char* host;
        const char* service;
    };
    const Case cases[] = {
        {"/dev/ttyUSB0", false, true, {}, "", ""},
        {"tcp://127.0.0.1:4001", true, true, NetworkAddress::Kind::Tcp, "127.0.0.1", "4001"},
        {"TCP://kasa-3:1", true, true, NetworkAddress::Kind::Tcp, "kasa-3", "1"},
        {"rfc2217://[::1]:65535", true, true, NetworkAddress::Kind::Rfc2217, "::1", "65535"},
        {"tcp://127.0.0.1", true, false, {}, "", ""},
        {"tcp://:4001", true, false, {}, "", ""},
        {"tcp://127.0.0.1:0", true, false, {}, "", ""},
        {"tcp://127.0.0.1:65536", true, false, {}, "", ""},
        {"tcp://127.0.0.1:40x1", true, false, {}, "", ""},
        {"tcp://::1:4001", true, false, {}, "", ""},
        {"rfc2217://[::1]4001", true, false, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dravlin::isNetworkAddress(c.text), c.network);
        if (!c.valid) {
            try {
                dravlin::parseNetworkAddress(c.text);
                ADD_FAILURE() << "taken";
            } catch (const CommError& error) {
                EXPECT_EQ(error.code, dravlin::kErrorOpeningPort);
                EXPECT_NE(error.detail.find(c.text), std::string::npos) << error.detail;
            }
            continue;
        }
        const auto address = dravlin::parseNetworkAddress(c.text);
        ASSERT_EQ(address.has_value(), c.network);
        if (address) {
            EXPECT_EQ(address->kind, c.kind);
            EXPECT_EQ(address->host, c.host);
            EXPECT_EQ(address->service, c.service);
        }
    }
}

// Whatever the line carries, doubling and undoubling give it back unchanged, in any cut.
TEST(TelnetComPort, EveryByteCrossesTelnetUnchangedHoweverTheTextIsCut) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string line;
        const int length = static_cast<int>(random() % 64);
        for (int i = 0; i < length; ++i) {
            // Busy bytes and 0xFF often, as this protocol sends them.
            line += static_cast<char>(random() % 3 == 0 ? 0xC0 + random() % 64 : random() % 256);
        }
        const std::string carried = TelnetComPort::escape(line);
        EXPECT_EQ(carried.size(),
                  line.size() + static_cast<std::size_t>(
                                    std::count(line.begin(), line.end(), static_cast<char>(0xFF))));
        TelnetComPort telnet(kSettings);
        std::string got;
        std::string answer;
        for (std::size_t at = 0; at < carried.size();) {
            const std::size_t piece = 1 + random() % 5;
            got += telnet.take(carried.substr(at, piece), answer);
            at += piece;
        }
        EXPECT_EQ(got, line);
        EXPECT_TRUE(answer.empty());
    }
}

TEST(TelnetComPort, AsksForTheSettingsOnlyOnceTheServerAgreesAndChecksEachAnswer) {
    struct Case {
        const char* name;
        std::string first; // the server's opening
        bool asked;        // the settings go out after it
        std::string then;  // the server's answers
        TelnetComPort::Settings state;
        const char* refusal;
    };
    const std::string agree = iac({kIac, kDo, kComPort});
    const Case cases[] = {
        {"all taken", agree, true, settingsAnswer(), TelnetComPort::Settings::Taken, ""},
        {"option refused", iac({kIac, kDont, kComPort}), false, "",
         TelnetComPort::Settings::Refused, "COM-PORT"},
        {"another baud rate", agree, true, settingsAnswer(9600), TelnetComPort::Settings::Refused,
         "baud rate 9600 instead of 19200"},
        {"binary refused", iac({kIac, 252, 0}), false, "", TelnetComPort::Settings::Refused,
         "binary"},
        {"no answers yet", agree, true, "", TelnetComPort::Settings::Waiting, ""},
        {"answers but one", agree, true,
         settingsAnswer().substr(
             0, settingsAnswer().rfind(static_cast<char>(kIac), settingsAnswer().size() - 3)),
         TelnetComPort::Settings::Waiting, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TelnetComPort telnet(kSettings);
        const std::string greeting = telnet.greeting();
        EXPECT_NE(greeting.find(iac({kIac, kWill, kComPort})), std::string::npos);
        EXPECT_EQ(greeting.find(static_cast<char>(kSb)), std::string::npos)
            << "no settings before the server agrees";
        std::string answer;
        EXPECT_EQ(telnet.take(c.first, answer), "");
        // 19200 baud is 00 00 4B 00.
        EXPECT_EQ(answer.find(iac({kIac, kSb, kComPort, 1, 0, 0, 0x4B, 0x00, kIac, kSe})) !=
                      std::string::npos,
                  c.asked);
        answer.clear();
        EXPECT_EQ(telnet.take(c.then, answer), "");
        EXPECT_EQ(answer, "") << "asked once";
        EXPECT_EQ(telnet.settings(), c.state);
        EXPECT_NE(telnet.refusal().find(c.refusal), std::string::npos) << telnet.refusal();
    }
}

// Every fault a remote register can show, per kind of link: the error and its cause, then the
// recovery: the same link opens again and carries bytes once the far end is back.
TEST(NetworkLinkFaults, EachFaultIsNamedAndTheLinkRecovers) {
    enum class Fault {
        NameNotResolved,
        Refused,
        NoAnswer,
        ClosedMidReply,
        ResetMidReply,
        SettingsRefused,
        SettingsUnanswered,
        DroppedBeforeSettings
    };
    struct Row {
        const char* name;
        Fault fault;
        NetworkAddress::Kind kind;
        int code;
        const char* cause;
    };
    const auto tcp = NetworkAddress::Kind::Tcp;
    const auto rfc = NetworkAddress::Kind::Rfc2217;
    const Row rows[] = {
        {"name not resolved, tcp", Fault::NameNotResolved, tcp, 1, "ime racunara nije pronadjeno"},
        {"name not resolved, rfc2217", Fault::NameNotResolved, rfc, 1,
         "ime racunara nije pronadjeno"},
        {"refused, tcp", Fault::Refused, tcp, 1, "veza odbijena"},
        {"refused, rfc2217", Fault::Refused, rfc, 1, "veza odbijena"},
        {"no answer, tcp", Fault::NoAnswer, tcp, 1, "nema odgovora na povezivanje"},
        {"no answer, rfc2217", Fault::NoAnswer, rfc, 1, "nema odgovora na povezivanje"},
        {"closed mid-reply, tcp", Fault::ClosedMidReply, tcp, 9, "druga strana je zatvorila vezu"},
        {"closed mid-reply, rfc2217", Fault::ClosedMidReply, rfc, 9,
         "druga strana je zatvorila vezu"},
        {"reset mid-reply, tcp", Fault::ResetMidReply, tcp, 9, "druga strana je prekinula vezu"},
        {"reset mid-reply, rfc2217", Fault::ResetMidReply, rfc, 9,
         "druga strana je prekinula vezu"},
        {"port server drops it, rfc2217", Fault::DroppedBeforeSettings, rfc, 1,
         "server porta je prekinuo vezu pre podesavanja"},
        {"settings unanswered, rfc2217", Fault::SettingsUnanswered, rfc, 3,
         "server porta nije potvrdio podesavanja"},
        {"settings refused, rfc2217", Fault::SettingsRefused, rfc, 3,
         "server porta odbija podesavanja"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool telnet = row.kind == rfc;
        const char* scheme = telnet ? "rfc2217" : "tcp";
        // The far end as it fails; after it, the far end as it works again (restarted).
        std::unique_ptr<LoopbackServer> faulty;
        bool nameKnown = false;
        std::vector<int> queued;
        NetworkLink::Seam seam;
        NetworkAddress address;
        address.kind = row.kind;
        address.host = "127.0.0.1";
        switch (row.fault) {
        case Fault::NameNotResolved: {
            // No name ever goes to a name server from a test: this one stands for a name the
            // name server does not know, until it does.
            seam.resolve = [&nameKnown](const std::string&, const std::string& service,
                                        std::vector<dravlin::NetSocket::Endpoint>& endpoints) {
                if (!nameKnown) {
                    return std::string("Name or service not known");
                }
                return dravlin::NetSocket::systemResolver()("127.0.0.1", service, endpoints);
            };
            address.host = "kasa-na-spratu.invalid";
            LoopbackServer free(nullptr);
            address.service = std::to_string(free.port());
            break;
        }
        case Fault::Refused: {
            LoopbackServer gone(nullptr);
            address.service = std::to_string(gone.port());
            break; // closed here: nothing listens on the port any more
        }
        case Fault::NoAnswer: {
            // A listener that takes nobody: once its queue is full, a new connection is never
            // answered.
            faulty = std::make_unique<LoopbackServer>(nullptr, 0);
            address.service = std::to_string(faulty->port());
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(static_cast<std::uint16_t>(faulty->port()));
            for (int i = 0; i < 4; ++i) {
                const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
                queued.push_back(fd);
            }
            break;
        }
        case Fault::ClosedMidReply:
        case Fault::ResetMidReply: {
            const bool reset = row.fault == Fault::ResetMidReply;
            faulty = std::make_unique<LoopbackServer>(
                [telnet, reset](LoopbackServer& self, int connection) {
                    if (telnet) {
                        self.hear(connection, 1000);
                        LoopbackServer::say(connection, iac({kIac, kDo, kComPort}));
                        self.hear(connection, 1000);
                        LoopbackServer::say(connection, settingsAnswer());
                    }
                    self.hear(connection, 2000);
                    // Half a reply, then the far end goes.
                    LoopbackServer::say(connection, "\x1bP0;1");
                    ::usleep(50 * 1000);
                    if (reset) {
                        const linger abort{1, 0};
                        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                    }
                });
            address.service = std::to_string(faulty->port());
            break;
        }
        case Fault::DroppedBeforeSettings:
            // ser2net so when its own serial port cannot be opened.
            faulty = std::make_unique<LoopbackServer>(
                [](LoopbackServer& self, int connection) { self.hear(connection, 1000); });
            address.service = std::to_string(faulty->port());
            break;
        case Fault::SettingsUnanswered:
            // Agrees to the option, then says nothing more.
            faulty = std::make_unique<LoopbackServer>([](LoopbackServer& self, int connection) {
                self.hear(connection, 1000);
                LoopbackServer::say(connection, iac({kIac, kDo, kComPort}));
                self.hear(connection, 1000);
                self.hear(connection, NetworkLink::kSettingsMs + 1000);
            });
            address.service = std::to_string(faulty->port());
            break;
        case Fault::SettingsRefused:
            faulty = std::make_unique<LoopbackServer>([](LoopbackServer& self, int connection) {
                self.hear(connection, 1000);
                LoopbackServer::say(connection, iac({kIac, kDo, kComPort}));
                self.hear(connection, 1000);
                // A port server that cannot run the far port at this speed keeps its own.
                LoopbackServer::say(connection, settingsAnswer(9600));
                self.hear(connection, 1000);
            });
            address.service = std::to_string(faulty->port());
            break;
        }
        address.text = std::string(scheme) + "://" + address.host + ":" + address.service;
        NetworkLink link(address, kSettings, seam);
        try {
            link.open();
            link.write("\x1bP0;1#\x1b\\");
            const std::string seen = link.readUntil("\\", 2000);
            ADD_FAILURE() << "no fault; read " << seen;
        } catch (const CommError& error) {
            EXPECT_EQ(error.code, row.code) << error.detail;
            EXPECT_NE(error.detail.find(row.cause), std::string::npos) << error.detail;
            EXPECT_EQ(error.detail.rfind(address.text, 0), 0u) << error.detail;
        }
        if (row.code == dravlin::kErrorReadingPort) {
            EXPECT_TRUE(link.deviceLost());
            EXPECT_THROW(link.write("x"), CommError) << "a lost link writes nothing";
        }
        for (const int fd : queued) {
            ::close(fd);
        }
        if (faulty) {
            faulty->stop();
        }
        // Recovery: the far end restarted on the same port (the name known again), and the same
        // link, closed and opened, carries bytes; 0xFF crosses both ways.
        nameKnown = true;
        const int port = std::stoi(address.service);
        LoopbackServer back(telnet ? agreeingPortServer : echoServer, 4, port);
        link.close();
        ASSERT_NO_THROW(link.open());
        const std::string frame = std::string("\x1bP\xff\xc1;") + "\x1b\\";
        ASSERT_TRUE(link.write(frame));
        EXPECT_EQ(link.readUntil("\\", 2000), frame);
        EXPECT_FALSE(link.deviceLost());
        link.close();
    }
}
