#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

// A screen's controls by their object names, as the tests reach them.

inline QLineEdit* edit(QDialog& screen, const char* name) {
    return screen.findChild<QLineEdit*>(name);
}

inline QPushButton* button(QDialog& screen, const char* name) {
    return screen.findChild<QPushButton*>(name);
}

inline void click(QDialog& screen, const char* name) {
    button(screen, name)->click();
}

// The advertising and header screens' numbered lines and their "double" boxes.
inline QLineEdit* line(QDialog& screen, int number) {
    return screen.findChild<QLineEdit*>(QStringLiteral("line%1Edit").arg(number));
}

inline QCheckBox* doubleBox(QDialog& screen, int number) {
    return screen.findChild<QCheckBox*>(QStringLiteral("double%1Check").arg(number));
}
