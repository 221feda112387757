// dravlin-sim: the virtual register on a pseudo-terminal.
#include "PtyServer.h"
#include "RegisterLine.h"
#include "RegisterModel.h"
#include "SimOptions.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The one thing the handler touches; volatile sig_atomic_t is the type a signal handler may write.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

// Replaces an old symbolic link, but never a real file.
bool makeLinkFile(const std::string& path, const std::string& target) {
    struct stat info {};
    // lstat looks at the link itself, so a link left over from an earlier run is found even when
    // its target is gone.
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            std::fprintf(stderr, "dravlin-sim: %s exists and is not a symbolic link\n",
                         path.c_str());
            return false;
        }
        // symlink fails on an existing path, so the old link has to go first.
        unlink(path.c_str());
    }
    if (symlink(target.c_str(), path.c_str()) != 0) {
        std::perror(("dravlin-sim: symlink " + path).c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using namespace dravlin::sim;
    const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "dravlin-sim: %s\nTry 'dravlin-sim --help'.\n", parsed.error.c_str());
        // Bad options exit with 2, failures while setting up or serving with 1.
        return 2;
    }
    const SimOptions& options = parsed.options;
    if (options.help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }

    std::FILE* roll = stdout;
    if (options.roll != "-") {
        // Opened for appending, so receipts from earlier runs stay in the file.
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
    // Blocks both signals and saves the previous mask in waitMask. With the two taken out of that
    // copy, it is the mask under which they can get in; one arriving at another time stays pending
    // instead of being lost.
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    // Zeroed flags leave SA_RESTART off, so a wait interrupted by the handler returns instead of
    // resuming.
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    RegisterSettings settings;
    settings.reportBusyMs = options.busyMs;
    RegisterModel model(settings);
    model.preloadArticles(static_cast<std::size_t>(options.articles));
    model.roll().setSink([roll](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), roll);
        std::fputc('\n', roll);
        // Flushed line by line, so someone following the roll sees each line as it is printed.
        std::fflush(roll);
    });
    RegisterLine line(model, options.faults);

    try {
        PtyServer server(line, options.baud);
        // The server comes first because the link needs its device path. On failure nothing is
        // unlinked, since the path may be a real file.
        if (!options.linkFile.empty() && !makeLinkFile(options.linkFile, server.devicePath())) {
            return 1;
        }
        std::printf("Dravlin virtual register on %s\nDRAVLIN_COM1=%s\n",
                    server.devicePath().c_str(), server.devicePath().c_str());
        // stdout is fully buffered when piped, and serve runs on for long; without the flush a
        // script waiting for the device path would not see it.
        std::fflush(stdout);
        server.serve(stopRequested, waitMask);
        if (line.hungUp()) {
            std::fprintf(stderr, "dravlin-sim: hung up after %zu replies\n", line.repliesSent());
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
    // stdout is not ours to close.
    if (roll != stdout) {
        std::fclose(roll);
    }
    return 0;
}
