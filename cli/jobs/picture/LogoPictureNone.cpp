#include "LogoPicture.h"

namespace dravlin::cli {

// Built without Qt's picture decoder: no file is a picture here.
std::optional<LogoRows> logoRowsFromFile(const std::string&) {
    return std::nullopt;
}

} // namespace dravlin::cli
