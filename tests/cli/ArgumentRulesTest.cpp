// What the command line takes for the register, checked before the port is opened: the device
// named does not exist and the transcript asked for is never created, so a refusal proves that
// nothing reached the line.
#include "CliProcess.h"

using namespace clitest;

namespace {

const std::string kNoDevice = "/dev/dravlin-no-such-device";
constexpr int kNoSuchDevice = 11; // link error 1, the port could not be opened

struct Refused {
    std::vector<std::string> words;
    std::string error; // after "dravlin: "
};

void expectRefusedBeforeThePortOpens(const std::vector<Refused>& cases) {
    const auto record = scratch("never.txt");
    for (const Refused& c : cases) {
        std::vector<std::string> args = {"--port", kNoDevice, "--record", record.string()};
        args.insert(args.end(), c.words.begin(), c.words.end());
        SCOPED_TRACE(testing::PrintToString(c.words));
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "dravlin: " + c.error + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(record));
    }
}

std::string rateError(int rate, const std::string& shown) {
    return "RATE " + std::to_string(rate) + shown +
           " is not a percentage from 0 to 100 with at most two decimals, as 20 or 8.50";
}

} // namespace

// The screens' lenient amount reading made 2.00 % of "2O", 11.00 % of "1e1", 0.00 % of "ten" and
// 5.00 % of "-5"; on a fiscal register each write is kept in its fiscal memory.
TEST(ArgumentRulesTest, ARateThatIsNotExactlyAPercentageIsAUsageError) {
    std::vector<Refused> cases;
    for (const char* rate : {"2O", "1e1", "ten", "-5", "+5", "5.001", "100.01", "101", "5.", ".5",
                             "0x10", "5%", "8,5,0", "", " 5", "99999999999"}) {
        cases.push_back(
            {{"rates", "write", "20", rate}, rateError(2, std::string(" \"") + rate + "\"")});
    }
    // A value that could act on the terminal is not printed back.
    cases.push_back({{"rates", "write", "\x1B[2J"}, rateError(1, "")});
    cases.push_back({{"rates", "write", "\xD9\xA1"}, rateError(1, "")}); // an Arabic-Indic one
    expectRefusedBeforeThePortOpens(cases);
}

TEST(ArgumentRulesTest, EveryFormOfAPercentageIsTakenAndWrittenExactly) {
    for (const char* rate : {"20", "8.5", "8,50", "0", "100", "007.25"}) {
        const CliRun run = runCli({"--port", kNoDevice, "rates", "write", rate});
        EXPECT_EQ(run.exitCode, kNoSuchDevice) << rate << ": " << run.err;
    }
    simtest::SimProcess sim(simArgs());
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    ASSERT_EQ(
        runCli({"--port", sim.device(), "rates", "write", "20", "8,5", "0.01", "10"}).exitCode, 0);
    const CliRun read = runCli({"--port", sim.device(), "rates", "read"});
    EXPECT_EQ(read.out,
              "A 20.00  G 8.50  D 0.01  Dj 10.00  E 0.00  Z 0.00  I 0.00  J 0.00  K 0.00\n");
}

// Windows-1250 has no byte for these: the text is refused by name, never sent as "?".
TEST(ArgumentRulesTest, ACharacterTheCodePageLacksOrTextThatIsNotUtf8IsRefusedByName) {
    const std::string outside = "holds \"\xD0\x96\" (U+0416), a character Windows-1250 cannot hold";
    expectRefusedBeforeThePortOpens({
        {{"header", "write", "Kasa \xD0\x96"}, "line 1 " + outside},
        {{"header", "write", "ok", "\xF0\x9F\x98\x80"},
         "line 2 holds \"\xF0\x9F\x98\x80\" (U+1F600), a character Windows-1250 cannot hold"},
        {{"articles", "erase", "\xD0\x96ito"}, "NAME " + outside},
        {{"send", "#l1\x1F\xD0\x96\n"}, "RAW " + outside},
        // Overlong forms of "/" and NUL, a surrogate, beyond U+10FFFF, a cut and a stray byte.
        {{"header", "write", "a\xC0\xAF"}, "line 1 is not valid UTF-8 (byte 0xC0 at 2)"},
        {{"header", "write", "\xC0\x80"}, "line 1 is not valid UTF-8 (byte 0xC0 at 1)"},
        {{"send", "$c\xE0\x80\xAF"}, "RAW is not valid UTF-8 (byte 0xE0 at 3)"},
        {{"articles", "erase", "\xED\xA0\x80"}, "NAME is not valid UTF-8 (byte 0xED at 1)"},
        {{"header", "write", "\xF4\x90\x80\x80"}, "line 1 is not valid UTF-8 (byte 0xF4 at 1)"},
        {{"header", "write", "\xC4"}, "line 1 is not valid UTF-8 (byte 0xC4 at 1)"},
        {{"header", "write", "\x8C"}, "line 1 is not valid UTF-8 (byte 0x8C at 1)"},
    });
}

