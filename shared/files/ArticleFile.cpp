/*
 * Supplies the comma-separated article layout to readNamedRecords, which does the reading, the
 * name check and the handover of results.
 */
#include "ArticleFile.h"

#include "Amount.h"
#include "NamedRecordFile.h"
#include "Text.h"

namespace dravlin {

namespace {

ArticleRecord articleFrom(std::string_view piece) {
    std::string rest(piece);
    ArticleRecord record;
    // Each popField call takes the next column off rest, so reordering these lines would mix up
    // the fields.
    record.name = popField(rest, ',');
    record.price = parseAmount(popField(rest, ','), 2);
    record.taxRate = readNumber(popField(rest, ','));
    record.unit = readNumber(popField(rest, ','));
    return record;
}

} // namespace

bool readArticleFile(const std::string& path, std::vector<ArticleRecord>& records,
                     std::vector<RefusedLine>* refused) {
    return readNamedRecords(path, articleFrom, records, refused);
}

std::string articleFileOpenMessage(const std::string& fullPath) {
    return fileOpenMessage(fullPath);
}

} // namespace dravlin
