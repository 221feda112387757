// The device behind each COM number: the variable, the user's map, the default, and the map file
// as a person edits it and as the tester rewrites it.
#include "PortMap.h"
#include "ComPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdlib.h>

using namespace dravlin;

namespace {

namespace fs = std::filesystem;

// A configuration folder of its own for each test, so the user's map never plays a part.
class PortMapFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/dravlin-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The old value is copied before setenv replaces it, since the pointer from getenv need
        // not stay valid after that.
        if (const char* saved = getenv("XDG_CONFIG_HOME")) {
            savedConfig = saved;
        }
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        // The path the default lookup arrives at under the new XDG_CONFIG_HOME. Only the outer
        // folder exists so far, so each test starts without a map.
        file = (folder / "dravlin" / "ports").string();
    }
    void TearDown() override {
        fs::remove_all(folder);
        if (savedConfig) {
            ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        // Clears the variables even when a test ends early. A test that sets one for another port
        // has to add its name here, or the value reaches later tests.
        for (const char* name : {"DRAVLIN_COM1", "DRAVLIN_COM3"}) {
            ::unsetenv(name);
        }
    }

    void writeMap(const std::string& text) const {
        fs::create_directories(fs::path(file).parent_path());
        // The temporary stream truncates the old map and closes at the end of the statement, so
        // the text is in the file before the next read.
        std::ofstream(file) << text;
    }
    std::string readMap() const {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder;
    std::string file;
    // Empty when the variable was not set at all, which TearDown restores differently from a
    // variable set to an empty text.
    std::optional<std::string> savedConfig;
};

} // namespace

// Without a variable or a map line, COMn falls to /dev/ttyS(n-1): COM3 gives ttyS2 and COM1 gives
// ttyS0.
TEST_F(PortMapFile, TheVariableThenTheMapThenTheFirstSerialPorts) {
    const struct {
        const char* name;
        const char* map; // nullptr: no file
        int port;
        const char* variable; // nullptr: unset
        const char* device;
    } cases[] = {
        {"no map, no variable", nullptr, 3, nullptr, "/dev/ttyS2"},
        {"the map", "COM3 = /dev/ttyUSB7\n", 3, nullptr, "/dev/ttyUSB7"},
        {"the variable before the map", "COM3 = /dev/ttyUSB7\n", 3, "/dev/pts/9", "/dev/pts/9"},
        {"an empty variable is unset", "COM3 = /dev/ttyUSB7\n", 3, "", "/dev/ttyUSB7"},
        {"an empty variable, no map", nullptr, 3, "", "/dev/ttyS2"},
        {"COM3's line leaves COM1 alone", "COM3 = /dev/ttyUSB7\n", 1, nullptr, "/dev/ttyS0"},
        {"the variable without a map", nullptr, 1, "/dev/ttyACM0", "/dev/ttyACM0"},
    };
    for (const auto& c : cases) {
        // Removes the map of the previous row; otherwise a row with no file would still read it.
        fs::remove_all(folder / "dravlin");
        if (c.map) {
            writeMap(c.map);
        }
        const std::string variable = "DRAVLIN_COM" + std::to_string(c.port);
        // An empty text is not nullptr, so those rows really set the variable to nothing instead
        // of removing it.
        if (c.variable) {
            ::setenv(variable.c_str(), c.variable, 1);
        } else {
            ::unsetenv(variable.c_str());
        }
        EXPECT_EQ(resolvePortDevice(c.port), c.device) << c.name;
        // ComPort must name the same device as the resolver, whichever of the three sources
        // supplied it.
        EXPECT_EQ(ComPort::devicePath(c.port), c.device) << c.name;
        ::unsetenv(variable.c_str());
    }
}

// A map changed while the program runs counts at the next open.
TEST_F(PortMapFile, TheMapIsReadAtEveryResolution) {
    writeMap("COM1 = /dev/ttyUSB0\n");
    EXPECT_EQ(resolvePortDevice(1), "/dev/ttyUSB0");
    writeMap("COM1 = /dev/ttyUSB1\n");
    EXPECT_EQ(resolvePortDevice(1), "/dev/ttyUSB1");
}

TEST_F(PortMapFile, AHandEditedFileCountsWhatItCanAndNamesTheRest) {
    writeMap("# my register\n"
             "\n"
             "COM1 = /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0\n"
             "   com2=/dev/ttyACM0   \n"
             "COM4 /dev/ttyUSB1\n"
             "COM0 = /dev/ttyS9\n"
             "COM5 =\n"
             "COMx = /dev/ttyUSB2\n"
             "\t# indented comment\n"
             "COM6 = /dev/my adapter\n"
             "COM1 = /dev/ttyUSB3\n");
    const PortMap map = PortMap::load(file);
    EXPECT_EQ(map.device(1), "/dev/ttyUSB3") << "the last line for a port counts";
    // The prefix may be lower case, and spaces around the line or missing around '=' do not
    // matter.
    EXPECT_EQ(map.device(2), "/dev/ttyACM0");
    // A rejected line leaves its port with an empty device, just like a port the file never
    // mentions.
    EXPECT_EQ(map.device(4), "");
    EXPECT_EQ(map.device(5), "");
    EXPECT_EQ(map.device(6), "/dev/my adapter");
    EXPECT_EQ(map.problems(), (std::vector<std::string>{
                                  "line 5: expected COMn = device",
                                  "line 6: no port number COM1..COM255 before '='",
                                  "line 7: no device after '='",
                                  "line 8: no port number COM1..COM255 before '='",
                              }));
}

