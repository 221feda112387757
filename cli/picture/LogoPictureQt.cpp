/*
 * Reads a picture file through Qt and turns it into logo rows, giving none when Qt cannot load it.
 */
#include "LogoImage.h"
#include "LogoPicture.h"

#include <QImage>
#include <QString>

namespace dravlin::cli {

std::optional<LogoRows> logoRowsFromFile(const std::string& path) {
    const QImage picture(QString::fromLocal8Bit(path.c_str()));
    if (picture.isNull()) {
        return std::nullopt;
    }
    return logoRowsOf(picture);
}

} // namespace dravlin::cli
