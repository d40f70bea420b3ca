#pragma once

#include "core/failure.h"

#include <QString>

namespace vek::app {

// A failure of the workspace store: the workspaces file could not be written (or its directory
// made, or an unreadable file set aside), or the OS keychain refused or could not be reached.
// Thrown from the store's coroutines. A vek::Failure like the backend client's failures, so a
// screen can catch that one type and show text() unchanged.
class StoreFailure : public vek::Failure
{
public:
    explicit StoreFailure(QString message) : m_message(std::move(message)) { setWhat(m_message); }

    // The readable text: the keychain's own error text, or the file error with its path.
    QString text() const override { return m_message; }

private:
    QString m_message;
};

} // namespace vek::app
