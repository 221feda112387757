#pragma once

#include <QIcon>

// Pellandor's window icon, a receipt coming out of a till, drawn here so that no picture file
// of unknown origin ships with the program.
QIcon pellandorIcon();
