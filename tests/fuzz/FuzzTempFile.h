#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Writes the input to one file in a folder of this process's own under the temporary folder
// (removed at exit) and gives its path; the file readers take nothing but a path.
std::string writeTempFile(const std::uint8_t* data, std::size_t size);

} // namespace fuzz
