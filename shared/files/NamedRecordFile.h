#pragma once

#include "RefusedLines.h"
#include "TextModeFile.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dravlin {

// One record a piece of a text file (forEachTextPiece), made by recordOf; a record whose name
// could never be sent, and a line the file's code page cannot give, is left out and named in
// refused. records and refused are replaced only once the file was opened.
template <typename Record, typename RecordOf>
bool readNamedRecords(const std::string& path, RecordOf recordOf, std::vector<Record>& records,
                      std::vector<RefusedLine>* refused) {
    std::vector<Record> read;
    std::vector<RefusedLine> left;
    const bool opened = forEachTextPiece(
        path,
        [&](std::string_view piece, int line) {
            Record record = recordOf(piece);
            if (std::string why = unsendableName(record.name); !why.empty()) {
                left.push_back({line, std::move(why)});
            } else {
                read.push_back(std::move(record));
            }
        },
        [&](int line, std::string reason) {
            left.push_back({line, std::move(reason)});
        });
    if (!opened) {
        return false;
    }
    records = std::move(read);
    if (refused != nullptr) {
        *refused = std::move(left);
    }
    return true;
}

} // namespace dravlin
