#include "FileSave.h"

#include <QSaveFile>

namespace {

// A full disk first shows as a short write with no error set; only writing the rest brings out
// the reason the user needs to see.
bool writeAll(QSaveFile& file, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

QString saveWhole(const QString& path, const QByteArray& bytes) {
    // Writing beside the old file and renaming at the end keeps the user's previous file whole
    // when the disk fills or the program is stopped part-way.
    // Unbuffered: a write the disk refuses must fail here. Buffered, a small content would first
    // reach the disk in commit's flush, whose failure QSaveFile does not see, and the cut temporary
    // file would replace the old one.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && writeAll(file, bytes) &&
        file.commit()) {
        return {};
    }
    const QString reason = file.error() == QFileDevice::NoError
                               ? QStringLiteral("upis nije zavrsen")
                               : file.errorString();
    return QStringLiteral("Podaci nisu snimljeni u fajl %1: %2. Fajl na disku nije menjan.")
        .arg(path, reason);
}
