/*
 * Carries out the articles command: backing up the register's articles to a file, sending them
 * from a file, and erasing them. The articles function parses the words and picks one job; load
 * and restore differ only in their file reader and share sendArticles. Long jobs run their
 * register calls through runJobPart, so a lost link is reported with the count reached, and they
 * look for a stop between articles. Results are printed only once the register's replies have been
 * checked.
 */
#include "Arguments.h"
#include "ArticleFile.h"
#include "Command.h"
#include "Cp1250Text.h"
#include "Errors.h"
#include "ExitCodes.h"
#include "JobStep.h"
#include "ProgressLine.h"
#include "SavedArticleList.h"
#include "StopRequest.h"
#include "WholeFile.h"

#include <sstream>

namespace dravlin::cli {

namespace {

constexpr const char* kArticlesUsage =
    "articles read FILE | load FILE | restore FILE | erase NAME|--all";

// The engine's status text is in Windows-1250, while everything printed is UTF-8.
std::string refusalText(int status) {
    return "status " + std::to_string(status) + ": " + cp1250ToUtf8(statusText(status));
}

// The walk goes first and the file after it, whole: a walk that fails or is stopped leaves no
// file, never a part of the register's database that could pass for the whole of it.
// A target that cannot be written is found before the walk, which can take minutes.
int readArticles(CommandContext& context, const std::string& path) {
    if (const std::string problem = checkWholeFileTarget(path); !problem.empty()) {
        throw FileError{problem + "; nothing was read from the register"};
    }
    RegisterLink& link = context.registerLink();
    EcrSession& ecr = link.session();
    {
        // The inner block ends the progress line before a result or an error is printed.
        ProgressLine progress(stderr, 0, "artikala");
        std::size_t walked = 0;
        // walked is passed by reference and advanced by the callback, so a link lost after 300
        // articles is reported with 300 done. The total stays 0, as the walk does not know it.
        runJobPart(walked, 0, [&] {
            ecr.readAllArticles([&](std::size_t read) {
                walked = read;
                progress.advance(read);
                if (stopRequested()) {
                    // JobStopped is not one of the types runJobPart catches, so it passes through
                    // unchanged.
                    throw JobStopped{read, 0};
                }
            });
        });
    }
    if (!ecr.articlesComplete()) {
        // A walk ends early without raising only at a refusal, which check reports.
        link.check();
        // Reached only when check found nothing wrong, so an incomplete walk never goes on to the
        // save.
        throw CommError{kErrorSync, "the article walk did not reach the last article"};
    }
    // The list is built in memory first, so the target is replaced only after the whole list
    // exists.
    std::ostringstream list(std::ios::binary);
    ecr.saveArticleList(list);
    if (const std::string problem = saveWholeFile(path, list.str()); !problem.empty()) {
        throw FileError{problem};
    }
    const std::size_t count = ecr.articles().size();
    Result result;
    result.add("articles", static_cast<std::int64_t>(count)).add("file", path);
    result.line(std::to_string(count) + " artikala snimljeno u " + path);
    context.output().result("articles", result);
    return kExitDone;
}

// A refused article goes to the user and the next follows, as on the tester's screen; a link
// error ends the load at its article. What was sent stays sent.
int sendArticles(CommandContext& context, const std::string& path,
                 const std::vector<ArticleRecord>& records,
                 const std::vector<RefusedLine>& refusedLines) {
    // Lines left out are named before the first article is sent.
    if (!refusedLines.empty()) {
        context.output().note(refusedLinesMessage(path, refusedLines));
    }
    RegisterLink& link = context.registerLink();
    EcrSession& ecr = link.session();
    std::vector<Result> refused;
    {
        ProgressLine progress(stderr, records.size(), "artikala");
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (stopRequested()) {
                // Thrown before article i is written, so i is exactly the number already handled:
                // a stop seen at i = 4 reports 4 done, the first four articles.
                throw JobStopped{i, records.size()};
            }
            // The index serves as the done count. It moves on only after the reply is checked, so
            // a link lost during the fifth article reports 4, and that article may or may not have
            // reached the register.
            runJobPart(i, records.size(), [&] { ecr.writeArticle(records[i]); });
            try {
                // check raises two kinds of error. A reply not understood is turned into
                // LinkLostInJob and ends the load, while a Refusal passes through runJobPart to
                // the catch below and the loop goes on.
                runJobPart(i, records.size(), [&] { link.check(); });
            } catch (const Refusal& refusal) {
                const std::string name = cp1250ToUtf8(records[i].name);
                refused.push_back(Result{}
                                      .add("article", static_cast<std::int64_t>(i + 1))
                                      .add("name", name)
                                      .add("status", std::int64_t{refusal.status})
                                      .add("text", cp1250ToUtf8(statusText(refusal.status))));
                // Clears the progress line so the note does not run into it; the advance below
                // draws it again.
                progress.finish();
                context.output().note("artikal " + std::to_string(i + 1) + " (" + name +
                                      ") odbijen, " + refusalText(refusal.status));
            }
            progress.advance(i + 1);
        }
    }
    std::vector<Result> skipped;
    for (const RefusedLine& line : refusedLines) {
        skipped.push_back(Result{}.add("line", std::int64_t{line.line}).add("reason", line.reason));
    }
    Result result;
    // "sent" includes the refused ones: ten articles with two refused give sent 10 and refused 2.
    result.add("sent", static_cast<std::int64_t>(records.size()))
        .add("refused", static_cast<std::int64_t>(refused.size()))
        .add("file", path);
    // The detail lists appear only when they hold something, so a script has to allow for the
    // missing keys.
    if (!refused.empty()) {
        result.add("refusedArticles", refused);
    }
    if (!skipped.empty()) {
        result.add("skippedLines", skipped);
    }
    result.line(std::to_string(records.size()) + " artikala poslato, " +
                std::to_string(refused.size()) + " odbijeno");
    context.output().result("articles", result);
    // A refusal outranks lines left out: when both happened, the exit status is kExitRefused and
    // the skipped lines show only in the report.
    if (!refused.empty()) {
        return kExitRefused;
    }
    return refusedLines.empty() ? kExitDone : kExitLeftOut;
}

int loadArticles(CommandContext& context, const std::string& path) {
    std::vector<ArticleRecord> records;
    std::vector<RefusedLine> refusedLines;
    // False stands for a file that could not be opened; lines that could not be read come back in
    // refusedLines and do not stop the load.
    if (!readArticleFile(path, records, &refusedLines)) {
        throw FileError{articleFileOpenMessage(path)};
    }
    return sendArticles(context, path, records, refusedLines);
}

// The saved list is not the article file's format (its prices are in hundredths, and extra1
// stands where the load file has the tax rate), so a backup comes back through its own reader.
int restoreArticles(CommandContext& context, const std::string& path) {
    std::vector<ArticleRecord> records;
    std::vector<RefusedLine> refusedLines;
    if (!readSavedArticleList(path, records, refusedLines)) {
        throw FileError{fileOpenMessage(path)};
    }
    return sendArticles(context, path, records, refusedLines);
}

int eraseArticles(CommandContext& context, bool all, const std::string& name) {
    Result result;
    // The name is converted and checked before the link is asked for, so a bad one ends as a usage
    // error with nothing erased.
    const std::string bytes = all ? std::string() : registerText(name, "NAME");
    RegisterLink& link = context.registerLink();
    if (all) {
        link.session().deleteAllArticles();
        result.add("erased", std::string("all")).line("svi artikli obrisani");
    } else {
        link.session().deleteArticle(bytes);
        // The register gets the Windows-1250 bytes, the report the name as typed in UTF-8.
        result.add("erased", name).line("artikal " + name + " obrisan");
    }
    // The result above is already worded as a success, so it must not be printed before this
    // check; a refusal throws and it is dropped.
    link.check();
    context.output().result("articles", result);
    return kExitDone;
}

int articles(CommandContext& context) {
    // The flag is taken out first, so it does not count among the words below.
    const bool all = context.takeFlag("--all");
    context.expectWords(1, 2, kArticlesUsage);
    const std::vector<std::string> words = context.args();
    // --all belongs to erase alone; with any other word it falls through to the usage error.
    if (words[0] == "read" && words.size() == 2 && !all) {
        return readArticles(context, words[1]);
    }
    if (words[0] == "load" && words.size() == 2 && !all) {
        return loadArticles(context, words[1]);
    }
    if (words[0] == "restore" && words.size() == 2 && !all) {
        return restoreArticles(context, words[1]);
    }
    // True when exactly one of a name and --all is given. "erase" with neither, or with both, ends
    // in the usage error, so a forgotten name cannot erase everything.
    if (words[0] == "erase" && (words.size() == 2) != all) {
        return eraseArticles(context, all, all ? std::string() : words[1]);
    }
    throw UsageError{std::string("usage: dravlin ") + kArticlesUsage};
}

} // namespace

