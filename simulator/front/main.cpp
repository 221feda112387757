// dravlin-sim: the virtual register on a pseudo-terminal.
#include "PtyServer.h"
#include "RegisterLine.h"
#include "RegisterModel.h"
#include "ReplayLine.h"
#include "SimOptions.h"
#include "TcpBridge.h"
#include "Transcript.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <langinfo.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Goes from 0 to 1 and is never reset. Both the replay and the register pass it by reference into
// serve, and its type is one a signal handler may store to.
volatile std::sig_atomic_t stopRequested = 0;

// The environment's locale is in force only for the question, then "C" comes back. The codeset is
// copied into a string because the second setlocale may overwrite what nl_langinfo points to. An
// unknown locale in the environment leaves "C" in place, and the answer is false.
bool terminalReadsUtf8() {
    std::setlocale(LC_CTYPE, "");
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    return codeset == "UTF-8";
}

// Only stores the flag: printing or allocating here could break into the same library call
// half-way.
void requestStop(int) {
    stopRequested = 1;
}

// Replaces an old symbolic link, but never a real file.
bool makeLinkFile(const std::string& path, const std::string& target) {
    struct stat info {};
    // lstat looks at the link itself. stat would follow an old link to the device behind it and
    // take it for something to refuse, and it would miss a link whose terminal is gone.
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            std::fprintf(stderr, "dravlin-sim: %s exists and is not a symbolic link\n",
                         path.c_str());
            return false;
        }
        unlink(path.c_str());
    }
    if (symlink(target.c_str(), path.c_str()) != 0) {
        std::perror(("dravlin-sim: symlink " + path).c_str());
        return false;
    }
    return true;
}

// Plays the register's side of a transcript on a new pseudo-terminal until a signal comes.
int serveReplay(const dravlin::sim::SimOptions& options, const volatile std::sig_atomic_t& stop,
                const sigset_t& waitMask) {
    using namespace dravlin::sim;
    std::ifstream in(options.replay, std::ios::binary);
    if (!in) {
        std::perror(("dravlin-sim: " + options.replay).c_str());
        // Status 2 stands for input that cannot be used, here as for a bad command line; 1 is for
        // failures while setting up or running.
        return 2;
    }
    const dravlin::TranscriptContent transcript = dravlin::readTranscript(in);
    if (!transcript.error.empty()) {
        std::fprintf(stderr, "dravlin-sim: %s: %s\n", options.replay.c_str(),
                     transcript.error.c_str());
        return 2;
    }
    ReplayLine line(transcript.events, transcript.lineNumbers, [](const std::string& report) {
        std::printf("%s\n", report.c_str());
        // Flushed per report, since stdout into a pipe or file is buffered in blocks and a watcher
        // would see the reports late.
        std::fflush(stdout);
    });
    // The transcript's times already hold the line's own: the replay adds no pacing.
    PtyServer server(line, 0);
    if (!options.linkFile.empty() && !makeLinkFile(options.linkFile, server.devicePath())) {
        return 1;
    }
    std::printf("Dravlin replay of %s on %s\nDRAVLIN_COM1=%s\n", options.replay.c_str(),
                server.devicePath().c_str(), server.devicePath().c_str());
    std::fflush(stdout);
    server.serve(stop, waitMask);
    return 0;
}

