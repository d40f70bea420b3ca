/*
 * Serves the contracts listed on the editor's page, with their examples, from a mock server, and
 * follows the page while that server runs. startServing copies the contracts, waits for their
 * examples and then starts the server. From then on the page's signals lead through a timer to
 * followPage, which refreshes the copies, serves them and fetches the examples still missing.
 * m_contracts and m_examples are the shared state that serve hands over, and m_scopeSerial ties
 * each fetch to the scope it was made for, so that a late answer is dropped.
 */
#include "editor/mock/mock_panel_state.h"

#include "backend/reads/examples_of_contracts.h"
#include "core/counted_text.h"
#include "core/guarded_call.h"
#include "core/shown_text.h"
#include "editor/contracts/vek_editor_page_state.h"

#include <QSet>

namespace vek {

MockPanelState::MockPanelState(QObject *parent) : FormState(parent)
{
    // A single shot at interval 0 fires once control is back in the event loop. Starting it again
    // while it is pending still gives one timeout, so a reload that emits several signals costs
    // one followPage.
    m_follow.setSingleShot(true);
    m_follow.setInterval(0);
    connect(&m_follow, &QTimer::timeout, this, &MockPanelState::followPage);
    connect(&m_server, &mock::MockServer::runningChanged, this, &MockPanelState::runningChanged);
    connect(&m_server, &mock::MockServer::scopeServed, this, &MockPanelState::routeCountChanged);
    connect(&m_server, &mock::MockServer::logged, &m_log, &MockLogModel::append);
    // Only a new failure is passed on; when the server clears its text, the error shown here
    // stays.
    connect(&m_server, &mock::MockServer::errorTextChanged, this, [this] {
        if (!m_server.errorText().isEmpty())
            setError(m_server.errorText());
    });
}

MockPanelState::~MockPanelState() = default;

void MockPanelState::setClient(const VekClient &client)
{
    m_client = client;
    emit clientChanged();
}

void MockPanelState::setEditorState(VekEditorPageState *page)
{
    if (m_page == page)
        return;
    // The connections are kept one by one so that exactly these are cut; otherwise the former page
    // would go on triggering followPageSoon.
    for (const QMetaObject::Connection &connection : std::as_const(m_pageConnections))
        disconnect(connection);
    m_pageConnections.clear();
    m_page = page;
    if (page) {
        ContractListModel *list = page->contractsModel();
        m_pageConnections.append(
            connect(list, &QAbstractItemModel::modelReset, this, &MockPanelState::followPageSoon));
        m_pageConnections.append(
            connect(list, &QAbstractItemModel::layoutChanged, this, &MockPanelState::followPageSoon));
        m_pageConnections.append(
            connect(list, &QAbstractItemModel::rowsInserted, this, &MockPanelState::followPageSoon));
        m_pageConnections.append(
            connect(list, &QAbstractItemModel::rowsRemoved, this, &MockPanelState::followPageSoon));
        m_pageConnections.append(
            connect(list, &QAbstractItemModel::dataChanged, this, &MockPanelState::followPageSoon));
        m_pageConnections.append(
            connect(page, &VekEditorPageState::loadingContractsChanged, this, &MockPanelState::followPageSoon));
        m_pageConnections.append(
            connect(page, &VekEditorPageState::examplesChanged, this, &MockPanelState::followPageSoon));
        m_pageConnections.append(
            connect(page, &VekEditorPageState::selectedProjectIdChanged, this, &MockPanelState::followPageSoon));
    }
    emit editorStateChanged();
}

void MockPanelState::setPort(int port)
{
    if (m_port == port)
        return;
    m_port = port;
    emit portChanged();
}

void MockPanelState::setLogCollapsed(bool collapsed)
{
    if (m_logCollapsed == collapsed)
        return;
    m_logCollapsed = collapsed;
    emit logCollapsedChanged();
}

void MockPanelState::setServedScope(const QString &title)
{
    if (m_servedScope == title)
        return;
    m_servedScope = title;
    emit servedScopeChanged();
}

void MockPanelState::setPortNote(const QString &note)
{
    if (m_portNote == note)
        return;
    m_portNote = note;
    emit portNoteChanged();
}

void MockPanelState::setPortText(const QString &text)
{
    // Text that is no port becomes -1, which startServing refuses with the port rule.
    const std::optional<quint16> port = mock::portFromText(text);
    setPort(port ? int(*port) : -1);
}

QString MockPanelState::routeCountText() const
{
    return countedText(routeCount(), u"rota", u"rotas");
}

void MockPanelState::start()
{
    startServing();
}

QCoro::Task<bool> MockPanelState::startServing()
{
    if (busy() || running())
        co_return false;
    if (!m_page || !m_page->selectedProjectId() || m_page->loadingContracts()) {
        setError(QStringLiteral("Escolha um projeto ou os contratos comuns antes de servir os exemplos."));
        co_return false;
    }
    if (m_port < 0 || m_port > 65535) {
        setError(mock::portRuleText() + QLatin1Char('.'));
        co_return false;
    }
    const BusyScope busyScope(this, &MockPanelState::setBusy);
    // Cleared before the fetch, not after it: fetchMissingExamples may report unread examples, and
    // that message has to outlast a successful start.
    setError(std::nullopt);
    m_log.clear();
    m_server.clearLog();
    m_scope = m_page->selectedProjectId();
    const quint64 serial = ++m_scopeSerial;
    m_contracts = m_page->contracts();
    m_examples.clear();
    QList<QString> ids;
    for (const Contract &contract : std::as_const(m_contracts))
        ids.append(contract.id);
    // The panel may be destroyed while the coroutine waits, so alive is tested before any member
    // is read, m_scopeSerial included.
    const QPointer<MockPanelState> alive(this);
    co_await fetchMissingExamples(ids, serial);
    if (!alive || serial != m_scopeSerial)
        co_return false;
    // The scope is handed over before the server starts, so the first request already finds its
    // routes.
    serve();
    mock::MockServerOptions options;
    options.port = quint16(m_port);
    const bool started = m_server.start(options);
    setServedScope(started && m_page ? m_page->scopeTitle() : QString());
    // The next free port is taken without asking: what the user typed must not silently differ
    // from the address shown.
    setPortNote(started && m_port != 0 && m_server.port() != m_port
                    ? QStringLiteral("A porta %1 está em uso; o servidor usa a porta %2.").arg(m_port).arg(m_server.port())
                    : QString());
    co_return started;
}

// This also ends a start that is still waiting for examples: startServing finds the serial raised
// and returns false without starting the server.
void MockPanelState::stop()
{
    // Fetches still under way find their serial outdated.
    ++m_scopeSerial;
    m_server.stop();
}

void MockPanelState::followPageSoon()
{
    // A stopped server needs no following, because startServing reads the page afresh.
    if (running())
        m_follow.start();
}

void MockPanelState::followPage()
{
    // The server may have stopped since the timer was set. A list still loading is left alone;
    // loadingContractsChanged brings the panel back here when it is done.
    if (!running() || !m_page || m_page->loadingContracts())
        return;
    if (m_page->selectedProjectId() != m_scope) {
        // Another scope: nothing of the last one's examples applies, and the requests logged so
        // far were answered from the last one.
        m_scope = m_page->selectedProjectId();
        // A fetch begun under serial 1 finds 2 here when it returns and drops its answer, so
        // examples of the last scope cannot enter the emptied map.
        ++m_scopeSerial;
        m_examples.clear();
        setServedScope(m_page->scopeTitle());
        m_log.appendNote(QStringLiteral("Agora servindo %1.").arg(quotedText(m_servedScope, 60)));
    }
    m_contracts = m_page->contracts();
    QSet<QString> listed;
    for (const Contract &contract : std::as_const(m_contracts))
        listed.insert(contract.id);
    // The page's selected contract shows its examples as the backend last gave them.
    const std::optional<Contract> &selected = m_page->selectedContract();
    // While the page is still loading examples, its list is not yet the answer for this contract
    // and must not replace what is held.
    if (selected && listed.contains(selected->id) && !m_page->loadingExamples())
        m_examples.insert(selected->id, m_page->examples());
    // erase returns the following iterator, so only the branch that keeps an entry advances.
    for (auto it = m_examples.begin(); it != m_examples.end();) {
        if (listed.contains(it.key()))
            ++it;
        else
            it = m_examples.erase(it);
    }
    QList<QString> missing;
    for (const Contract &contract : std::as_const(m_contracts)) {
        // Having an entry is what counts, not having examples: a contract read as empty is not
        // asked for again, while one whose read failed is retried at the next follow.
        if (!m_examples.contains(contract.id))
            missing.append(contract.id);
    }
    // Serves what is known at once, so a changed contract does not wait for the fetch below, which
    // serves again when its answers are in.
    serve();
    if (!missing.isEmpty())
        fetchMissingExamples(missing, m_scopeSerial);
}

// ids is taken by value because followPage does not wait: its own list is gone before this
// coroutine resumes.
QCoro::Task<> MockPanelState::fetchMissingExamples(QList<QString> ids, quint64 scopeSerial)
{
    const QPointer<MockPanelState> alive(this);
    // A batch that cannot be read leaves its contracts answering 501; the others go on.
    const QList<std::optional<QList<ContractExample>>> read =
        co_await readExamplesOf(m_client, ids, UnreadBatch::LeavesItsContracts);
    if (!alive || scopeSerial != m_scopeSerial)
        co_return;
    int failures = 0;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // read runs parallel to ids. No value means the read failed; an empty list is a good
        // answer and is stored.
        if (!read.at(i))
            ++failures;
        // The page may have shown newer examples of the same contract meanwhile.
        else if (!m_examples.contains(ids.at(i)))
            m_examples.insert(ids.at(i), *read.at(i));
    }
    if (failures > 0) {
        setError(QStringLiteral("Os exemplos de %1 não puderam ser lidos; %2 501.")
                     .arg(countedText(failures, u"contrato", u"contratos"),
                          failures == 1 ? QStringLiteral("ele responde") : QStringLiteral("eles respondem")));
    }
    // During a start the server is not running yet, and startServing calls serve itself after this
    // returns.
    if (running())
        serve();
}

void MockPanelState::serve()
{
    QList<ContractWithExamples> served;
    served.reserve(m_contracts.size());
    // value() gives an empty list for a contract without an entry, so it is still served, just
    // without examples.
    for (const Contract &contract : std::as_const(m_contracts))
        served.append(ContractWithExamples{contract, m_examples.value(contract.id)});
    m_server.setScope(served);
}

} // namespace vek
