#pragma once

#include "core/form_state.h"
#include "backend/records/contract.h"
#include "backend/records/vek_project.h"
#include "editor/contracts/scope_entries.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

// The values and the save rule of ContractFormDialog. The dialog binds its inputs to these
// properties and asks submit() for the record to close with; nothing here talks to the backend.
// Its error text is the failure of the save it was opened again for.
class ContractFormState : public vek::FormState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool editing READ editing NOTIFY begun)
    Q_PROPERTY(QString title READ title NOTIFY begun)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // 0: REST, 1: GraphQL, the order of the "Tipo" entries.
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY kindChanged)
    Q_PROPERTY(QString pathLabel READ pathLabel NOTIFY kindChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QString requestShape READ requestShape WRITE setRequestShape NOTIFY requestShapeChanged)
    Q_PROPERTY(QString responseShape READ responseShape WRITE setResponseShape NOTIFY responseShapeChanged)
    // A project id, or commonScope.
    Q_PROPERTY(QString scope READ scope WRITE setScope NOTIFY scopeChanged)
    // The "Escopo" entries: {value, label} maps, the common scope first.
    Q_PROPERTY(QVariantList scopeEntries READ scopeEntries NOTIFY begun)
    // Index of scope among scopeEntries; -1 for a project that is not among the projects.
    Q_PROPERTY(int scopeIndex READ scopeIndex NOTIFY scopeChanged)

public:
    // Stands for "common to all projects" inside the form only; it becomes an absent projectId.
    static inline const QString &commonScope = commonScopeValue;

    explicit ContractFormState(QObject *parent = nullptr);

    // Resets every value for a dialog that creates (no existing) or edits existing. typed: what
    // the user saved when the backend refused it (failure): the form opens again with it instead
    // of the existing contract's values, and the failure under its fields.
    void begin(QList<VekProject> projects, std::optional<Contract> existing,
               const std::optional<Contract> &typed = std::nullopt, std::optional<QString> failure = std::nullopt);
    // From QML: projects as a list of vekProject values, existing and typed contracts or null,
    // failure empty for none.
    Q_INVOKABLE void begin(const QVariantList &projects, const QVariant &existing, const QVariant &typed = {},
                           const QString &failure = {});

    // The record to close the dialog with; none while the trimmed name is blank.
    std::optional<Contract> result() const;
    // result() for QML: a contract value, or null.
    Q_INVOKABLE QVariant submit() const;

    Q_INVOKABLE void chooseScope(int index);

    bool editing() const { return m_existing.has_value(); }
    QString title() const;
    QString name() const { return m_name; }
    void setName(const QString &name);
    int kindIndex() const { return m_kind == ContractKind::Graphql ? 1 : 0; }
    void setKindIndex(int index);
    ContractKind kind() const { return m_kind; }
    QString pathLabel() const;
    QString path() const { return m_path; }
    void setPath(const QString &path);
    QString requestShape() const { return m_requestShape; }
    void setRequestShape(const QString &text);
    QString responseShape() const { return m_responseShape; }
    void setResponseShape(const QString &text);
    QString scope() const { return m_scope; }
    void setScope(const QString &scope);
    QVariantList scopeEntries() const;
    int scopeIndex() const;

signals:
    void begun();
    void nameChanged();
    void kindChanged();
    void pathChanged();
    void requestShapeChanged();
    void responseShapeChanged();
    void scopeChanged();

private:
    QList<VekProject> m_projects;
    std::optional<Contract> m_existing;
    QString m_name;
    ContractKind m_kind = ContractKind::Rest;
    QString m_path;
    QString m_requestShape;
    QString m_responseShape;
    QString m_scope = commonScope;
};

} // namespace vek
