#pragma once

#include <QString>

namespace vek {

// Why a YAML text was not read: a sentence for the person who gave the file, and where in the text
// it went wrong (line and column from 1; 0 when no place is to blame, as for an empty text).
struct YamlFailure
{
    QString text;
    int line = 0;
    int column = 0;
};

} // namespace vek
