// Each command against dravlin-sim: the requests it puts on the line, which are the tester screen's
// for the same job, and what it prints for a person and for a script.
#include "CliProcess.h"

#include "ProtocolDecoder.h"
#include "Transcript.h"

#include <fstream>

using namespace clitest;

namespace {

// The request payloads of a transcript, without the ENQ polls.
std::vector<std::string> sentPayloads(const std::filesystem::path& transcript) {
    // A transcript is read as bytes, so the file is opened in binary and no line ending is
    // translated on the way in.
    std::ifstream in(transcript, std::ios::binary);
    const dravlin::TranscriptContent content = dravlin::readTranscript(in);
    std::vector<std::string> payloads;
    for (const dravlin::LineEvent& event : content.events) {
        // Received events are dropped as well as the polls. An ENQ is the single byte 0x05 and not
        // a frame, so it is filtered out before decodeFrame, which is given whole frames here.
        if (event.direction == dravlin::LineDirection::Sent && event.bytes != "\x05") {
            payloads.push_back(dravlin::decodeFrame(event.bytes).payload);
        }
    }
    // The payloads keep the order of the transcript, so a comparison with a case's list also
    // checks the order of the requests.
    return payloads;
}

// In a case's arguments: a scratch file the command may write, and the test data folder.
constexpr const char* kScratchFile = "@scratch";
// The mark includes the slash, and so does the text put in its place: "@data/one-article.txt"
// becomes the CLI_TEST_DATA folder, "/" and "one-article.txt".
constexpr const char* kDataFolder = "@data/";

// One row of the table. The row is run twice, each time on a new register: once for the human
// output and the requests on the line, once with --json. The fields args, human and json may hold
// the two placeholders above, because the test passes them through filled(); sim, before and
// requests are used as they stand.
struct CommandCase {
    std::vector<std::string> sim;    // the emulator's options beyond the roll and a short busy time
    std::vector<std::string> before; // a command run first, when the job needs something there
    // Must hold at least one word: args[0] is read without a check, for the trace label and as the
    // value expected for "command" in the JSON object.
    std::vector<std::string> args;
    // As the tester's screen sends them for the same job (the log-on ENQ comes first for both).
    std::vector<std::string> requests;
    // Looked for with a line feed added, so it must reach the end of its line, though it may start
    // inside one: "2026-12-16 10:30" would also match at the end of a longer line.
    std::string human; // a line of the human output
    // Looked for anywhere in the output, so a row can give just the keys that matter to it. They
    // must stand there in this order with nothing between them.
    std::string json;  // a part of the JSON object
};

// The register's clock is set to 2026-12-16 10:30 before each case, so the jobs that send it
// back (the daily report, the tax rates) send these digits.
const std::vector<CommandCase> kCases = {
    {{},
     {},
     {"status"},
     {"$c", "$y1\x1F", "$y2\x1F"},
     "sat kase: 2026-12-16 10:30",
     R"("loggedOn":true,"clock":"2026-12-16 10:30","logo":false,"advertLines":false)"},
    {{}, {}, {"clock"}, {"$c"}, "2026-12-16 10:30", R"("year":2026,"month":12,"day":16,"hour":10)"},
    {{},
     {},
     {"clock", "set", "2027-01-02 03:04"},
     {"#c27\x1F"
      "1\x1F"
      "2\x1F"
      "3\x1F"
      "4\x1F"},
     "sat kase postavljen na 2027-01-02 03:04",
     R"("clock":"2027-01-02 03:04")"},
    {{},
     {},
     {"totals"},
     {"$t"},
     "stopa A: 0.00",
     R"("rate1":{"hundredths":0,"text":"0.00"},"rate2":{"hundredths":0,"text":"0.00"})"},
    {{},
     {},
     {"report", "daily"},
     {"$c", "#z26\x1F"
            "12\x1F"
            "16\x1F"
            "10\x1F"
            "30\x1F"},
     "dnevni izvestaj odstampan (2026-12-16 10:30)",
     R"("report":"daily","clock":"2026-12-16 10:30")"},
    {{}, {}, {"report", "snapshot"}, {"#w"}, "presek stanja odstampan", R"("report":"snapshot")"},
    {{},
     {"report", "daily"},
     {"report", "periodic", "2026-12-01", "2026-12-16", "--fiscal"},
     {"#o1\x1F"
      "26\x1F"
      "12\x1F"
      "1\x1F"
      "26\x1F"
      "12\x1F"
      "16\x1F"},
     "fiskalni periodicni izvestaj 2026-12-01 - 2026-12-16 odstampan",
     R"("from":"2026-12-01","to":"2026-12-16","fiscal":true)"},
    {{},
     {"report", "daily"},
     {"report", "periodic", "2026-12-01", "2026-12-16"},
     {"#o0\x1F"
      "26\x1F"
      "12\x1F"
      "1\x1F"
      "26\x1F"
      "12\x1F"
      "16\x1F"},
     "nefiskalni periodicni izvestaj 2026-12-01 - 2026-12-16 odstampan",
     R"("fiscal":false)"},
    {{},
     {},
     {"articles", "erase", "Hleb beli"},
     {"#dHleb beli\n"},
     "artikal Hleb beli obrisan",
     R"("erased":"Hleb beli")"},
    {{}, {}, {"articles", "erase", "--all"}, {"%a"}, "svi artikli obrisani", R"("erased":"all")"},
    {{},
     {},
     {"header", "read"},
     {"$h"},
     "1 [2x] DRAVLIN",
     R"("lines":[{"text":"DRAVLIN","double":true},{"text":"Virtuelna kasa","double":false})"},
    {{},
     {},
     {"header", "write", "--double", "1", "DRAVLIN", "Kasa"},
     {"#hDRAVLIN\nKasa\n\n\n\n1\x1F"
      "0\x1F"
      "0\x1F"
      "0\x1F"
      "0\x1F"},
     "zaglavlje upisano",
     R"("written":true)"},
    {{},
     {},
     {"rates", "read"},
     {"$v"},
     "A 20.00  G 10.00  D 0.00  Dj 0.00  E 0.00  Z 0.00  I 0.00  J 0.00  K 0.00",
     R"("rate1":{"hundredths":2000,"text":"20.00"},"rate2":{"hundredths":1000,"text":"10.00"})"},
    {{},
     {},
     {"rates", "write", "20", "10,5"},
     {"$c", "#v26\x1F"
            "12\x1F"
            "16\x1F"
            "10\x1F"
            "30\x1F"
            "2000\t1050\t0\t0\t0\t0\t0\t0\t0\t"},
     "poreske stope upisane",
     R"("rate2":{"hundredths":1050,"text":"10.50"})"},
    {{"--articles", "2"},
     {},
     {"articles", "read", kScratchFile},
     {"$o\n4\x1F", "$o\n2\x1F", "$oHleb beli\n4\x1F"},
     "2 artikala snimljeno u @scratch",
     R"("articles":2,"file":"@scratch")"},
    {{"--articles", "0"},
     {},
     {"articles", "load", "@data/one-article.txt"},
     {"#rHleb\n4550\t2\x1F"
      "0\x1F"},
     "1 artikala poslato, 0 odbijeno",
     R"("sent":1,"refused":0)"},
    {{},
     {},
     {"memory", "fiscal", kScratchFile},
     {"$q2\x1F", "$q2\x1F"
                 "128\x1F"
                 "0\t"},
     "64 bajtova snimljeno u @scratch",
     R"("area":"fiscal","bytes":64,"file":"@scratch")"},
    {{},
     {},
     {"send", "$y1\x1F"},
     {"$y1\x1F"},
     "< done, status 0: Operacija je uspesna",
     R"("code":"$y","name":"readLogoEnabled","reply":"$Y0\u001F","verdict":"done","status":0)"},
};

// A fresh register with its clock at 2026-12-16 10:30 and what the case needs before it: a case
// never finds what an earlier one left.
class PreparedSim {
public:
    // Brings the register to the row's starting point in a fixed order: the emulator starts, its
    // clock is set, then the row's own preparation runs. A googletest ASSERT cannot be used in a
    // constructor, so a failed start is recorded with ADD_FAILURE and the constructor returns;
    // device() is then empty, and the test body goes on with it.
    explicit PreparedSim(const CommandCase& row) : sim_(simArgs(withBusy(row.sim))) {
        if (sim_.device().empty()) {
            ADD_FAILURE() << sim_.startText();
            return;
        }
        // Run without --record, as is the preparation below, so these requests stay out of the
        // transcript that is compared with the row's list.
        const CliRun setClock =
            runCli({"--port", sim_.device(), "clock", "set", "2026-12-16 10:30"});
        EXPECT_EQ(setClock.exitCode, 0) << setClock.err;
        // Comes after the clock is set, so that a daily report made here carries 2026-12-16 and
        // falls inside the range 2026-12-01 to 2026-12-16 that the periodic rows ask for.
        if (!row.before.empty()) {
            std::vector<std::string> before{"--port", sim_.device()};
            before.insert(before.end(), row.before.begin(), row.before.end());
            const CliRun first = runCli(before);
            EXPECT_EQ(first.exitCode, 0) << first.err;
        }
    }
    const std::string& device() const { return sim_.device(); }

private:
    // The options are taken by value: the row in the constant table stays as it is, and the extra
    // pair is added to the copy.
    static std::vector<std::string> withBusy(std::vector<std::string> options) {
        options.insert(options.end(), {"--busy-ms", "10"});
        return options;
    }

