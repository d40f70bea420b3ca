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

inline const char *applicationTitle = "Varnholt Vek";
inline const char *organizationName = "Varnholt";
inline const char *applicationName = "Varnholt Vek";

inline QLocale applicationLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace vek::app
