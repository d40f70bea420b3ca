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

namespace detail {
inline QString gateStartUrlOverride;
}

// The address the sign-in gate's URL field starts with: the default, unless the start named
// another (--url on the command line, set by loadRootWindow).
inline QString gateStartUrl()
{
    return detail::gateStartUrlOverride.isEmpty() ? defaultBackendBaseUrl() : detail::gateStartUrlOverride;
}

// An empty url brings the default back.
inline void setGateStartUrl(const QString &url)
{
    detail::gateStartUrlOverride = url;
}

inline const char *applicationTitle = "Varnholt Vek";
inline const char *organizationName = "Varnholt";
inline const char *applicationName = "Varnholt Vek";

inline QLocale applicationLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace vek::app
