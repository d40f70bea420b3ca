#pragma once

#include <QLocale>
#include <QString>

namespace vek::app {

// The backend address the URL inputs start with. The app ships with no real backend address:
// this reserved example domain stays until the user types theirs (README says how to point the
// app at the local backend).
inline QString defaultBackendBaseUrl()
{
    return QStringLiteral("https://vek.example.com");
}

// The address the sign-in gate's URL field starts with: the one the start named (--url), or the
// default. The root window hands it down to the gate.
inline QString gateStartUrl(const QString &named)
{
    return named.isEmpty() ? defaultBackendBaseUrl() : named;
}

inline const char *applicationTitle = "Varnholt Vek";
inline const char *organizationName = "Varnholt";
inline const char *applicationName = "Varnholt Vek";

inline QLocale applicationLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace vek::app
