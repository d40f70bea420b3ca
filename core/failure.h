#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace vek {

// The text a screen shows for a failure caught as an exception_ptr: a Failure's own text, and for
// anything else that escaped an operation its what() (or the bare "Exception"), so that no failure
// ends unseen; a text longer than a label can draw at once is cut (shownText). Catch with
// `catch (...)` and pass std::current_exception().
QString failureText(std::exception_ptr failure);

// Everything the backend client can fail with. Screens catch this one type and show text().
class Failure : public std::exception
{
public:
    virtual QString text() const = 0;
    const char *what() const noexcept override { return m_what.constData(); }

protected:
    // Derived classes call this once their text is known, so what() never allocates.
    void setWhat(const QString &text) { m_what = text.toUtf8(); }

private:
    QByteArray m_what;
};

// A failure the client raises itself: a status other than 200, a GraphQL error, no data.
// A GraphQL error may come without a message; the text is then the bare "Exception".
class VekException : public Failure
{
public:
    explicit VekException(std::optional<QString> message);
    const std::optional<QString> &message() const { return m_message; }
    QString text() const override;

private:
    std::optional<QString> m_message;
};

// The request never produced an HTTP answer: an unusable URL, a refused or broken connection,
// a TLS error. Carries the HTTP layer's own error text.
class TransportFailure : public Failure
{
public:
    explicit TransportFailure(QString text);
    QString text() const override { return m_text; }

private:
    QString m_text;
};

// A 200 answer whose body is not JSON.
class JsonFailure : public Failure
{
public:
    // parserMessage: the JSON reader's own description of where and why it stopped.
    explicit JsonFailure(const QString &parserMessage);
    QString text() const override { return m_text; }

private:
    QString m_text;
};

// A JSON value of the wrong kind where the client needs a specific one.
class TypeFailure : public Failure
{
public:
    explicit TypeFailure(QString text);
    // `Expected "active" to be a boolean`
    static TypeFailure forField(const QString &field, const QString &expected);
    QString text() const override { return m_text; }

private:
    QString m_text;
};

} // namespace vek
