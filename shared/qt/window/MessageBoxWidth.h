#pragma once

class QMessageBox;

// A message box is as wide as its text, and a short text leaves too little room for the window
// manager to write the caption ("Tre…da"). Widens the box so that its caption fits in the title
// bar beside the window's buttons; the text keeps its own layout.
void fitCaption(QMessageBox& box);
