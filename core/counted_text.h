#pragma once

#include <QString>
#include <QStringView>

namespace vek {

// A count and its noun as a message writes it: "1 exemplo", "0 exemplos", "3 exemplos". Portuguese
// takes the singular for exactly one (zero is plural); the number is written as everywhere else,
// plain digits. singular and plural are whole phrases where the words around agree with the count:
// countedText(n, u"item ignorado", u"itens ignorados").
inline QString countedText(qint64 count, QStringView singular, QStringView plural)
{
    QString text = QString::number(count);
    text += QLatin1Char(' ');
    text += count == 1 ? singular : plural;
    return text;
}

} // namespace vek
