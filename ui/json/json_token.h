#pragma once

#include <QStringView>

namespace vek {

// One token of JSON text, as the checker, the formatter and the colouring read it.
struct JsonToken
{
    enum class Kind {
        End, // no more tokens: only whitespace was left
        BeginObject,
        EndObject,
        BeginArray,
        EndArray,
        Colon,
        Comma,
        String,
        Number,
        Literal, // true, false or null
        Invalid, // anything else; problem says why and problemAt where
    };

    Kind kind = Kind::End;
    qsizetype start = 0;
    qsizetype length = 0;
    // For Invalid only: a short reason in Portuguese and the offset it concerns.
    const char *problem = nullptr;
    qsizetype problemAt = 0;
};

// The token that starts at or after from, skipping JSON whitespace. A string ends at its closing
// quote, or is Invalid at the first line break or the end of the text; an Invalid token spans
// what was read of it, so a reader that goes on after it moves forward.
JsonToken nextJsonToken(QStringView text, qsizetype from);

} // namespace vek
