#pragma once

#include "Records.h"
#include "RefusedLines.h"
#include "TextModeFile.h"

#include <string>
#include <vector>

namespace dravlin {

// False, with records untouched, when the file cannot be opened. Otherwise records becomes one
// article per piece of the load file (forEachTextPiece): name, price, tax rate and unit separated
// by commas, anything after a fourth comma ignored, extra1 and extra2 0. A piece without a comma
// is all name, line end included. A piece whose name could never be sent (unsendableName, a line
// end included) is left out and goes to refused, which the caller should show.
bool readArticleFile(const std::string& path, std::vector<ArticleRecord>& records,
                     std::vector<RefusedLine>* refused = nullptr);

// The text shown, under kFileErrorCaption, when readArticleFile returns false.
std::string articleFileOpenMessage(const std::string& fullPath);

} // namespace dravlin
