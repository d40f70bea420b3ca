/*
 * Builds the texts of failures and turns a caught exception of whatever type into one a screen can
 * show. Each constructor settles its text first and then passes it to setWhat(), so that what()
 * has a stored copy to return. failureText() rethrows the pointer to learn the type, then shortens
 * the result.
 */
#include "core/failure.h"

#include "core/shown_text.h"

namespace vek {

namespace {

QString wholeFailureText(std::exception_ptr failure)
{
    if (!failure)
        return QStringLiteral("Exception");
    // Failure derives from std::exception, so its handler must stand first, or its own text()
    // would not be used.
    try {
        std::rethrow_exception(failure);
    } catch (const Failure &f) {
        return f.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception");
    }
}

} // namespace

QString failureText(std::exception_ptr failure)
{
    return shownText(wholeFailureText(std::move(failure)));
}

VekException::VekException(std::optional<QString> message) : m_message(std::move(message))
{
    // The virtual call resolves to this class's text(), and m_message is already set.
    setWhat(text());
}

QString VekException::text() const
{
    return m_message ? QStringLiteral("Exception: ") + *m_message : QStringLiteral("Exception");
}

TransportFailure::TransportFailure(QString text) : m_text(std::move(text))
{
    setWhat(m_text);
}

JsonFailure::JsonFailure(const QString &parserMessage)
{
    // nlohmann prefixes its messages with a tag such as "[json.exception.parse_error.101] ",
    // which means nothing to a reader.
    QString message = parserMessage;
    if (message.startsWith(u'[')) {
        const qsizetype end = message.indexOf(QLatin1String("] "));
        if (end > 0)
            message = message.mid(end + 2);
    }
    m_text = QStringLiteral("Invalid JSON: ") + message;
    setWhat(m_text);
}

TypeFailure::TypeFailure(QString text) : m_text(std::move(text))
{
    setWhat(m_text);
}

TypeFailure TypeFailure::forField(const QString &field, const QString &expected)
{
    return TypeFailure(QStringLiteral("Expected \"%1\" to be %2").arg(field, expected));
}

} // namespace vek
