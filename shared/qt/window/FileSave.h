#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to path as they are, without line-end translation, replacing a file already there
// only once the new content is whole on disk. Empty on success; otherwise the message for the
// user, naming the path and the reason. On failure the file at path is as it was.
// The engine's replaceFileWhole does the same for the programs without Qt (the library, dravlin);
// this one stands on QSaveFile so that the windows speak Qt's file errors in the user's words.
QString saveWhole(const QString& path, const QByteArray& bytes);
