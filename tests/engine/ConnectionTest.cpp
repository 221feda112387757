// One connection path for every program: the link made, opened and logged on, the outcome read
// from one place, and nothing kept of an attempt that failed.
#include "EcrConnection.h"
#include "Errors.h"
#include "FakeClock.h"
#include "ScriptedLink.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace dravlin;

namespace {

// The scripted links the factory made, and which of them are still alive.
struct Made {
    std::vector<PortSettings> settings;
    int released = 0;
    ScriptedLink* newest = nullptr;
};

class CountedLink final : public ScriptedLink {
public:
    CountedLink(Made& made, FakeClock& clock) : ScriptedLink(&clock), made_(made) {}
    ~CountedLink() override {
        ++made_.released;
        if (made_.newest == this) {
            made_.newest = nullptr;
        }
    }

private:
    Made& made_;
};

class Connecting : public ::testing::Test {
protected:
    // Scripted links, each prepared before it is handed out.
    EcrConnection::LinkFactory factory(std::function<void(ScriptedLink&)> prepare) {
        return [this, prepare](const PortSettings& settings) {
            made.settings.push_back(settings);
            auto link = std::make_unique<CountedLink>(made, clock);
            made.newest = link.get();
            prepare(*link);
            return link;
        };
    }
    // A register that answers every write with these bytes.
    static std::function<void(ScriptedLink&)> answering(std::string answer) {
        return [answer](ScriptedLink& link) {
            link.onWrite = [answer](const std::string&, ScriptedLink& l) { l.feed(answer); };
        };
    }

    const PortSettings settings{3, 9600, 8, 0, 0, 0, 0};
    FakeClock clock;
    Made made;
};

} // namespace

TEST_F(Connecting, LogsOnWithTheSetupsAppliedBeforeAnythingIsSent) {
    EcrConnection connection(factory(answering("\x06")), clock);
    std::vector<std::string> order;
    connection.setLinkSetup([&](SerialLink& link) {
        order.push_back(static_cast<ScriptedLink&>(link).opened ? "link open" : "link closed");
        link.setReceiveHook([&](std::string text) { order.push_back("read " + text); });
    });
    connection.setSessionSetup([&](EcrSession&) {
        order.push_back(made.newest->writes.empty() ? "session, nothing sent" : "session late");
    });

    connection.connect(settings);

    EXPECT_TRUE(connection.loggedOn());
    ASSERT_NE(connection.session(), nullptr);
    EXPECT_EQ(connection.link(), made.newest);
    ASSERT_EQ(made.settings.size(), 1u);
    EXPECT_TRUE(made.settings[0] == settings);
    EXPECT_EQ(order, (std::vector<std::string>{"link closed", "session, nothing sent", "read ",
                                               "read \x06"}));
}

// Whatever the failure, the attempt's link is closed and released with its session, and the
// caller reads one outcome: the error, with the detail where it was raised.
TEST_F(Connecting, AFailedAttemptRaisesItsErrorAndKeepsNothing) {
    const struct {
        const char* what;
        std::function<void(ScriptedLink&)> prepare;
        int code;
    } cases[] = {
        {"silent register", [](ScriptedLink&) {}, kErrorTimeout},
        {"NUL answer", answering(std::string(1, '\0')), kErrorTimeout},
        {"device lost on the log-on",
         [](ScriptedLink& link) {
             link.onWrite = [](const std::string&, ScriptedLink& l) { l.loseDevice(); };
         },
         kErrorReadingPort},
    };
    for (const auto& c : cases) {
        made = {};
        EcrConnection connection(factory(c.prepare), clock);
        try {
            connection.connect(settings);
            ADD_FAILURE() << c.what << ": logged on";
        } catch (const CommError& e) {
            EXPECT_EQ(e.code, c.code) << c.what;
            EXPECT_FALSE(e.detail.empty()) << c.what;
        }
        EXPECT_FALSE(connection.loggedOn()) << c.what;
        EXPECT_EQ(connection.session(), nullptr) << c.what;
        EXPECT_EQ(connection.link(), nullptr) << c.what;
        EXPECT_EQ(made.released, 1) << c.what;
        EXPECT_FALSE(connection.disconnect()) << c.what << ": nothing left to close";
    }
}

TEST_F(Connecting, AnOpenFailureComesThroughWithItsDetail) {
    EcrConnection connection(
        [](const PortSettings&) -> std::unique_ptr<SerialLink> {
            throw CommError{kErrorOpeningPort, "/dev/ttyS2: Permission denied"};
        },
        clock);
    try {
        connection.connect(settings);
        ADD_FAILURE() << "connected";
    } catch (const CommError& e) {
        EXPECT_EQ(e.code, kErrorOpeningPort);
        EXPECT_EQ(e.detail, "/dev/ttyS2: Permission denied");
    }
    EXPECT_FALSE(connection.loggedOn());
}

// A new connect releases the old session and link before the factory makes the next link: two
// programs cannot both hold the port.
TEST_F(Connecting, ConnectingAgainReleasesTheEarlierLinkFirst) {
    EcrConnection connection(factory(answering("\x06")), clock);
    connection.connect(settings);
    int releasedWhenMade = -1;
    connection.setLinkSetup([&](SerialLink&) { releasedWhenMade = made.released; });
    connection.connect(settings);
    EXPECT_EQ(releasedWhenMade, 1);
    EXPECT_TRUE(connection.loggedOn());
    EXPECT_TRUE(connection.disconnect());
    EXPECT_EQ(made.released, 2);
    EXPECT_FALSE(connection.disconnect());
}

// The loss is taken in once: the link is closed, the session stays for whoever still holds it.
TEST_F(Connecting, ALostDeviceClosesTheLinkOnceAndKeepsTheSession) {
    EcrConnection connection(factory(answering("\x06")), clock);
    EXPECT_FALSE(connection.closeIfLost()) << "not connected";
    connection.connect(settings);
    EXPECT_FALSE(connection.closeIfLost()) << "healthy";
    made.newest->loseDevice();
    EXPECT_TRUE(connection.closeIfLost());
    EXPECT_FALSE(connection.closeIfLost());
    EXPECT_FALSE(connection.loggedOn());
    EXPECT_FALSE(made.newest->opened);
    EXPECT_NE(connection.session(), nullptr);
    EXPECT_EQ(made.released, 0);
}
