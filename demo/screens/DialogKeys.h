#pragma once

class QDialog;
class QKeyEvent;

// Enter presses the button that has the focus; anywhere else it is the screen's default action
// and closes it, as OK would. No button is a default one, so a text field never presses one.
// True when the key was Enter.
bool handleEnter(QDialog& screen, const QKeyEvent& event);