    // Built in the initializer list, so the emulator has been started before the constructor's
    // body asks for its device.
    simtest::SimProcess sim_;
};

// The placeholders of a text filled in.
std::string filled(std::string text, const std::string& scratchFile) {
    // The two pairs are a temporary list that lives as long as the loop, so the references mark
    // and value stay valid in it. The scratch mark is replaced first, then the data folder.
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{kScratchFile, scratchFile},
          std::pair<std::string, std::string>{kDataFolder, std::string(CLI_TEST_DATA) + "/"}}) {
        // The search goes on after the inserted value and not inside it. If a path happened to
        // contain the mark itself, starting again at the same place would replace it without end.
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
            text.replace(at, mark.size(), value);
            at += value.size();
        }
    }
    // A text without a mark comes back unchanged, so callers can pass every argument and every
    // expected line through here.
    return text;
}

// For each row the human run comes first and leaves a transcript, from which the requests are
// checked; the JSON run follows and is checked by its output alone.
TEST(CommandsOnSimTest, EachCommandSendsTheScreensRequestsAndPrintsItsResult) {
    const auto transcript = scratch("command.txt");
    // One pair of paths serves all the rows. Both are removed after the loop, and a row that has
    // no use for the scratch file simply leaves it alone.
    const auto written = scratch("command-file");
    for (const CommandCase& row : kCases) {
        // The label is the first one or two words, such as "report daily"; the length is checked
        // first because "status" and "clock" stand alone.
        SCOPED_TRACE(row.args[0] + (row.args.size() > 1 ? " " + row.args[1] : ""));
        {
            // The block ends this register before the next one is built. The second run needs a
            // new one: erasing "Hleb beli" twice on the same register would find no such article
            // the second time and be refused.
            PreparedSim sim(row);
            std::vector<std::string> human{"--port", sim.device(), "--record", transcript.string()};
            for (const std::string& arg : row.args) {
                human.push_back(filled(arg, written.string()));
            }
            const CliRun run = runCli(human);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            // The expected text is filled in the same way as the arguments, so a row that names
            // @scratch is compared with the real path the command was given.
            EXPECT_NE(run.out.find(filled(row.human, written.string()) + "\n"), std::string::npos)
                << run.out;
            EXPECT_EQ(run.err, "");
            // The whole lists are compared: a request too many, one missing or two in another
            // order fails the row, even if the printed result is right.
            EXPECT_EQ(sentPayloads(transcript), row.requests);
        }
        PreparedSim sim(row);
        std::vector<std::string> json{"--port", sim.device(), "--json"};
        for (const std::string& arg : row.args) {
            json.push_back(filled(arg, written.string()));
        }
        const CliRun scripted = runCli(json);
        EXPECT_EQ(scripted.exitCode, 0) << scripted.out;
        // rfind with position 0 can match only at the start, so this asks that "command" is the
        // first key of the object and not merely somewhere in it.
        EXPECT_EQ(scripted.out.rfind("{\"command\":\"" + row.args[0] + "\"", 0), 0u)
            << scripted.out;
        EXPECT_NE(scripted.out.find(filled(row.json, written.string())), std::string::npos)
            << scripted.out;
        // Exactly one line feed: a script can read one line and have the whole answer.
        EXPECT_EQ(std::count(scripted.out.begin(), scripted.out.end(), '\n'), 1) << scripted.out;
    }
    std::filesystem::remove(transcript);
    std::filesystem::remove(written);
}

