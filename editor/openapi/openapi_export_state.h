#pragma once

#include "editor/openapi/scope_transfer_state.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vek {

// "Exportar OpenAPI…" of the editor: reads every contract of the scope on show, active or not,
// with their examples, and writes them to the chosen file as one OpenAPI 3.1 document (JSON when
// the name ends in ".json", YAML otherwise). The file is written on a worker thread, through a
// temporary file renamed into place, so a failed export leaves what was there before.
//
// Ends with exported(summary) or failed(text); busy meanwhile, when a second export is refused.
class OpenapiExportState : public vek::ScopeTransferState
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit OpenapiExportState(QObject *parent = nullptr);

    // A file: URL from the file dialog, or a local path.
    Q_INVOKABLE void exportTo(const QUrl &file);
    QCoro::Task<bool> exportToFile(QString fileName);

signals:
    void exported(const QString &summary);
    void failed(const QString &text);

private:
    void fail(const QString &text);
};

} // namespace vek
