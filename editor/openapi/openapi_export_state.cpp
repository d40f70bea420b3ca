/*
 * Exports the chosen scope in two awaited steps: the contracts are fetched through the client,
 * then a worker thread writes them to the file. Refusals and failures go through fail(), which
 * keeps the text as the form's error and also emits it. A call made while busy returns false
 * without a signal.
 */
#include "editor/openapi/openapi_export_state.h"

#include "backend/reads/scope_contracts.h"
#include "core/guarded_call.h"
#include "editor/openapi/chosen_file.h"
#include "openapi/openapi_exporter.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace vek {

namespace {

struct Written
{
    bool ok = false;
    openapi::ExportSummary summary;
    QString error;
};

Written writeDocument(const QString &fileName, const ScopeContracts &scope)
{
    Written written;
    written.ok = openapi::OpenapiExporter::writeFile(fileName, scope, &written.summary, &written.error);
    return written;
}

} // namespace

OpenapiExportState::OpenapiExportState(QObject *parent) : ScopeTransferState(parent)
{}

void OpenapiExportState::exportTo(const QUrl &file)
{
    // The task is dropped on purpose: a QCoro coroutine starts at once and runs on without it, and
    // the outcome arrives by signal.
    exportToFile(chosenFilePath(file));
}

void OpenapiExportState::fail(const QString &text)
{
    setError(text);
    emit failed(text);
}

QCoro::Task<bool> OpenapiExportState::exportToFile(QString fileName)
{
    if (busy())
        co_return false;
    const std::optional<EditorScope> scope = chosenScope();
    if (!scope) {
        fail(QStringLiteral("Escolha um projeto ou os contratos comuns antes de exportar."));
        co_return false;
    }
    if (fileName.isEmpty()) {
        fail(QStringLiteral("Escolha um arquivo local para exportar."));
        co_return false;
    }
    const BusyScope busyScope(this, &OpenapiExportState::setBusy);
    setError(std::nullopt);
    const QPointer<OpenapiExportState> alive(this);
    const std::optional<ScopeContracts> contracts = co_await guardedCall(
        this, ScopeContracts::fetch(client(), scope->projectId, scope->title), &OpenapiExportState::fail);
    if (!contracts)
        co_return false;
    // Serialising ten thousand contracts takes long enough to freeze the window.
    const Written written = co_await QtConcurrent::run(&writeDocument, fileName, *contracts);
    // The worker has its own copies of the name and contracts, so it can finish after this object
    // is gone; from here no member may be touched then.
    if (!alive)
        co_return written.ok;
    if (!written.ok) {
        fail(written.error);
        co_return false;
    }
    emit exported(written.summary.text());
    co_return true;
}

} // namespace vek
