#pragma once

#include <QString>

#include <optional>

namespace vek::app {

// The four fields of a sign-in to a backend as the user typed them, and the rules a sign-in form
// applies before anything is sent. The gate and the Halvo import both sign in this way and save
// the URL and key that signed in, so the rules live here once.
struct SignInFields
{
    QString url;
    QString key;
    QString email;
    QString password;

    // Blanks around the URL, the key and the e-mail dropped; the password exactly as typed, since
    // blanks may be part of it.
    SignInFields trimmed() const;
    // What the user must fix first, or none: every field filled, and a URL a workspace can be
    // saved with (refused now rather than after the sign-in).
    std::optional<QString> problem() const;
};

} // namespace vek::app
