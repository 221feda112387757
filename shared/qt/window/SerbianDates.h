#pragma once

class QDateEdit;

// Dates as a Serbian reader expects them, in the Latin script: "16. decembar 2026.", with the
// calendar that pops up in the same language. The register's amounts keep their own rules.
void showSerbianDates(QDateEdit& edit);
