#pragma once

#include <QString>

#include <optional>

namespace vek {

// An optional text of a form: blank after trimming means none, so an input holding only spaces
// or line breaks never reaches the backend as text.
inline std::optional<QString> trimmedOrNone(const QString &text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace vek