// Appends one entry whose last member is the function to run. The help text states exit codes 3
// and 6 and the file formats by hand, so a change to ExitCodes.h or to the readers has to be
// repeated here.
void addArticleCommands(std::vector<CommandSpec>& specs) {
    specs.push_back(
        {"articles", kArticlesUsage,
         "back up the register's articles to FILE and restore them, load an article file, or "
         "erase articles",
         "read FILE     walks the register's articles from the first to the last and\n"
         "              writes them in the tester's saved-list format\n"
         "              (name,price,extra1,taxRate,unit CR LF, prices in hundredths), the\n"
         "              whole file at once, only after the walk reached the last article.\n"
         "load FILE     sends every article of an article file (name,price,taxRate,unit a\n"
         "              line, prices with their decimal point); a refused article is\n"
         "              reported and the load goes on (exit 3). Lines that cannot be\n"
         "              read are named and left out (exit 6).\n"
         "restore FILE  sends every article of a list that read wrote, as load does.\n"
         "              Both files are Windows-1250; one saved as UTF-8 (with a byte-order\n"
         "              mark, or valid UTF-8 with letters beyond ASCII) is read as UTF-8,\n"
         "              and a line holding a character Windows-1250 lacks is left out.\n"
         "erase NAME    erases one article; --all erases every article.\n"
         "On a terminal read, load and restore show a progress line; Ctrl+C stops them\n"
         "between two articles. A target read cannot write is refused before the walk;\n"
         "a link lost on the way says how far the job got (N / M).",
         articles});
}

} // namespace dravlin::cli
