#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace vek::app {

// What ends a command early: the message for stderr (Portuguese, texts from outside already made
// safe with consoleText) and the exit code (exit_code.h). Thrown out of a command's coroutine;
// CommandScope::run prints it.
class CommandFailure : public std::exception
{
public:
    CommandFailure(int exitCode, QString message)
        : m_exitCode(exitCode), m_message(std::move(message)), m_what(m_message.toUtf8())
    {}

    int exitCode() const { return m_exitCode; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_exitCode;
    QString m_message;
    QByteArray m_what;
};

} // namespace vek::app
