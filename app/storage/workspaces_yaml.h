#pragma once

#include "app/storage/workspace.h"

#include <QByteArray>
#include <QByteArrayView>

// The text of the workspaces file, its keys and its version, over core's YAML layer: any valid
// YAML of the same shape reads, and everything else (broken, hostile or too big) is the empty
// result, without printing, hanging or growing without bound.
namespace vek::app::workspaces_yaml {

// A file larger than this is unreadable (its bytes are not even read).
inline constexpr qint64 maxFileSize = 1024 * 1024;
// The YAML reader's limits for this file. Nodes visited while walking the document with every
// alias followed: a file within maxFileSize holds at most about one node per byte without
// aliases, so only alias expansion (an "alias bomb") or an alias cycle reaches this.
inline constexpr qint64 nodeBudget = 2'000'000;
// Bytes of scalar text in the walked tree (aliases followed). Without aliases a file holds at most
// maxFileSize of them; an alias to a long scalar copies it once per alias when the entries are
// read, so a small file could otherwise make gigabytes of names.
inline constexpr qint64 textBudget = 4 * maxFileSize;
// Nesting depth of the walked tree (aliases followed) beyond which the file is unreadable.
inline constexpr int maxDepth = 256;

struct ReadResult
{
    WorkspaceLoadResult content;
    // False when the bytes are not printable UTF-8, not YAML (a mapping key that is no text or
    // comes twice included), too big, over the limits or of the wrong shape (no mapping
    // "varnholt_vek" at the root, or a "workspaces" that is neither a list nor null): then
    // content is empty, and a save should set the file aside before replacing it.
    bool readable = true;
};

// Reads the bytes of a workspaces file.
ReadResult fromYamlText(QByteArrayView bytes);

// The whole file as written: UTF-8, LF line ends, a final LF, no BOM; every value a double-quoted
// scalar (appendYamlQuoted), an active id of none the bare word null.
QByteArray toYamlText(const QList<Workspace> &workspaces, const std::optional<QString> &activeWorkspaceId);

} // namespace vek::app::workspaces_yaml