// Replaces folder/logo.pbm with the logo, whole: a viewer open on the file never reads half of
// one. A failure is reported and the register goes on; the logo is still in it.
void writeLogoFile(const std::filesystem::path& folder, const dravlin::sim::Logo& logo) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path file = folder / dravlin::sim::kLogoFileName;
    if (fs::path whole = fs::absolute(file, error); !error) {
        file = whole;
    }
    // The part file lies in the same folder, so the rename stays within one file system and swaps
    // the name in one step. The process number keeps two emulators apart: process 4242 writes
    // logo.pbm.part4242.
    const fs::path temp = file.string() + ".part" + std::to_string(getpid());
    // An error here is not looked at: without the folder the stream below cannot open, and that is
    // reported.
    fs::create_directories(folder, error);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const std::string picture = logo.portableBitmap();
        out.write(picture.data(), static_cast<std::streamsize>(picture.size()));
        // Closed before the check, because buffered bytes may meet a full disk only now; a failed
        // open shows in the same test.
        out.close();
        if (!out) {
            std::fprintf(stderr, "dravlin-sim: cannot write the logo to %s\n", temp.c_str());
            fs::remove(temp, error);
            return;
        }
    }
    fs::rename(temp, file, error);
    if (error) {
        std::fprintf(stderr, "dravlin-sim: cannot replace %s: %s\n", file.c_str(),
                     error.message().c_str());
        fs::remove(temp, error);
        return;
    }
    std::printf("logo: %s\n", file.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    using namespace dravlin::sim;
    const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "dravlin-sim: %s\nTry 'dravlin-sim --help'.\n", parsed.error.c_str());
        return 2;
    }
    const SimOptions& options = parsed.options;
    if (options.help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }

    std::FILE* roll = stdout;
    if (options.roll != "-") {
        roll = std::fopen(options.roll.c_str(), "ab");
        if (roll == nullptr) {
            std::perror(("dravlin-sim: " + options.roll).c_str());
            return 1;
        }
    }

    // The signals only get in while the server waits; see PtyServer::serve.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t waitMask;
    // Blocked before the handlers go in, so a signal during setup stays pending until the wait
    // lets it in. The bridge's thread inherits the blocked mask, which leaves both signals to the
    // main thread.
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    // waitMask starts as the mask the process was given; both signals are taken out of it even if
    // the parent had them blocked.
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    if (!options.replay.empty()) {
        int status = 1;
        try {
            status = serveReplay(options, stopRequested, waitMask);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "dravlin-sim: %s\n", error.what());
        }
        if (!options.linkFile.empty()) {
            unlink(options.linkFile.c_str());
        }
        return status;
    }

    RegisterSettings settings;
    settings.reportBusyMs = options.busyMs;
    RegisterModel model(settings);
    model.preloadArticles(static_cast<std::size_t>(options.articles));
    // A terminal is shown what a person reads; a file or a pipe gets the register's own bytes.
    const bool terminal = isatty(fileno(roll)) == 1;
    const bool utf8 = terminal && terminalReadsUtf8();
    // The length goes along with the bytes, so a zero byte in a printed line does not cut it
    // short. roll has to stay open while the model may still print, hence the fclose after
    // serving.
    model.roll().setSink([roll, terminal, utf8](const std::string& printed) {
        const std::string line = terminal ? terminalLine(printed, utf8) : printed;
        std::fwrite(line.data(), 1, line.size(), roll);
        std::fputc('\n', roll);
        std::fflush(roll);
    });
    RegisterLine line(model, options.faults);

    try {
        PtyServer server(line, options.baud);
        if (!options.linkFile.empty() && !makeLinkFile(options.linkFile, server.devicePath())) {
            return 1;
        }
        const std::filesystem::path logoDir =
            options.logoDir.empty() ? defaultLogoDir() : options.logoDir;
        // Starting from the present count means only later uploads are written. The hook compares
        // counts, not pictures: the same logo sent again writes the file again, while two uploads
        // between two calls give one file.
        std::uint64_t logoSeen = model.logo().closedUploads();
        server.setBeforeSendHook([&model, &logoSeen, &logoDir] {
            if (model.logo().closedUploads() != logoSeen) {
                logoSeen = model.logo().closedUploads();
                writeLogoFile(logoDir, model.logo());
            }
        });
        // Declared after server, so it is destroyed first, also on an exception: its destructor
        // joins the thread before the terminal goes away.
        std::unique_ptr<TcpBridge> bridge;
        if (!options.listen.empty()) {
            bridge = std::make_unique<TcpBridge>(options.listen, server.devicePath());
            bridge->start();
        }
        const std::string address = bridge ? bridge->url() : server.devicePath();
        std::printf("Dravlin virtual register on %s\n", server.devicePath().c_str());
        if (bridge) {
            std::printf("listening on %s\n", address.c_str());
        }
        // With --listen the variable carries the bridge's URL, otherwise the device path. For port
        // 0 the URL already holds the port the system chose, since the bridge's constructor binds.
        std::printf("DRAVLIN_COM1=%s\n", address.c_str());
        std::fflush(stdout);
        server.serve(stopRequested, waitMask);
        if (line.hungUp()) {
            std::fprintf(stderr, "dravlin-sim: hung up after %zu replies\n", line.repliesSent());
            // What the register kept, so that whoever drove it can see nothing sent was lost.
            std::printf("hung up: %zu replies, %zu articles\n", line.repliesSent(),
                        model.articles().size());
            std::fflush(stdout);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dravlin-sim: %s\n", error.what());
        if (!options.linkFile.empty()) {
            unlink(options.linkFile.c_str());
        }
        return 1;
    }
    if (!options.linkFile.empty()) {
        unlink(options.linkFile.c_str());
    }
    if (roll != stdout) {
        std::fclose(roll);
    }
    return 0;
}
