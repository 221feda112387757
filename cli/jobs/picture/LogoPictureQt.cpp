#include "LogoImage.h"
#include "LogoPicture.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace dravlin::cli {

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// The decoders' own complaints, kept off standard error for a scope: Qt's through its message
// handler, libpng's default error handler's ("libpng error: Read Error") written straight to
// descriptor 2. The command says once what failed.
class DecoderQuiet {
public:
    DecoderQuiet() : previous_(qInstallMessageHandler(quiet)) {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nothing >= 0) {
            ::dup2(nothing, STDERR_FILENO);
        }
        if (nothing >= 0) {
            ::close(nothing);
        }
    }
    ~DecoderQuiet() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
        qInstallMessageHandler(previous_);
    }
    DecoderQuiet(const DecoderQuiet&) = delete;
    DecoderQuiet& operator=(const DecoderQuiet&) = delete;

private:
    QtMessageHandler previous_;
    int saved_ = -1;
};

} // namespace

std::optional<LogoRows> logoRowsFromFile(const std::string& path) {
    QImage picture;
    {
        const DecoderQuiet quietScope;
        picture = QImage(QString::fromLocal8Bit(path.c_str()));
    }
    if (picture.isNull()) {
        return std::nullopt;
    }
    return logoRowsOf(picture);
}

} // namespace dravlin::cli