// The texts by the text rule, a raw request by the raw rule; both before the port opens.
TEST(ArgumentRulesTest, ATextOrARequestWithAByteItMayNotCarryIsRefused) {
    std::vector<Refused> cases;
    char hex[8];
    for (int byte = 0x01; byte <= 0x7F; byte = byte == 0x1F   ? 0x5C
                                               : byte == 0x5C ? 0x7F
                                                              : byte + 1) {
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(byte));
        const std::string text = std::string("Ka") + static_cast<char>(byte) + "fa";
        const std::string rule = std::string(", which no text for the register may carry (a "
                                             "control byte, DEL or a backslash)");
        cases.push_back(
            {{"header", "write", text}, "line 1 holds the byte " + std::string(hex) + rule});
        cases.push_back(
            {{"articles", "erase", text}, "NAME holds the byte " + std::string(hex) + rule});
    }
    for (const char byte : {'\x1B', '\\', '\x11', '\x13'}) {
        std::snprintf(hex, sizeof hex, "0x%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(byte)));
        cases.push_back({{"send", std::string("$c") + byte + "#k"},
                         "komanda sadrzi nedozvoljen znak " + std::string(hex)});
    }
    expectRefusedBeforeThePortOpens(cases);
}

// The other numbers of the command line already had exact forms; the same kinds of mistake are
// refused there too, before the port opens.
TEST(ArgumentRulesTest, EveryOtherNumberIsReadExactly) {
    std::vector<Refused> cases;
    for (const char* when : {"2O26-01-01 10:00", "-2026-01-01 10:00", "2026-01-01 1e:00",
                             "2026-02-30 10:00", "2026-01-01 24:00", "+2026-1-1 10:00"}) {
        cases.push_back({{"clock", "set", when},
                         std::string("\"") + when +
                             "\" is no date and time from 2000 to 2099 as YYYY-MM-DD HH:MM"});
    }
    for (const char* day : {"2026-1-5", "2026-01-0x", "-026-01-05", "2026-04-31"}) {
        cases.push_back({{"report", "periodic", "2026-01-01", day},
                         "FROM and TO are days from 2000 to 2099 as YYYY-MM-DD"});
    }
    for (const char* lines : {"1,x", "-1", "6", "1.5", "0", "1,,2", "+2"}) {
        cases.push_back({{"header", "write", "--double", lines, "a"},
                         "--double takes line numbers 1 to 5, as 1,3"});
    }
    for (const char* baud : {"19200.0", "1e4", "+9600", "9600 "}) {
        cases.push_back({{"--baud", baud, "status"},
                         std::string("--baud takes 19200 or 9600, not \"") + baud + "\""});
    }
    for (const char* port : {"COM1e1", "COM+1", "COM0", "COM100", "COM1.0"}) {
        cases.push_back(
            {{"--port", port, "status"},
             std::string("--port takes COM1..COM99, a device path or a network address, not \"") +
                 port + "\""});
    }
    for (const char* area : {"1.0", "-1", "4", "+2"}) {
        cases.push_back({{"memory", area, "dump.bin"},
                         "usage: dravlin memory program|protected|fiscal|application FILE"});
    }
    expectRefusedBeforeThePortOpens(cases);
}
