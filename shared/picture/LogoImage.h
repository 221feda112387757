#pragma once

#include "LogoRows.h"

class QImage;

// The logo rows of a decoded picture: each pixel by its exact colour, any transparency ignored. A
// null picture counts as 0 pixels wide.
dravlin::LogoRows logoRowsOf(const QImage& picture);
