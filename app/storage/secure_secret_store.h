#pragma once

#include "app/storage/store_failure.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vek::app {

// The OS keychain of the current user (Secret Service or KWallet on Linux, Credential Manager on
// Windows, Keychain on macOS) through QtKeychain, for text entries named by text keys. Never falls
// back to a plain-text store: a keychain that cannot be reached or refuses is a StoreFailure with
// QtKeychain's text. A cheap value; copies talk to the same keychain.
class SecureSecretStore
{
public:
    // The application's entries, kept under the service name "Varnholt Vek".
    SecureSecretStore() : SecureSecretStore(QStringLiteral("Varnholt Vek")) {}
    // Entries kept under another service name.
    explicit SecureSecretStore(QString service);

    QString service() const { return m_service; }

    // The entry's text, or none when there is no such entry.
    QCoro::Task<std::optional<QString>> read(QString key) const;
    // Creates or replaces the entry.
    QCoro::Task<> write(QString key, QString value) const;
    // Deletes the entry; an entry that does not exist is no failure.
    QCoro::Task<> remove(QString key) const;

private:
    QString m_service;
};

} // namespace vek::app
