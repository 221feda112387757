/*
 * Gives a date field Serbian Latin month names and an unpadded day.
 */
#include "SerbianDates.h"

#include <QDateEdit>
#include <QLocale>

void showSerbianDates(QDateEdit& edit) {
    const QLocale serbian(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    edit.setLocale(serbian);
    edit.setDisplayFormat(QStringLiteral("d. MMMM yyyy."));
}
