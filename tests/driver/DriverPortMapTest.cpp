// The library finds the device the user chose in the tester's port map, and holds it alone: a
// second process using the library on the same COM number is refused.
#include "Dravlin.h"
#include "Errors.h"
#include "PortMap.h"
#include "SimTerminal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace simtest;

namespace {

constexpr int kPortMapPort = 6;

class DriverPortMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dravlin-driver-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        config_ = pattern;
        if (const char* saved = getenv("XDG_CONFIG_HOME")) {
            savedConfig_ = saved;
        }
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        ::unsetenv("DRAVLIN_COM6");
        sim_ = std::make_unique<SimProcess>(std::vector<std::string>{"--roll", "/dev/null"});
        ASSERT_FALSE(sim_->device().empty()) << sim_->output();
        std::filesystem::create_directories(config_ / "dravlin");
        std::ofstream(config_ / "dravlin/ports") << "COM6 = " << sim_->device() << "\n";
    }
    void TearDown() override {
        DravlinDisconnect();
        sim_.reset();
        std::filesystem::remove_all(config_);
        if (savedConfig_.empty()) {
            ::unsetenv("XDG_CONFIG_HOME");
        } else {
            ::setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
        }
    }

    std::filesystem::path config_;
    std::string savedConfig_;
    std::unique_ptr<SimProcess> sim_;
};

} // namespace

TEST_F(DriverPortMapTest, TheLibraryReachesTheMappedDeviceAndHoldsItAlone) {
    // The child starts before the connection, so it holds nothing of ours; it tries its own once
    // told, and reports the outcome as its exit status.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte = 0;
        const bool told = ::read(go[0], &byte, 1) == 1;
        // Refused for the device the map names, not for a missing default one.
        const bool refused = told && dravlin::resolvePortDevice(kPortMapPort) == sim_->device() &&
                             DravlinConnect(kPortMapPort, 19200) == 0 &&
                             DravlinGetLastErrorID() == -dravlin::kErrorOpeningPort;
        _exit(refused ? 0 : 1);
    }
    const bool connected = DravlinConnect(kPortMapPort, 19200) != 0;
    EXPECT_TRUE(connected) << DravlinGetLastErrorMsg();
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ::close(go[0]);
    ::close(go[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a second process got the device";

    // Let go, the device is free for the next connection.
    DravlinDisconnect();
    EXPECT_NE(DravlinConnect(kPortMapPort, 19200), 0) << DravlinGetLastErrorMsg();
}
