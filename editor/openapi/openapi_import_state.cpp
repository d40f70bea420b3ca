/*
 * Drives one import through its stages: the document is read and the scope's contracts are fetched
 * side by side, a worker compares them into a plan, and the plan is sent once the user confirms.
 * Failures before the sending also end in Preview, with an error text and no plan. The stage never
 * returns to Idle, so each state serves a single document.
 */
#include "editor/openapi/openapi_import_state.h"

#include "backend/reads/scope_contracts.h"
#include "core/counted_text.h"
#include "core/guarded_call.h"
#include "editor/openapi/chosen_file.h"
#include "openapi/openapi_document_reader.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace vek {

namespace {

// Holds either a plan or the reason there is none; prepare() leaves failure empty when it sets the
// plan.
struct Prepared
{
    std::optional<openapi::ImportPlan> plan;
    QString failure;
};

// Reading and comparing both take seconds for the largest documents: never on the UI thread.
Prepared prepare(const openapi::OpenapiDocumentReader::Result &read, const ScopeContracts &scope)
{
    if (!read.document)
        return Prepared{std::nullopt, read.failure};
    return Prepared{openapi::ImportPlan::make(*read.document, scope), {}};
}

} // namespace

OpenapiImportState::OpenapiImportState(QObject *parent) : ScopeTransferState(parent)
{}

OpenapiImportState::~OpenapiImportState()
{
    // A dialog closed mid-run (its owner went away) stops the run where it is.
    if (m_run)
        m_run->cancel();
}

QString OpenapiImportState::progressText() const
{
    return QStringLiteral("%1 de %2")
        .arg(QString::number(m_done), countedText(m_total, u"contrato enviado", u"contratos enviados"));
}

bool OpenapiImportState::canImport() const
{
    // Preview alone is not enough, since a failed read ends in that stage too.
    return m_stage == Stage::Preview && m_plan && !m_plan->isEmpty() && !hasError();
}

void OpenapiImportState::setStage(Stage stage)
{
    m_stage = stage;
    emit stageChanged();
}

void OpenapiImportState::fail(const QString &text)
{
    setError(text);
    emit stageChanged(); // canImport
}

void OpenapiImportState::read(const QUrl &file)
{
    readFile(chosenFilePath(file));
}

QCoro::Task<> OpenapiImportState::readFile(QString fileName)
{
    if (m_stage != Stage::Idle)
        co_return;
    m_fileName = QFileInfo(fileName).fileName();
    const std::optional<EditorScope> scope = chosenScope();
    if (!scope || fileName.isEmpty()) {
        setStage(Stage::Preview);
        fail(!scope ? QStringLiteral("Escolha um projeto ou os contratos comuns antes de importar.")
                    : QStringLiteral("Escolha um arquivo local para importar."));
        co_return;
    }
    setStage(Stage::Reading);
    const BusyScope busyScope(this, &OpenapiImportState::setBusy);
    const QPointer<OpenapiImportState> alive(this);
    // The document is read while the scope's contracts are fetched.
    QFuture<openapi::OpenapiDocumentReader::Result> reading =
        QtConcurrent::run(&openapi::OpenapiDocumentReader::readFile, fileName);
    std::optional<ScopeContracts> contracts = co_await guardedCall(
        this, ScopeContracts::fetch(client(), scope->projectId, scope->title),
        [](OpenapiImportState &state, const QString &text) {
            state.setStage(Stage::Preview);
            state.fail(text);
        });
    // Awaited even when the fetch failed; by then the handler above has already set the stage and
    // error, so an empty contracts only needs a return.
    const openapi::OpenapiDocumentReader::Result read = co_await reading;
    if (!alive || !contracts)
        co_return;
    Prepared prepared = co_await QtConcurrent::run(&prepare, read, *contracts);
    if (!alive)
        co_return;
    if (!prepared.plan) {
        setStage(Stage::Preview);
        fail(prepared.failure);
        co_return;
    }
    // The lines are taken before the plan is moved away, and both members are set before
    // setStage(), whose signal makes bindings read previewLines and canImport again.
    m_previewLines = prepared.plan->previewLines();
    m_plan = std::move(prepared.plan);
    setStage(Stage::Preview);
}

void OpenapiImportState::startImport()
{
    runImport();
}

QCoro::Task<> OpenapiImportState::runImport()
{
    if (!canImport())
        co_return;
    const BusyScope busyScope(this, &OpenapiImportState::setBusy);
    const QPointer<OpenapiImportState> alive(this);
    m_run = new openapi::ImportRun(client(), *m_plan, this);
    connect(m_run, &openapi::ImportRun::progressChanged, this, [this](int done, int total) {
        m_done = done;
        m_total = total;
        emit progressChanged();
    });
    // Progress starts from the plan, before the run reports: 3 creations and 2 updates show 0 of
    // 5.
    m_done = 0;
    m_total = int(m_plan->creations.size() + m_plan->updates.size());
    emit progressChanged();
    // Leaving Preview makes canImport() false, so a second startImport() during the run does
    // nothing.
    setStage(Stage::Importing);
    const openapi::ImportSummary summary = co_await m_run->run();
    if (!alive)
        co_return;
    // Deletion waits for the event loop, as the run's own coroutine may still be on the call stack
    // here.
    m_run->deleteLater();
    m_summaryLines = QStringList{summary.text()} + summary.failures;
    setStage(Stage::Finished);
    // A cancelled or partly failed run still counts if anything was sent: 2 created out of 10
    // emits, 0 of everything does not.
    if (summary.created + summary.updated + summary.examplesCreated + summary.examplesUpdated > 0)
        emit contractsChanged();
}

void OpenapiImportState::cancel()
{
    if (m_stage == Stage::Importing && m_run)
        m_run->cancel();
}

} // namespace vek
