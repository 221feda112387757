#pragma once

#include <string>
#include <vector>

namespace dravlin::serve {

// How the service runs, from dravlin serve's command line.
struct ServeOptions {
    std::string address = "127.0.0.1";
    int port = 7341;
    std::string journalFile;          // empty: Journal::defaultFile()
    std::vector<int> registers;       // COM numbers; empty: those the map and environment name
    std::vector<std::string> origins; // browser origins allowed to call, none by default
    std::string tokenFile;            // empty: the default in the configuration folder
    int baud = 19200;
    int queueWaitSeconds = 10; // the longest a request waits for its register before 503
    int queueLimit = 32;       // requests a register's queue holds at most
};

struct OptionsError {
    std::string text;
};

// The words after "serve".
// @throws OptionsError
ServeOptions parseServeOptions(const std::vector<std::string>& words);

// The COM numbers the port map and the DRAVLIN_COMn variables name; COM1 when none.
std::vector<int> configuredRegisters();

// $XDG_CONFIG_HOME/dravlin/serve-token, else ~/.config/dravlin/serve-token.
std::string defaultTokenFile();

// 127.0.0.0/8 or ::1: only this machine's programs reach it.
bool isLoopbackAddress(const std::string& address);

} // namespace dravlin::serve
