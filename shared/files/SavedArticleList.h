#pragma once

#include "Records.h"
#include "RefusedLines.h"

#include <string>
#include <vector>

namespace dravlin {

// Reads back what saveArticleList wrote: one "name,price,extra1,taxRate,unit" a line, the price
// in hundredths, CR LF or LF. The name is everything before the fourth comma from the end, so a
// name with a comma survives. extra2 is 0. A line that is not of that form, or whose name could
// never be sent, is left out and goes to refused. False, with records untouched, when the file
// cannot be opened.
bool readSavedArticleList(const std::string& path, std::vector<ArticleRecord>& records,
                          std::vector<RefusedLine>& refused);

} // namespace dravlin