// Both refusals come from the register, so both exit with 3, but they are told in different
// places: on stderr for a person, and as an object on stdout with --json.
TEST(CommandsOnSimTest, ARefusalNamesTheRegistersStatusForAPersonAndForAScript) {
    simtest::SimProcess sim(simArgs());
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const CliRun human =
        runCli({"--port", sim.device(), "report", "periodic", "2026-12-16", "2026-12-01"});
    EXPECT_EQ(human.exitCode, 3);
    EXPECT_EQ(human.out, "");
    EXPECT_EQ(human.err, "dravlin: kasa je odbila komandu, status 80: Pogresan datum ili brojevi "
                         "dnevnih izv.u periodicnom izvestaju\n");
    // No article is called "Nema", so the erase is refused with status 20. The same number stands
    // in the object as "code", next to the text.
    const CliRun json = runCli({"--port", sim.device(), "--json", "articles", "erase", "Nema"});
    EXPECT_EQ(json.exitCode, 3);
    EXPECT_EQ(json.out, R"({"command":"articles","error":{"kind":"refused","code":20,)"
                        R"("text":"kasa je odbila komandu, status 20: Izabran je nepostojeci )"
                        R"(artikal"}})"
                        "\n");
}

// COM1 through the user's port map, as every program of ours resolves it; a line the map cannot
// use is named, as the tester names it at "Povezi", and the others count.
TEST(CommandsOnSimTest, ThePortMapChoosesTheDeviceAndItsBadLinesAreNamed) {
    simtest::SimProcess sim(simArgs());
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const auto config = scratch("xdg");
    std::filesystem::create_directories(config / "dravlin");
    // The first line maps COM1 to the emulator. The second has no "=" and is the one to be named
    // in the message.
    writeFile(config / "dravlin" / "ports", "COM1 = " + sim.device() + "\nCOM2 /dev/ttyS9\n");
    // An unset variable and an empty one are both remembered as "", and both are put back as
    // unset.
    const std::string before = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Cleared so that a value from the shell the tests were started in takes no part in choosing
    // the device.
    unsetenv("DRAVLIN_COM1");
    // No --port here, unlike the other runs: the device has to come from the map.
    const CliRun run = runCli({"clock"});
    // Put back before the checks below, so that the other tests of this process get their own
    // setting again whatever the checks find.
    before.empty() ? unsetenv("XDG_CONFIG_HOME") : setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The message must begin with the path of the map and the number of the bad line; the exit
    // status stays 0 because the usable line was enough.
    EXPECT_EQ(run.err.rfind((config / "dravlin" / "ports").string() + ", line 2: ", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find(": red se ne uzima u obzir\n"), std::string::npos) << run.err;
    std::filesystem::remove_all(config);
}

TEST(CommandsOnSimTest, TheMemoryDumpWritesTheAreaWhole) {
    simtest::SimProcess sim(simArgs());
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const auto dump = scratch("fiscal.bin");
    const CliRun run = runCli({"--port", sim.device(), "memory", "fiscal", dump.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "64 bajtova snimljeno u " + dump.string() + "\n");
    // The file is measured as well, so the count in the message is held against what was really
    // written.
    EXPECT_EQ(std::filesystem::file_size(dump), 64u);
    std::filesystem::remove(dump);
}

} // namespace
