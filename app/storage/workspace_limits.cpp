#include "app/storage/workspace_limits.h"

#include <QUrl>

namespace vek::app::workspace_limits {

namespace {

bool startsPair(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

bool tooLong(QStringView text, qsizetype limit)
{
    // Every character takes at least one UTF-16 unit and at most two.
    return text.size() > limit && (text.size() > 2 * limit || characterCount(text) > limit);
}

} // namespace

qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        if (startsPair(text, i))
            ++i;
    }
    return count;
}

std::optional<QString> nameProblem(QStringView name)
{
    if (!tooLong(name, maxNameLength))
        return std::nullopt;
    return QStringLiteral("O nome pode ter no máximo %1 caracteres (este tem %2).")
        .arg(maxNameLength)
        .arg(characterCount(name));
}

std::optional<QString> urlLengthProblem(QStringView url)
{
    if (!tooLong(url, maxUrlLength))
        return std::nullopt;
    return QStringLiteral("A URL pode ter no máximo %1 caracteres (esta tem %2).")
        .arg(maxUrlLength)
        .arg(characterCount(url));
}

std::optional<QString> urlProblem(QStringView url)
{
    if (auto problem = urlLengthProblem(url))
        return problem;
    const QUrl parsed(url.toString());
    // The key is the credential: a password in the address would be kept in the workspaces file
    // and shown on the workspace's tile.
    if (!parsed.userInfo().isEmpty())
        return QStringLiteral("A URL não pode conter usuário nem senha (usuario:senha@); a Varnholt Key já "
                              "identifica o acesso.");
    // The client appends "/graphql" to the address: after a query or a fragment it would land
    // inside them and the request would go to another path.
    if (parsed.hasQuery() || parsed.hasFragment())
        return QStringLiteral("A URL não pode conter consulta (?) nem fragmento (#): informe só o endereço do "
                              "varnholt_bff.");
    return std::nullopt;
}

std::optional<QString> projectProblem(QStringView id, QStringView name)
{
    if (tooLong(name, maxNameLength)) {
        return QStringLiteral("O nome deste projeto tem %1 caracteres, mais do que os %2 que um workspace "
                              "pode ter; ele não foi adicionado.")
            .arg(characterCount(name))
            .arg(maxNameLength);
    }
    if (tooLong(id, maxIdLength)) {
        return QStringLiteral("O identificador deste projeto tem %1 caracteres, mais do que os %2 que um "
                              "workspace pode guardar; ele não foi adicionado.")
            .arg(characterCount(id))
            .arg(maxIdLength);
    }
    return std::nullopt;
}

std::optional<QString> workspaceProblem(const Workspace &workspace)
{
    if (tooLong(workspace.id, maxIdLength)) {
        return QStringLiteral("O identificador do workspace pode ter no máximo %1 caracteres.")
            .arg(maxIdLength);
    }
    if (auto problem = nameProblem(workspace.name))
        return problem;
    // Only the length: a file written before the address rules came keeps saving.
    if (auto problem = urlLengthProblem(workspace.baseUrl))
        return problem;
    return projectProblem(workspace.halvoProjectId.value_or(QString()),
                          workspace.halvoProjectName.value_or(QString()));
}

QString fittedName(const QString &name)
{
    if (!tooLong(name, maxNameLength))
        return name;
    qsizetype end = 0;
    for (qsizetype kept = 0; kept < maxNameLength - 1; ++kept)
        end += startsPair(name, end) ? 2 : 1;
    return name.left(end) + QChar(0x2026);
}

} // namespace vek::app::workspace_limits
