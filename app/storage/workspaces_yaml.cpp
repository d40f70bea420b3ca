#include "app/storage/workspaces_yaml.h"

#include "core/yaml/yaml_quoted_scalar.h"
#include "core/yaml/yaml_tree_reader.h"

#include <string>

namespace vek::app::workspaces_yaml {

namespace {

using Json = nlohmann::ordered_json;

void appendValue(std::string &out, const std::optional<QString> &value)
{
    if (value)
        appendYamlQuoted(out, value->toStdString());
    else
        out += "null";
}

// The value under a key of a mapping; null for no such key.
const Json *valueOf(const Json &mapping, const char *key)
{
    const auto found = mapping.find(key);
    return found == mapping.end() ? nullptr : &*found;
}

// A scalar's text; none for null, and for a list or a mapping where a text is expected (read as a
// missing key). Every scalar is read as text, so no number or boolean reaches here.
std::optional<QString> textOf(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get_ref<const std::string &>());
}

YamlTextMap textMap(const Json &mapping)
{
    YamlTextMap map;
    for (const auto &[key, value] : mapping.items()) {
        if (value.is_null() || value.is_string())
            map.insert(QString::fromStdString(key), textOf(&value));
    }
    return map;
}

ReadResult unreadable()
{
    return ReadResult{{}, false};
}

} // namespace

QByteArray toYamlText(const QList<Workspace> &workspaces, const std::optional<QString> &activeWorkspaceId)
{
    std::string text;
    text.reserve(96 + size_t(workspaces.size()) * 256);
    text += "varnholt_vek:\n  version: \"1\"\n  active_workspace_id: ";
    appendValue(text, activeWorkspaceId);
    if (workspaces.isEmpty()) {
        text += "\n  workspaces: []\n";
        return QByteArray::fromStdString(text);
    }
    text += "\n  workspaces:\n";
    for (const Workspace &workspace : workspaces) {
        bool first = true;
        for (const auto &[key, value] : workspace.toMap()) {
            text += first ? "    - " : "      ";
            first = false;
            text += key.toStdString();
            text += ": ";
            appendValue(text, value);
            text += '\n';
        }
    }
    return QByteArray::fromStdString(text);
}

ReadResult fromYamlText(QByteArrayView bytes)
{
    if (bytes.size() > maxFileSize)
        return unreadable();
    // Not UTF-8, not YAML, not one document, a key that is no text or comes twice, or past the
    // limits: no file of ours.
    const std::optional<Json> root =
        YamlTreeReader::read(bytes, nullptr, YamlLimits{nodeBudget, textBudget, maxDepth}, YamlScalars::Text);
    if (!root || !root->is_object())
        return unreadable();
    const Json *body = valueOf(*root, "varnholt_vek");
    if (!body || !body->is_object())
        return unreadable();

    ReadResult result;
    result.content.activeWorkspaceId = textOf(valueOf(*body, "active_workspace_id"));

    const Json *list = valueOf(*body, "workspaces");
    if (list && list->is_array()) {
        result.content.workspaces.reserve(qsizetype(list->size()));
        for (const Json &item : *list) {
            if (item.is_object())
                result.content.workspaces.append(Workspace::fromYamlMap(textMap(item)));
        }
    } else if (list && !list->is_null()) {
        // "workspaces" holds a mapping or a text: read as no workspaces (rule 3), but what it holds
        // would be lost by the next save, so the file counts as unreadable for setting it aside.
        result.readable = false;
    }
    return result;
}

} // namespace vek::app::workspaces_yaml
