#pragma once

#include "LogoRows.h"

#include <optional>
#include <string>

namespace dravlin::cli {

// The logo rows of a picture file by the shared conversion, with its refusals (width, height);
// none when the file is no picture this build can decode.
std::optional<LogoRows> logoRowsFromFile(const std::string& path);

} // namespace dravlin::cli
