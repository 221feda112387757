#pragma once

namespace dravlin::cli {

// The register's nine tax rates in its order, as the tester's screens label them.
constexpr const char* kRateLetters[9] = {"A", "G", "D", "Dj", "E", "Z", "I", "J", "K"};

} // namespace dravlin::cli
