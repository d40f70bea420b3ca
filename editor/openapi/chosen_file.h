#pragma once

#include <QString>
#include <QUrl>

namespace vek {

// The local path of what a file dialog chose: a file: URL, or a path given as it is (a test, the
// keyboard). Anything else (a remote URL) is no local file: empty.
inline QString chosenFilePath(const QUrl &file)
{
    if (file.isLocalFile())
        return file.toLocalFile();
    if (file.scheme().isEmpty())
        return file.path();
    return {};
}

} // namespace vek
