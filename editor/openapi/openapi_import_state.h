#pragma once

#include "editor/openapi/scope_transfer_state.h"
#include "openapi/import_plan.h"
#include "openapi/import_run.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

// "Importar OpenAPI…" of the editor, one opening of its dialog: reads the chosen document and the
// scope's contracts, shows what an import would do (the preview), and on "Importar" sends it with
// its progress; "Cancelar" stops before the next request, and what was sent stays.
//
// The document is read and compared on a worker thread: a large one never freezes the window.
// Nothing is sent before startImport(). Failures (a document that cannot be read, the backend
// refusing the scope's contracts) are the form's error text, and the import cannot start.
class OpenapiImportState : public vek::ScopeTransferState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
    // The file's name without its folder, for the dialog's heading.
    Q_PROPERTY(QString fileName READ fileName NOTIFY stageChanged)
    // Plain text lines: the counts, each update's differences, what is skipped and why.
    Q_PROPERTY(QStringList previewLines READ previewLines NOTIFY stageChanged)
    // The preview has something to send.
    Q_PROPERTY(bool canImport READ canImport NOTIFY stageChanged)
    Q_PROPERTY(int done READ done NOTIFY progressChanged)
    Q_PROPERTY(int total READ total NOTIFY progressChanged)
    // "3 de 10 contratos enviados"
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    // After the import: how far it got, then one line per contract that failed.
    Q_PROPERTY(QStringList summaryLines READ summaryLines NOTIFY stageChanged)

public:
    enum class Stage
    {
        Idle,      // no document chosen yet
        Reading,   // reading the document and the scope's contracts
        Preview,   // the preview is on show (or the failure that prevents it)
        Importing, // sending
        Finished   // the summary is on show
    };
    Q_ENUM(Stage)

    explicit OpenapiImportState(QObject *parent = nullptr);
    ~OpenapiImportState() override;

    Stage stage() const { return m_stage; }
    QString fileName() const { return m_fileName; }
    QStringList previewLines() const { return m_previewLines; }
    bool canImport() const;
    int done() const { return m_done; }
    int total() const { return m_total; }
    QString progressText() const;
    QStringList summaryLines() const { return m_summaryLines; }

    // Reads a file: URL (or a local path) and prepares the preview. Once per state.
    Q_INVOKABLE void read(const QUrl &file);
    QCoro::Task<> readFile(QString fileName);
    // Sends what the preview shows. Once, and only from the preview.
    Q_INVOKABLE void startImport();
    QCoro::Task<> runImport();
    // While importing: stops before the next request. Otherwise nothing.
    Q_INVOKABLE void cancel();

signals:
    void stageChanged();
    void progressChanged();
    // The import sent something: the scope's contracts are no longer those on show.
    void contractsChanged();

private:
    void setStage(Stage stage);
    void fail(const QString &text);

    Stage m_stage = Stage::Idle;
    QString m_fileName;
    QStringList m_previewLines;
    std::optional<openapi::ImportPlan> m_plan;
    QPointer<openapi::ImportRun> m_run;
    int m_done = 0;
    int m_total = 0;
    QStringList m_summaryLines;
};

} // namespace vek
