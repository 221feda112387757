#pragma once

// The fake libDravlin.so kinds the tests build (see tests/demo/CMakeLists.txt), and what a test
// may ask of one while it is loaded.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <dlfcn.h>

inline QString fakeFolder(const char* kind) {
    return QStringLiteral(FAKE_DRAVLIN_DIR "/") + QString::fromLatin1(kind);
}

inline QString fakeLibrary(const char* kind) {
    return fakeFolder(kind) + QStringLiteral("/libDravlin.so");
}

inline bool isLoaded(const QString& path) {
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) {
        ::dlclose(handle);
    }
    return handle != nullptr;
}

// The calls the loaded fake of this kind has had, a line each; empty when it is not loaded.
inline QByteArray fakeJournal(const char* kind) {
    void* handle =
        ::dlopen(QFile::encodeName(fakeLibrary(kind)).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        return {};
    }
    using Journal = const char* (*)();
    const auto journal = reinterpret_cast<Journal>(::dlsym(handle, "FakeDravlinJournal"));
    const QByteArray text = journal ? QByteArray(journal()) : QByteArray();
    ::dlclose(handle);
    return text;
}

// The fakes announce themselves in the environment as they are loaded.
inline QByteArray loadedFakeKind() {
    return qgetenv("DRAVLIN_FAKE_LOADED");
}
inline void forgetLoadedFake() {
    qunsetenv("DRAVLIN_FAKE_LOADED");
}
