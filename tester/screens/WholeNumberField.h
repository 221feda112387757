#pragma once

#include "Prompts.h"

#include <QString>

#include <cstdint>
#include <optional>

class QLineEdit;

// The check of an edit field that holds a whole number, as the platform's dialogs make it: blanks
// around, an optional sign, at least one digit, nothing else, and within 32 bits.
std::optional<std::int32_t> readWholeNumber(const QString& text);

// Takes the field's number into value. Anything else says "Please enter an integer.", puts the
// focus into the field with its text selected, leaves value as it was and returns false: the
// take-over of a screen stops at that field.
bool takeWholeNumber(QLineEdit& edit, Prompts& prompts, std::int32_t& value);
