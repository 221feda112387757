/*
 * Starts the HTTP service for the registers and keeps it running until it is asked to stop.
 * serve() joins the service's own options with the program's --port and --baud, loads a bearer
 * token when the address is not loopback, and sets up signals before the service is built.
 * Service::run() then does the work, asking a small function whether to stop and handing its log
 * lines to another. Failures of options, token file or journal are turned into the errors the
 * other commands use.
 */
#include "Command.h"
#include "ExitCodes.h"
#include "Journal.h"
#include "ServeOptions.h"
#include "Service.h"
#include "StopRequest.h"

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace dravlin::cli {

namespace {

// The handler does no more than set this flag, since very little may be done inside a signal
// handler. volatile sig_atomic_t is the type the C++ standard allows for that; the stop function
// given to run() reads it.
volatile std::sig_atomic_t terminateAsked = 0;

void onTerminate(int) {
    terminateAsked = 1;
}

constexpr const char* kServeUsage =
    "serve [--listen ADDRESS:PORT] [--register COMn]... [--journal FILE] [--origin URL]... "
    "[--token-file FILE] [--queue-wait SECONDS] [--queue-limit N]";

constexpr const char* kServeDetails =
    "HTTP/1.1 with JSON bodies for points of sale in any language:\n"
    "  GET  /registers, /registers/N, /registers/N/status, /registers/N/clock,\n"
    "       /registers/N/subtotal, /sales/SALEID, /jobs/ID, / (the status page)\n"
    "       and /openapi.json\n"
    "  POST /registers/N/receipts (a whole receipt, made once for each sale id),\n"
    "       /registers/N/cancel, /registers/N/reports/daily (a job)\n"
    "Every receipt is in the journal before a byte of it is sent; after a crash the\n"
    "next start settles it by asking the register.\n"
    "\n"
    "Options:\n"
    "  --listen ADDRESS:PORT  where to listen (a numeric address; PORT alone is\n"
    "                         127.0.0.1:PORT, port 0 a free one; default 127.0.0.1:7341).\n"
    "                         Beyond loopback every request needs the bearer token\n"
    "  --register COMn        a register to serve (repeatable); default: every COM number\n"
    "                         the port map or a DRAVLIN_COMn variable names, else COM1\n"
    "  --journal FILE         the journal (default\n"
    "                         $XDG_DATA_HOME/dravlin/serve-journal.sqlite)\n"
    "  --origin URL           a browser origin allowed to call the service (repeatable);\n"
    "                         none by default\n"
    "  --token-file FILE      the bearer token's file, readable by its owner only (default\n"
    "                         $XDG_CONFIG_HOME/dravlin/serve-token)\n"
    "  --queue-wait SECONDS   how long a request waits for its register before it is\n"
    "                         answered 503 with nothing sent (default 10)\n"
    "  --queue-limit N        requests a register's queue holds (default 32)\n"
    "The program's --port and --baud name COM1's device and the line speed, as for every\n"
    "command. It runs until SIGINT or SIGTERM; a receipt under way is finished first.\n";

// The token, from a file only its owner may read; empty with `problem` set otherwise.
std::string readToken(const std::string& file, std::string& problem) {
    // Failures come back as a text in problem with an empty token, so the caller needs to test the
    // token only.
    struct stat info {};
    if (file.empty() || ::stat(file.c_str(), &info) != 0) {
        problem = "the token file " + file +
                  " is missing; write a long random token into it "
                  "(readable by you only) to listen beyond loopback";
        return {};
    }
    // Any permission bit for group or others refuses the file. Mode 0640 leaves 040 after the mask
    // and is refused, while 0600 and 0400 leave 0.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        problem = "the token file " + file + " may be read by others; chmod 600 it";
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string token = text.str();
    // Editors and echo end a file with a newline, which would otherwise become part of the token
    // and match no request. Only the end is trimmed; blanks at the start or inside stay.
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r' || token.back() == ' ' ||
                              token.back() == '\t')) {
        token.pop_back();
    }
    // Counted after trimming, so 15 characters and a newline are still too short. An empty file is
    // refused here as well.
    if (token.size() < 16) {
        problem = "the token in " + file + " is shorter than 16 characters";
        return {};
    }
    return token;
}

int serve(CommandContext& context) {
    // A name before :: is looked up among namespaces and types only, so this function, though
    // called serve too, does not hide the namespace.
    serve::ServeOptions options;
    try {
        options = serve::parseServeOptions(context.args());
    } catch (const serve::OptionsError& error) {
        throw UsageError{error.text};
    }
    const LinkOptions& link = context.linkOptions();
    options.baud = link.baud;
    // Must come before the Service is built, so that the variable is already there when it starts.
    // For port 1 the name is DRAVLIN_COM1, and the last argument of setenv() lets the command line
    // win over a value already in the environment.
    if (!link.device.empty()) {
        // As every command takes it: the device stands for its COM number in this process.
        setenv(("DRAVLIN_COM" + std::to_string(link.port)).c_str(), link.device.c_str(), 1);
        // With no --register, the named device's port is what is served. A list given by the user
        // stands as it is and the port is not added.
        if (options.registers.empty()) {
            options.registers.push_back(link.port);
        }
    }
    std::string token;
    // On a loopback address the token stays empty and no token file is looked for. Elsewhere an
    // empty token ends the command, so the service does not start listening without one.
    if (!serve::isLoopbackAddress(options.address)) {
        std::string problem;
        token = readToken(options.tokenFile.empty() ? serve::defaultTokenFile() : options.tokenFile,
                          problem);
        if (token.empty()) {
            throw FileError{problem};
        }
    }
    // Writing to a connection the client has closed raises SIGPIPE, which by default ends the
    // process. Ignored, the write fails with an error and the service goes on.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    // Lets system calls that support it carry on after SIGTERM without failing with EINTR; the
    // stop is noticed through the flag, not through a broken call.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);

    std::unique_ptr<serve::Service> service;
    try {
        service = std::make_unique<serve::Service>(options, token);
    } catch (const serve::JournalError& error) {
        throw FileError{error.text};
    }
    bool served = false;
    try {
        // Two sources ask for the stop: SIGTERM through the flag here, and stopRequested(), which
        // the other commands look at too.
        served = service->run([] { return terminateAsked != 0 || stopRequested(); },
                              [](const std::string& line) {
                                  std::fprintf(stdout, "%s\n", line.c_str());
                                  // Output to a pipe or file is held in a buffer, so without the
                                  // flush a log reader would see the lines late.
                                  std::fflush(stdout);
                              });
    } catch (const serve::JournalError& error) {
        // Settling what the journal left failed on the journal itself: the file needs a person.
        throw FileError{error.text};
    }
    // run() tells of a start that did not work by returning false, not by throwing; that ends with
    // the usage status.
    return served ? kExitDone : kExitUsage;
}

} // namespace

void addServeCommand(std::vector<CommandSpec>& specs) {
    specs.push_back({"serve", kServeUsage,
                     "answer HTTP and JSON requests for the registers: receipts made exactly "
                     "once by sale id, with a journal, a status page and /openapi.json",
                     kServeDetails, serve});
}

} // namespace dravlin::cli
