// The logo command: a picture through the shared conversion, with its refusals, to the register.
#include "CliProcess.h"

using namespace clitest;

namespace {

#ifdef DRAVLIN_CLI_PICTURES

// Defined inside the #ifdef because the paths below are used just by the tests that need the
// picture decoder.
const std::string kResources = DRAVLIN_RESOURCES;

TEST(LogoOnSimTest, APictureOfTheRightSizeBecomesTheRegistersLogo) {
    // The emulator gets this folder through --logo-dir and puts the logo it receives there.
    const auto folder = scratch("logo");
    simtest::SimProcess sim(simArgs({"--logo-dir", folder.string()}));
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const CliRun run =
        runCli({"--port", sim.device(), "--json", "logo", kResources + "/sample-logo.png"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, "{\"command\":\"logo\",\"rows\":79,\"refused\":0}\n");
    // The emulator's own line is the proof that the logo arrived; the JSON above tells only what
    // the command sent.
    EXPECT_EQ(sim.lineWith("logo:"), "logo: " + (folder / "logo.pbm").string());
    std::filesystem::remove_all(folder);
}

TEST(LogoOnSimTest, APictureThatCannotBeALogoIsRefusedBeforeAnythingIsSent) {
    const auto notAPicture = scratch("logo.txt");
    writeFile(notAPicture, "not a picture\n");
    // A real picture of the wrong width is a usage error, 2, while a file that is no picture is a
    // file error, 5. With no such device, trying the port first would give 11 for both.
    const std::vector<std::tuple<std::string, int, std::string>> cases = {
        {kResources + "/banner.png", 2, "dravlin: Sirina mora biti 360!\n"},
        {notAPicture.string(), 5,
         "dravlin: " + notAPicture.string() + ": no picture this program can read\n"},
    };
    for (const auto& [picture, exitCode, error] : cases) {
        SCOPED_TRACE(picture);
        const CliRun run = runCli({"--port", "/dev/dravlin-no-such-device", "logo", picture});
        EXPECT_EQ(run.exitCode, exitCode);
        EXPECT_EQ(run.err, error);
    }
    std::filesystem::remove(notAPicture);
}

#else

// Leaves a visible skip with its reason in builds without pictures, where this file would
// otherwise hold no test.
TEST(LogoOnSimTest, BuiltWithoutPictures) {
    GTEST_SKIP() << "dravlin was built without Qt's picture decoder";
}

#endif

} // namespace
