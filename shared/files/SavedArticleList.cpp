/*
 * Loads saved articles from a text file, one line to a record. Each piece from forEachTextPiece is
 * cut at its last four commas, its four numbers are parsed and its name is checked, and it ends up
 * either as a record or as a refusal with its line number. Lines the reader itself refuses join
 * the same list through the second callback. Both lists are built locally and replace the caller's
 * only once the file has opened.
 */
#include "SavedArticleList.h"

#include "TextModeFile.h"

#include <charconv>

namespace dravlin {

namespace {

constexpr const char* kNotAnArticle = "red nije u obliku naziv,cena,extra1,stopa,jedinica";

// The number must take up the whole text: "12" and "-12" pass, while "", "+12", " 12", "12a" and a
// value beyond 32 bits do not.
bool wholeNumber(std::string_view text, std::int32_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc{} && stop == end;
}

} // namespace

bool readSavedArticleList(const std::string& path, std::vector<ArticleRecord>& records,
                          std::vector<RefusedLine>& refused) {
    std::vector<ArticleRecord> read;
    std::vector<RefusedLine> left;
    if (!forEachTextPiece(
            path,
            [&](std::string_view piece, int line) {
                if (!piece.empty() && piece.back() == '\n') {
                    piece.remove_suffix(1);
                }
                std::size_t commas[4];
                std::size_t end = piece.size();
                for (std::size_t& comma : commas) {
                    // The search resumes just left of the comma found before. At end 0 the
                    // subtraction would wrap round to npos and search the whole piece again, so 0
                    // counts as no comma left.
                    comma = end == 0 ? std::string_view::npos : piece.rfind(',', end - 1);
                    if (comma == std::string_view::npos) {
                        left.push_back({line, kNotAnArticle});
                        return;
                    }
                    end = comma;
                }
                // commas[0] is the last comma, commas[3] the one after the name.
                auto between = [&](std::size_t from, std::size_t to) {
                    return piece.substr(from + 1, to - from - 1);
                };
                ArticleRecord record;
                // "A,B,250,0,3,1" has its last four commas at 11, 9, 7 and 3, which gives the name
                // "A,B", price 250, extra1 0, rate 3 and unit 1.
                record.name = std::string(piece.substr(0, commas[3]));
                if (!wholeNumber(between(commas[3], commas[2]), record.price) ||
                    !wholeNumber(between(commas[2], commas[1]), record.extra1) ||
                    !wholeNumber(between(commas[1], commas[0]), record.taxRate) ||
                    !wholeNumber(piece.substr(commas[0] + 1), record.unit)) {
                    left.push_back({line, kNotAnArticle});
                    return;
                }
                // Checked after the numbers, so a line wrong in both gets the reason about its
                // form.
                if (std::string why = unsendableName(record.name); !why.empty()) {
                    left.push_back({line, std::move(why)});
                    return;
                }
                read.push_back(std::move(record));
            },
            [&](int line, std::string reason) {
                left.push_back({line, std::move(reason)});
            })) {
        return false;
    }
    records = std::move(read);
    refused = std::move(left);
    return true;
}

} // namespace dravlin
