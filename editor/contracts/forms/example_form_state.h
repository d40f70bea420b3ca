#pragma once

#include "core/form_state.h"
#include "backend/records/contract_example.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

// The values and the save rule of ExampleFormDialog; nothing here talks to the backend. Its
// error text is the failure of the save it was opened again for.
class ExampleFormState : public vek::FormState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool editing READ editing NOTIFY begun)
    Q_PROPERTY(QString title READ title NOTIFY begun)
    Q_PROPERTY(QString contractId READ contractId NOTIFY begun)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(QString request READ request WRITE setRequest NOTIFY requestChanged)
    Q_PROPERTY(QString response READ response WRITE setResponse NOTIFY responseChanged)

public:
    // A status text that does not read as an integer saves as this code.
    static constexpr qint64 fallbackStatusCode = 200;

    explicit ExampleFormState(QObject *parent = nullptr);

    // typed: what the user saved when the backend refused it (failure): the form opens again with
    // it instead of the existing example's values, and the failure under its fields.
    void begin(QString contractId, std::optional<ContractExample> existing,
               const std::optional<ContractExample> &typed = std::nullopt,
               std::optional<QString> failure = std::nullopt);
    // From QML: existing and typed are contractExample values or null; failure empty for none.
    Q_INVOKABLE void begin(const QString &contractId, const QVariant &existing, const QVariant &typed = {},
                           const QString &failure = {});

    // The record to close the dialog with; none while the trimmed name is blank.
    std::optional<ContractExample> result() const;
    // result() for QML: a contractExample value, or null.
    Q_INVOKABLE QVariant submit() const;

    // An optional sign, then decimal digits or "0x" and hexadecimal digits; nothing else, and
    // nothing outside the 64-bit range.
    static std::optional<qint64> parseInteger(const QString &text);

    bool editing() const { return m_existing.has_value(); }
    QString title() const;
    QString contractId() const { return m_contractId; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString status() const { return m_status; }
    void setStatus(const QString &status);
    QString request() const { return m_request; }
    void setRequest(const QString &text);
    QString response() const { return m_response; }
    void setResponse(const QString &text);

signals:
    void begun();
    void nameChanged();
    void statusChanged();
    void requestChanged();
    void responseChanged();

private:
    QString m_contractId;
    std::optional<ContractExample> m_existing;
    QString m_name;
    QString m_status = QStringLiteral("200");
    QString m_request;
    QString m_response;
};

} // namespace vek
