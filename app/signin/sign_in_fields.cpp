/*
 * Trims and checks the typed fields; problem() trims nothing itself, so a key of blanks passes
 * unless trimmed() runs first.
 */
#include "app/signin/sign_in_fields.h"

#include "app/storage/workspace_limits.h"

namespace vek::app {

SignInFields SignInFields::trimmed() const
{
    return SignInFields{url.trimmed(), key.trimmed(), email.trimmed(), password};
}

std::optional<QString> SignInFields::problem() const
{
    if (url.isEmpty() || key.isEmpty() || email.isEmpty() || password.isEmpty())
        return QStringLiteral("Preencha URL, chave, e-mail e senha.");
    return workspace_limits::urlProblem(url);
}

} // namespace vek::app
