#include "ArticleFile.h"

#include "Amount.h"
#include "Text.h"

namespace dravlin {

namespace {

ArticleRecord articleFrom(std::string_view piece) {
    std::string rest(piece);
    ArticleRecord record;
    record.name = popField(rest, ',');
    record.price = parseAmount(popField(rest, ','), 2);
    record.taxRate = readNumber(popField(rest, ','));
    record.unit = readNumber(popField(rest, ','));
    return record;
}

} // namespace

bool readArticleFile(const std::string& path, std::vector<ArticleRecord>& records) {
    std::vector<ArticleRecord> read;
    if (!forEachTextPiece(
            path, [&read](std::string_view piece) { read.push_back(articleFrom(piece)); })) {
        return false;
    }
    records = std::move(read);
    return true;
}

std::string articleFileOpenMessage(const std::string& fullPath) {
    return fileOpenMessage(fullPath);
}

} // namespace dravlin
