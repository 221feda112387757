/*
 * Lists the serial devices found under a root folder: first the by-id links in name order, then
 * the ttyUSB, ttyACM and ttyS nodes by number. The root serves only the lookup, and the returned
 * paths start at /dev whatever it is. A folder that cannot be opened adds nothing. An adapter with
 * a by-id link can appear twice, once by link and once by node.
 */
#include "SerialDevices.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Names with a prefix, ordered by the number after it.
struct Numbered {
    std::string name;
    long number;
};

std::vector<std::string> namesWithPrefix(const fs::path& folder, std::string_view prefix) {
    std::vector<Numbered> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // A name equal to the bare prefix is skipped too, so digits is never empty when it reaches
        // stol.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string digits = name.substr(prefix.size());
        // Names with other characters after the prefix are left out, and the limit of six digits
        // keeps stol within range.
        if (!std::all_of(digits.begin(), digits.end(),
                         [](char c) { return c >= '0' && c <= '9'; }) ||
            digits.size() > 6) {
            continue;
        }
        found.push_back({name, std::stol(digits)});
    }
    // By number ttyS2 comes before ttyS10; sorted as text it would come after.
    std::sort(found.begin(), found.end(),
              [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
    std::vector<std::string> names;
    for (auto& item : found) {
        names.push_back(std::move(item.name));
    }
    return names;
}

// A ttyS port the kernel made without hardware hangs on the platform bus only.
bool hasRealUart(const fs::path& root, const std::string& name) {
    std::error_code error;
    // The last part of the link's target names the bus. A missing link counts as no hardware.
    const fs::path subsystem =
        fs::read_symlink(root / "sys/class/tty" / name / "device/subsystem", error);
    return !error && subsystem.filename() != "platform";
}

} // namespace

std::vector<SerialDevice> findSerialDevices(const fs::path& root) {
    std::vector<SerialDevice> devices;
    const fs::path dev = root / "dev";
    std::error_code error;
    std::vector<std::string> byId;
    for (const auto& entry : fs::directory_iterator(dev / "serial/by-id", error)) {
        byId.push_back(entry.path().filename().string());
    }
    std::sort(byId.begin(), byId.end());
    for (const std::string& name : byId) {
        std::error_code linkError;
        // The target is read as written: ../../ttyUSB0 gives the label "name (ttyUSB0)", and an
        // unreadable link leaves the name alone.
        const fs::path target = fs::read_symlink(dev / "serial/by-id" / name, linkError);
        const std::string now = linkError ? std::string() : target.filename().string();
        devices.push_back(
            {"/dev/serial/by-id/" + name, now.empty() ? name : name + " (" + now + ")"});
    }
    for (const std::string_view prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        for (const std::string& name : namesWithPrefix(dev, prefix)) {
            if (prefix == "ttyS" && !hasRealUart(root, name)) {
                continue;
            }
            devices.push_back({"/dev/" + name, "/dev/" + name});
        }
    }
    return devices;
}
