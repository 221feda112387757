/*
 * Reads articles from a text file by giving forEachTextPiece two callbacks, one for pieces and one
 * for lines refused before they become a piece. Both callbacks add to the same list of refusals,
 * and the results reach the caller's vectors only after the whole pass.
 */
#include "ArticleFile.h"

#include "Amount.h"
#include "Text.h"

namespace dravlin {

namespace {

ArticleRecord articleFrom(std::string_view piece) {
    std::string rest(piece);
    ArticleRecord record;
    // The four popField calls shorten the same string, so their order is the column order of the
    // file.
    record.name = popField(rest, ',');
    record.price = parseAmount(popField(rest, ','), 2);
    record.taxRate = readNumber(popField(rest, ','));
    record.unit = readNumber(popField(rest, ','));
    return record;
}

} // namespace

bool readArticleFile(const std::string& path, std::vector<ArticleRecord>& records,
                     std::vector<RefusedLine>* refused) {
    std::vector<ArticleRecord> read;
    std::vector<RefusedLine> left;
    if (!forEachTextPiece(
            path,
            [&](std::string_view piece, int line) {
                ArticleRecord record = articleFrom(piece);
                if (std::string why = unsendableName(record.name); !why.empty()) {
                    left.push_back({line, std::move(why)});
                } else {
                    read.push_back(std::move(record));
                }
            },
            [&](int line, std::string reason) {
                left.push_back({line, std::move(reason)});
            })) {
        // Returns before either output is assigned, so a failed open keeps the caller's earlier
        // list.
        return false;
    }
    records = std::move(read);
    if (refused != nullptr) {
        *refused = std::move(left);
    }
    return true;
}

std::string articleFileOpenMessage(const std::string& fullPath) {
    return fileOpenMessage(fullPath);
}

} // namespace dravlin
