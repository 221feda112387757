// The article load file reader on any file content.
#include "ArticleFile.h"
#include "FuzzInput.h"
#include "FuzzTempFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<dravlin::ArticleRecord> records;
    fuzz::require(dravlin::readArticleFile(fuzz::writeTempFile(data, size), records));
    for (const auto& record : records) {
        // One piece of at most 249 bytes; the name ends at the first comma; nothing sets extras.
        fuzz::require(record.name.size() <= 249 && record.name.find(',') == std::string::npos);
        fuzz::require(record.price >= 0 && record.extra1 == 0 && record.extra2 == 0);
    }
    return 0;
}
