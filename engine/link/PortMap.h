#pragma once

#include <map>
#include <string>
#include <vector>

namespace dravlin {

// Which device each COM number means on this machine, as the user chose it: a small text file in
// the user's configuration folder that a person can edit, one "COMn = /path/to/device" a line,
// blank lines and "#" comments allowed, also after a device ("COM1 = /dev/pts/2  # emulator"). The
// tester writes it; every program of ours reads it.
class PortMap {
public:
    // $XDG_CONFIG_HOME/dravlin/ports, else ~/.config/dravlin/ports; empty when neither folder is
    // known.
    static std::string defaultFile();

    // A missing file is an empty map. Lines that are not understood are kept as they are and
    // named in problems(); the others count.
    static PortMap load(const std::string& file);

    // The device chosen for the port; empty when the map has none.
    std::string device(int port) const;
    // Replaces the port's line (every one of them) or adds one; the other lines stay as they are.
    void setDevice(int port, const std::string& device);

    // "line 3: ..." for each line that was not understood.
    const std::vector<std::string>& problems() const { return problems_; }

    // Saves the whole file at once (a new file renamed over the old), making its folder if
    // needed, so a reader never sees half of it. Empty on success, else why it failed.
    std::string save(const std::string& file) const;

private:
    std::vector<std::string> lines_;
    std::map<int, std::string> devices_;
    std::vector<std::string> problems_;
};

// The device port n means: the environment variable DRAVLIN_COM<n> if set and not empty (scripts,
// tests, the run command), else the user's port map, else /dev/ttyS<n-1>. Read afresh at every
// call, so a device chosen or re-plugged since is reached without a restart.
std::string resolvePortDevice(int port);

} // namespace dravlin
