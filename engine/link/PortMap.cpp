/*
 * Keeps a text file that ties COM numbers to device paths, and resolves a number to its device.
 * load() holds the lines as read in lines_ and puts the parsed entries in devices_. setDevice()
 * changes both, so that save(), which writes lines_ alone, agrees with what device() answers.
 * resolvePortDevice() goes through the environment, the file and a default name in that order.
 */
#include "PortMap.h"

#include "SystemReason.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace dravlin {

namespace {

constexpr int kHighestPort = 255;

// The carriage return counts as blank, so a file with Windows line ends reads the same.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The port number of a "COMn" key, in any letter case.
std::optional<int> portOfKey(const std::string& key) {
    // Three letters and one to three digits. The cap also bounds the sum below at 999, so it
    // cannot overflow.
    if (key.size() < 4 || key.size() > 6) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(key[i])) != "COM"[i]) {
            return std::nullopt;
        }
    }
    int port = 0;
    for (std::size_t i = 3; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') {
            return std::nullopt;
        }
        // "COM12" goes from 1 to 1 * 10 + 2 = 12. Leading zeros pass, so "COM01" is port 1 too.
        port = port * 10 + (key[i] - '0');
    }
    if (port < 1 || port > kHighestPort) {
        return std::nullopt;
    }
    return port;
}

struct Entry {
    int port = 0;
    std::string device;
    std::string problem; // set when the line is not an entry
};

// Where a "#" after the "=" starts a comment ("COM1 = /dev/pts/2   # emulator"); npos when none.
// No device name of ours holds a "#", so it always ends the value.
std::size_t commentStart(const std::string& line) {
    const auto equals = line.find('=');
    return equals == std::string::npos ? std::string::npos : line.find('#', equals + 1);
}

// A line that is neither blank nor a comment.
Entry parseEntry(const std::string& line) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
        return {0, {}, "expected COMn = device"};
    }
    const auto port = portOfKey(trimmed(line.substr(0, equals)));
    if (!port) {
        return {0, {}, "no port number COM1..COM" + std::to_string(kHighestPort) + " before '='"};
    }
    const auto comment = commentStart(line);
    // In "COM1 = /dev/pts/2 # x" the "=" is at 5 and the "#" at 18, so 18 - 5 - 1 = 12 characters
    // are taken and then trimmed.
    std::string device = trimmed(line.substr(
        equals + 1, comment == std::string::npos ? std::string::npos : comment - equals - 1));
    if (device.empty()) {
        return {0, {}, "no device after '='"};
    }
    return {*port, std::move(device), {}};
}

bool isEntryLine(const std::string& line) {
    const std::string text = trimmed(line);
    return !text.empty() && text.front() != '#';
}

} // namespace

std::string PortMap::defaultFile() {
    std::filesystem::path folder = environment("XDG_CONFIG_HOME");
    // A relative folder is ignored like an unset one; otherwise the file would depend on the
    // directory the program was started in.
    if (folder.empty() || folder.is_relative()) {
        const std::string home = environment("HOME");
        if (home.empty()) {
            return {};
        }
        folder = std::filesystem::path(home) / ".config";
    }
    return (folder / "dravlin" / "ports").string();
}

PortMap PortMap::load(const std::string& file) {
    PortMap map;
    std::ifstream in(file);
    std::string line;
    // Blank and comment lines are counted too, so the number in a problem matches what an editor
    // shows. A file that did not open fails the first getline and leaves the map empty.
    for (int number = 1; std::getline(in, line); ++number) {
        map.lines_.push_back(line);
        if (!isEntryLine(line)) {
            continue;
        }
        Entry entry = parseEntry(trimmed(line));
        if (!entry.problem.empty()) {
            map.problems_.push_back("line " + std::to_string(number) + ": " + entry.problem);
            continue;
        }
        // The last line for a port counts, as a person adding one below would expect.
        map.devices_[entry.port] = std::move(entry.device);
    }
    return map;
}

std::string PortMap::device(int port) const {
    const auto it = devices_.find(port);
    return it == devices_.end() ? std::string() : it->second;
}

void PortMap::setDevice(int port, const std::string& device) {
    const std::string line = "COM" + std::to_string(port) + " = " + device;
    bool placed = false;
    std::vector<std::string> kept;
    for (const std::string& old : lines_) {
        if (isEntryLine(old)) {
            const Entry entry = parseEntry(trimmed(old));
            if (entry.problem.empty() && entry.port == port) {
                // The first line for the port is replaced where it stands and later ones are
                // dropped. With COM3, COM4, COM3 in the file, setting port 3 leaves COM3, COM4.
                if (!placed) {
                    // The person's note stays with the port it was written for.
                    const auto comment = commentStart(old);
                    kept.push_back(comment == std::string::npos
                                       ? line
                                       : line + "   " + trimmed(old.substr(comment)));
                    placed = true;
                }
                continue;
            }
        }
        kept.push_back(old);
    }
    if (!placed) {
        // The heading is written only into a map without lines, so a file that already has text
        // gets no second one.
        if (kept.empty()) {
            kept.push_back(
                "# The device behind each COM number of the Dravlin programs, one a line:");
            kept.push_back("# COMn = /dev/serial/by-id/... (or /dev/ttyUSB0, /dev/ttyACM0, ...)");
        }
        kept.push_back(line);
    }
    lines_ = std::move(kept);
    // Kept in step with lines_, so device() answers the new choice before anything is saved.
    devices_[port] = device;
}

std::string PortMap::save(const std::string& file) const {
    namespace fs = std::filesystem;
    const fs::path target(file);
    std::error_code error;
    if (target.has_parent_path()) {
        // A folder that already exists is no error here.
        fs::create_directories(target.parent_path(), error);
        if (error) {
            return target.parent_path().string() + ": " + systemReason(error.value());
        }
    }
    // Beside the target, so the rename stays on one file system and replaces it in one step.
    const fs::path temporary = target.string() + ".new";
    {
        // The stream lives in its own block so that the file is closed before it is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines_) {
            out << line << '\n';
        }
        // Writes are buffered, and a full disk may show only at the flush; the test has to come
        // after it.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, error);
            return temporary.string() + ": cannot be written";
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        // A second code, because remove() would overwrite the rename's error, which the message
        // below still needs.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return file + ": " + systemReason(error.value());
    }
    return {};
}

std::string resolvePortDevice(int port) {
    const std::string variable = environment(("DRAVLIN_COM" + std::to_string(port)).c_str());
    if (!variable.empty()) {
        return variable;
    }
    if (const std::string file = PortMap::defaultFile(); !file.empty()) {
        if (std::string mapped = PortMap::load(file).device(port); !mapped.empty()) {
            return mapped;
        }
    }
    // The system counts its serial ports from 0: COM1 is /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(port - 1);
}

} // namespace dravlin
