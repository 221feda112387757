#pragma once

#include <cstdint>
#include <string>

namespace dravlin::cli {

// Arguments read strictly, before the port is opened: what cannot be taken exactly is a usage
// error naming the argument, never a guess sent to the register.

// A text for the register (a header line, an article's name) from a UTF-8 argument, byte for byte
// in Windows-1250.
// @throws UsageError for text that is not strict UTF-8, holds a character the code page lacks, or
// a byte no text may carry (TextField.h)
std::string registerText(const std::string& utf8, const std::string& what);

// A raw request from a UTF-8 argument, as registerText, but by the raw request's rule.
// @throws UsageError as registerText; TextFieldError for a byte no request may carry
std::string rawRequest(const std::string& utf8, const std::string& what);

// A decimal in units of 10^-decimals, from 0 to max units (readExactAmount's form). form says what
// is wanted, as "a percentage from 0 to 100 with at most two decimals (20 or 8.50)".
// @throws UsageError naming the argument
std::int32_t exactAmount(const std::string& text, int decimals, std::int32_t max,
                         const std::string& what, const std::string& form);

} // namespace dravlin::cli
