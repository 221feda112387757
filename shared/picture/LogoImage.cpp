#include "LogoImage.h"

#include <QImage>

dravlin::LogoRows logoRowsOf(const QImage& picture) {
    // Unpremultiplied, so a transparent pixel keeps the colour it was drawn with.
    const QImage rgb = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_ARGB32);
    return dravlin::buildLogoRows(rgb.width(), rgb.height(), [&rgb](int x, int y) {
        const QRgb value = reinterpret_cast<const QRgb*>(rgb.constScanLine(y))[x];
        return dravlin::Rgb{static_cast<std::uint8_t>(qRed(value)),
                            static_cast<std::uint8_t>(qGreen(value)),
                            static_cast<std::uint8_t>(qBlue(value))};
    });
}
