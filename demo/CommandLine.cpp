/*
 * Reads the start-up arguments into a CommandLine and builds the help text. Both functions set up
 * a fresh parser through describe(), so the options understood and the options listed stay the
 * same. The first error found is returned in the result, and the caller decides what to print and
 * how to exit.
 */
#include "CommandLine.h"

#include "SaleStartup.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

const QString kReadyTimeout = QStringLiteral("ready-timeout-ms");

// The nonzero statuses and the default timeout are filled in from the constants, so the help
// follows when those change.
void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Pellandor, the demo point of sale: sells from ./Baza/Baza.txt on the "
                       "register at COM1 (DRAVLIN_COM1) through libDravlin.so, taken from the "
                       "program's own folder or else the system's library path (as " DRAVLIN_SONAME
                       ").\n\n"
                       "Exit status: 0 when the window was closed (also when the library is "
                       "another family's), %1 when the library cannot be bound or the register "
                       "cannot be reached, %2 when the register did not report ready in time, "
                       "%3 for a bad command line.")
            .arg(kExitNoConnection)
            .arg(kExitNotReady)
            .arg(kExitBadCommandLine));
    parser.addOption({kReadyTimeout,
                      QStringLiteral("How long the register may take to report ready after the "
                                     "log-on, in ms (default %1).")
                          .arg(kDefaultReadyTimeout.count()),
                      QStringLiteral("ms")});
    parser.addHelpOption();
}

} // namespace

CommandLine readCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser);
    CommandLine result{kDefaultReadyTimeout, false, {}};
    // parse() only reports failure, where process() would print the error or the help and end the
    // program itself.
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.error = QStringLiteral("Unexpected argument: %1")
                           .arg(parser.positionalArguments().constFirst());
        return result;
    }
    // The help lists --help-all, and pellandor takes no Qt options: both show the same text.
    result.showHelp =
        parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"));
    if (parser.isSet(kReadyTimeout)) {
        const QString text = parser.value(kReadyTimeout);
        bool ok = false;
        // "2500" gives 2500 ms and "0" is accepted; "-5", "1.5", an empty text and a number too
        // large for 64 bits end in the error. A help request already seen stays set beside that
        // error.
        const qlonglong ms = text.toLongLong(&ok);
        if (!ok || ms < 0) {
            result.error = QStringLiteral("--%1 wants a whole number of milliseconds, not \"%2\"")
                               .arg(kReadyTimeout, text);
            return result;
        }
        result.readyTimeout = std::chrono::milliseconds(ms);
    }
    return result;
}

QString commandLineHelp() {
    QCommandLineParser parser;
    describe(parser);
    // Printed before there is an application object, which is where the parser takes the
    // program's name from; and the name of a copy or a link is no business of the help.
    static const QRegularExpression usage(QStringLiteral("^Usage: [^\\n]*? \\[options\\]"));
    // The lazy match stops at the first " [options]", so a program name with spaces is replaced
    // whole.
    return parser.helpText().replace(usage, QStringLiteral("Usage: pellandor [options]"));
}
