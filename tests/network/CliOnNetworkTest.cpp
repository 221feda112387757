// dravlin --port with a network address: a register behind ser2net's RFC 2217 and behind the
// emulator's TCP listener answers as on a local port, and a refused connection is a port that
// cannot be opened, its cause in the message.
#include "CliProcess.h"
#include "PortServer.h"

#include <gtest/gtest.h>

using namespace clitest;
using namespace simtest;

TEST(CliOnNetwork, DravlinPortTakesBothKindsOfAddress) {
    const auto linkFile = scratch("cli-net-register");
    SimProcess ptySim({"--roll", "/dev/null", "--link-file", linkFile.string()});
    ASSERT_FALSE(ptySim.device().empty()) << ptySim.output();
    PortServer portServer(linkFile.string());
    ASSERT_TRUE(portServer.ready());
    SimProcess tcpSim({"--roll", "/dev/null", "--listen", "127.0.0.1:0"});
    ASSERT_FALSE(tcpSim.device().empty()) << tcpSim.output();

    for (const std::string& address : {portServer.url(), tcpSim.device()}) {
        SCOPED_TRACE(address);
        const CliRun run = runCli({"--port", address, "--json", "status"});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find('{'), std::string::npos) << run.out;
    }
}

TEST(CliOnNetwork, NobodyListeningIsAPortThatCannotBeOpened) {
    const std::string address = "rfc2217://127.0.0.1:" + std::to_string(freeLoopbackPort());
    const CliRun run = runCli({"--port", address, "status"});
    EXPECT_EQ(run.exitCode, 11) << run.out << run.err;
    EXPECT_NE(run.err.find(address + ": veza odbijena"), std::string::npos) << run.err;
}