// A note after the device is the person's, never part of the path: every program reads the map
// through this one reader.
TEST_F(PortMapFile, AHashAfterTheDeviceStartsAComment) {
    writeMap("COM1 = /dev/pts/2   # emulator\n"
             "COM2 = /dev/ttyUSB0# no space before\n"
             "COM3 =   # only a note\n"
             "COM4 = tcp://127.0.0.1:4001 # over the network\n"
             "COM5 = /dev/my adapter\t#\ttab\n");
    const PortMap map = PortMap::load(file);
    EXPECT_EQ(map.device(1), "/dev/pts/2");
    EXPECT_EQ(map.device(2), "/dev/ttyUSB0");
    // Once the note is cut off nothing is left, so the line is reported like one that ends at '='.
    EXPECT_EQ(map.device(3), "");
    EXPECT_EQ(map.device(4), "tcp://127.0.0.1:4001");
    EXPECT_EQ(map.device(5), "/dev/my adapter");
    EXPECT_EQ(map.problems(), (std::vector<std::string>{"line 3: no device after '='"}));
    EXPECT_EQ(resolvePortDevice(1), "/dev/pts/2");

    // A port chosen again keeps its note.
    PortMap changed = PortMap::load(file);
    changed.setDevice(1, "/dev/pts/7");
    EXPECT_EQ(changed.save(file), "");
    // Only the device text is replaced: the three spaces before the hash survive too.
    EXPECT_EQ(readMap().substr(0, readMap().find('\n')), "COM1 = /dev/pts/7   # emulator");
    EXPECT_EQ(resolvePortDevice(1), "/dev/pts/7");
}

TEST_F(PortMapFile, AMissingFileIsAnEmptyMap) {
    // No file is a normal state, not a problem to report.
    const PortMap map = PortMap::load(file);
    EXPECT_EQ(map.device(1), "");
    EXPECT_TRUE(map.problems().empty());
}

// Saving rewrites the port's line in place and keeps every other line, comments and lines it did
// not understand included.
TEST_F(PortMapFile, WritingKeepsTheOtherLines) {
    writeMap("# mine\n"
             "COM1 = /dev/ttyUSB0\n"
             "COM2 = /dev/ttyACM0\n"
             "oops\n"
             "COM2 = /dev/ttyACM1\n");
    PortMap map = PortMap::load(file);
    // COM2 has two lines. The first takes the new device and the second is dropped, because left
    // in place it would win at the next load.
    map.setDevice(2, "/dev/serial/by-id/usb-Prolific-if00-port0");
    // COM7 has no line yet, so it is added at the end.
    map.setDevice(7, "/dev/ttyUSB4");
    EXPECT_EQ(map.save(file), "");
    EXPECT_EQ(readMap(), "# mine\n"
                         "COM1 = /dev/ttyUSB0\n"
                         "COM2 = /dev/serial/by-id/usb-Prolific-if00-port0\n"
                         "oops\n"
                         "COM7 = /dev/ttyUSB4\n");
    // Saving goes through this sibling file, which must not stay behind after a success.
    EXPECT_FALSE(fs::exists(file + ".new"));
    EXPECT_EQ(resolvePortDevice(2), "/dev/serial/by-id/usb-Prolific-if00-port0");
}

// The first save makes the folder and a file that says what it is.
TEST_F(PortMapFile, TheFirstSaveMakesTheFolderAndExplainsTheFile) {
    PortMap map = PortMap::load(file);
    map.setDevice(1, "/dev/ttyUSB0");
    EXPECT_EQ(map.save(file), "");
    // The two explaining lines come only with a new file; a map that already exists is saved
    // without them.
    EXPECT_EQ(readMap(),
              "# The device behind each COM number of the Dravlin programs, one a line:\n"
              "# COMn = /dev/serial/by-id/... (or /dev/ttyUSB0, /dev/ttyACM0, ...)\n"
              "COM1 = /dev/ttyUSB0\n");
}

TEST_F(PortMapFile, AFileThatCannotBeWrittenSaysWhy) {
    writeMap("");
    // A folder with something in it takes the name of the sibling file, so opening that for
    // writing fails, even for root, whom file permissions would not stop.
    fs::create_directories(file + ".new/blocker");
    PortMap map = PortMap::load(file);
    map.setDevice(1, "/dev/ttyUSB0");
    // save reports failure through its returned text, which names the path; an empty text means
    // success.
    EXPECT_EQ(map.save(file), file + ".new: cannot be written");
    EXPECT_EQ(readMap(), "") << "the old file stays whole";
}

TEST(PortMapLocation, TheUsersConfigurationFolder) {
    const struct {
        const char* xdg; // nullptr: unset
        const char* home;
        const char* file;
    } cases[] = {
        {"/cfg", "/home/ana", "/cfg/dravlin/ports"},
        {nullptr, "/home/ana", "/home/ana/.config/dravlin/ports"},
        {"", "/home/ana", "/home/ana/.config/dravlin/ports"},
        {"relative/cfg", "/home/ana", "/home/ana/.config/dravlin/ports"},
    };
    const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    const char* savedXdg = getenv("XDG_CONFIG_HOME");
    // The text is copied because the setenv calls in the loop may invalidate the pointer.
    const std::string keptXdg = savedXdg ? savedXdg : "";
    for (const auto& c : cases) {
        if (c.xdg) {
            ::setenv("XDG_CONFIG_HOME", c.xdg, 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(PortMap::defaultFile(), c.file) << (c.xdg ? c.xdg : "unset");
    }
    ::setenv("HOME", savedHome.c_str(), 1);
    // The old pointer serves only to tell set from unset; the value itself comes from the copy.
    if (savedXdg) {
        ::setenv("XDG_CONFIG_HOME", keptXdg.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}
