#pragma once

#include "backend/client/vek_client.h"
#include "core/form_state.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vek {

// "Exportar OpenAPI…" of the editor: reads every contract of the scope on show, active or not,
// with their examples, and writes them to the chosen file as one OpenAPI 3.1 document (JSON when
// the name ends in ".json", YAML otherwise). The file is written on a worker thread, through a
// temporary file renamed into place, so a failed export leaves what was there before.
//
// Ends with exported(summary) or failed(text); busy meanwhile, when a second export is refused.
class OpenapiExportState : public vek::FormState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vek::VekClient client READ client WRITE setClient NOTIFY clientChanged)
    // A project id or the common scope's value, as the editor's drop-down gives it.
    Q_PROPERTY(QVariant scope READ scope WRITE setScope NOTIFY scopeChanged)
    // The project's name, which becomes the document's title.
    Q_PROPERTY(QString scopeTitle READ scopeTitle WRITE setScopeTitle NOTIFY scopeChanged)

public:
    explicit OpenapiExportState(QObject *parent = nullptr);

    VekClient client() const { return m_client; }
    void setClient(const VekClient &client);
    QVariant scope() const { return m_scope; }
    void setScope(const QVariant &scope);
    QString scopeTitle() const { return m_scopeTitle; }
    void setScopeTitle(const QString &title);

    // A file: URL from the file dialog, or a local path.
    Q_INVOKABLE void exportTo(const QUrl &file);
    QCoro::Task<bool> exportToFile(QString fileName);

signals:
    void clientChanged();
    void scopeChanged();
    void exported(const QString &summary);
    void failed(const QString &text);

private:
    void fail(const QString &text);

    VekClient m_client;
    QVariant m_scope;
    QString m_scopeTitle;
};

} // namespace vek
