#pragma once

#include "app/storage/workspace.h"

#include <QString>
#include <QStringView>

#include <optional>

// How long the values of a workspace may be. A value is refused where it enters (a form, an answer
// of the backend) with a message, and the store refuses it again before it writes anything, so a
// name pasted by mistake or sent by a hostile backend never grows the workspaces file towards the
// size its reader gives up on. Lengths count characters (code points), as a user would.
namespace vek::app::workspace_limits {

// The name of a workspace, and the name of the Halvo project it was imported from.
inline constexpr qsizetype maxNameLength = 200;
// The backend's address.
inline constexpr qsizetype maxUrlLength = 2048;
// The workspace's own id (ours are 36) and the id of its Halvo project (chosen by the backend).
inline constexpr qsizetype maxIdLength = 200;

// Characters in text, a surrogate pair counting as one.
qsizetype characterCount(QStringView text);

// The message for a workspace name the user typed, when it is too long.
std::optional<QString> nameProblem(QStringView name);
// The message for a backend address that is too long.
std::optional<QString> urlLengthProblem(QStringView url);
// The message for a backend address typed into a form: too long, or holding a user and password,
// a query or a fragment.
std::optional<QString> urlProblem(QStringView url);
// The message for a Halvo project that cannot be kept as a workspace (a name or an id too long).
std::optional<QString> projectProblem(QStringView id, QStringView name);
// The first of the above that applies to the workspace, or to its id.
std::optional<QString> workspaceProblem(const Workspace &workspace);

// A name from the backend cut to maxNameLength characters, the last one an ellipsis, when it is
// longer; unchanged otherwise. Never splits a surrogate pair.
QString fittedName(const QString &name);

} // namespace vek::app::workspace_limits
