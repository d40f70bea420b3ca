// Every list model of the editor under QAbstractItemModelTester, which checks after each change
// that rows, indexes and the signals announcing them agree: faults a view only shows as a stale
// or missing row, if at all.
#include "backend/records/contract.h"
#include "backend/records/sync_target.h"
#include "core/shown_text.h"
#include "editor/contracts/contract_filter_model.h"
#include "editor/contracts/contract_list_model.h"
#include "editor/mock/mock_log_model.h"
#include "editor/quickopen/quick_open_model.h"
#include "editor/sync/contract_changes.h"
#include "editor/sync/contract_changes_model.h"
#include "editor/sync/sync_target_list_model.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using vek::Contract;

namespace {

// An empty path leaves pathOrOperation at the default of Contract, so a call with two arguments
// builds a record that can be matched by its id and name but has no path of its own.
Contract contract(const QString &id, const QString &name, const QString &path = QString())
{
    Contract c;
    c.id = id;
    c.name = name;
    if (!path.isEmpty())
        c.pathOrOperation = path;
    return c;
}

// Ids restart at c-0 on each call, so tests can address a row by a known id, and a second call
// yields the same ids again. With count 2 and the default prefix this gives c-0 "Contrato 0" at
// GET /itens/0 and c-1 "Contrato 1" at GET /itens/1.
QList<Contract> contracts(int count, const QString &prefix = QStringLiteral("Contrato"))
{
    QList<Contract> out;
    for (int i = 0; i < count; ++i)
        out.append(contract(QStringLiteral("c-%1").arg(i), QStringLiteral("%1 %2").arg(prefix).arg(i),
                            QStringLiteral("GET /itens/%1").arg(i)));
    return out;
}

vek::SyncTarget target(const QString &id)
{
    vek::SyncTarget t;
    t.id = id;
    t.name = QStringLiteral("alvo ") + id;
    return t;
}

// Fatal aborts the whole run at the change that broke the model, so the slots after it do not run.
constexpr auto fatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

} // namespace

// QtTest runs each private slot as a test of its own, with models built afresh. The tester is
// attached before the first change and declared after the model, so it sees every step and is
// destroyed first.
class ListModelsTest : public QObject
{
    Q_OBJECT

private slots:
    void contractList()
    {
        vek::ContractListModel model;
        QAbstractItemModelTester tester(&model, fatal);
        model.setContracts(contracts(5));
        model.append(contract(QStringLiteral("c-new"), QStringLiteral("Novo")));
        QVERIFY(model.replaceById(contract(QStringLiteral("c-2"), QStringLiteral("Trocado"))));
        model.removeById(QStringLiteral("c-0"));
        // An unknown id must change nothing: 5 set, 1 appended, 1 replaced in place and 1 removed
        // leave the 5 rows checked below.
        model.removeById(QStringLiteral("c-none"));
        model.setNewIds({QStringLiteral("c-new")});
        QCOMPARE(model.count(), 5);
        model.setContracts({});
        model.setContracts(contracts(3));
        QCOMPARE(model.rowCount(), 3);
        // A row draws at most a line's worth of a name or path from outside.
        model.append(contract(QStringLiteral("c-long"), QString(100000, u'n'), QString(100000, u'p')));
        const QModelIndex last = model.index(model.rowCount() - 1);
        QCOMPARE(last.data(vek::ContractListModel::NameRole).toString().size(), vek::maxShownLineChars + 16);
        QCOMPARE(last.data(vek::ContractListModel::PathRole).toString().size(), vek::maxShownLineChars + 16);
    }

    void contractFilter()
    {
        vek::ContractListModel list;
        // The list is declared first because the filter model holds a pointer to it and must not
        // outlive it. The tester watches only the filter model.
        vek::ContractFilterModel model(&list);
        QAbstractItemModelTester tester(&model, fatal);
        list.setContracts(contracts(20));
        // Lower case on purpose: the names start with "Contrato", so the match has to ignore case.
        model.setFilterText(QStringLiteral("contrato 1"));
        QCOMPARE(model.count(), 11); // 1 and 10 to 19
        // The list changes under the filter: rows in and out of the narrowed view.
        list.append(contract(QStringLiteral("c-x"), QStringLiteral("Contrato 1x")));
        list.removeById(QStringLiteral("c-10"));
        // The new name no longer matches, so the row has to leave the view, while the next
        // replacement brings c-2 in. No count is checked here; the tester judges the signals.
        QVERIFY(list.replaceById(contract(QStringLiteral("c-11"), QStringLiteral("Outro"))));
        QVERIFY(list.replaceById(contract(QStringLiteral("c-2"), QStringLiteral("Contrato 1 agora"))));
        model.setFilterText(QStringLiteral("contrato"));
        model.setFilterText(QString());
        QCOMPARE(model.count(), list.count());
        model.setFilterText(QStringLiteral("nada disso"));
        QCOMPARE(model.count(), 0);
        // The source is reset while the filter hides everything; of the new names and paths only
        // those of c-2 contain a 2.
        list.setContracts(contracts(4));
        model.setFilterText(QStringLiteral("2"));
        QCOMPARE(model.count(), 1);
    }

    void quickOpen()
    {
        vek::ContractListModel list;
        vek::QuickOpenModel model;
        QAbstractItemModelTester tester(&model, fatal);
        model.setContracts(&list);
        list.setContracts(contracts(30));
        model.setActive(true);
        // The word "itens" stands only in the paths, and there a slash comes before the number, so
        // matching the query as one plain substring would find nothing.
        model.setQuery(QStringLiteral("itens 2"));
        QVERIFY(model.count() > 0);
        list.removeById(QStringLiteral("c-2"));
        list.append(contract(QStringLiteral("c-y"), QStringLiteral("Itens 2 novos")));
        model.setQuery(QStringLiteral("zz"));
        model.setQuery(QString());
        model.setActive(false);
        // The list is emptied while the model is inactive. With no query set, the zero after
        // reactivation shows that no rows survived from before.
        list.setContracts({});
        model.setActive(true);
        QCOMPARE(model.count(), 0);
    }

    void contractChanges()
    {
        vek::ContractChangesModel model;
        QAbstractItemModelTester tester(&model, fatal);
        vek::ContractChanges changes;
        changes.created = contracts(2, QStringLiteral("Criado"));
        changes.updated = {contract(QStringLiteral("u-1"), QStringLiteral("Mudado"))};
        model.setChanges(changes);
        const int shown = model.rowCount();
        // A lower bound: 2 created and 1 updated need at least 3 rows, and the model may add
        // others.
        QVERIFY(shown >= 3);
        // The same changes object is sent again with one more group, so the count has to grow past
        // the earlier one.
        changes.deactivated = {contract(QStringLiteral("d-1"), QStringLiteral("Desativado"))};
        model.setChanges(changes);
        QVERIFY(model.rowCount() > shown);
        model.setChanges({});
        QCOMPARE(model.rowCount(), 0);
    }

    void syncTargets()
    {
        vek::SyncTargetListModel model;
        QAbstractItemModelTester tester(&model, fatal);
        model.setTargets({target(QStringLiteral("a")), target(QStringLiteral("b"))});
        model.append(target(QStringLiteral("c")));
        model.removeId(QStringLiteral("a"));
        // Removing an unknown id is a no-op: 2 set, 1 appended and 1 removed leave 2.
        model.removeId(QStringLiteral("none"));
        QCOMPARE(model.count(), 2);
        model.setTargets({});
        QCOMPARE(model.rowCount(), 0);
    }

    // The mock server's log: newest first, at most its capacity, a batch larger than it cut to
    // its newest entries.
    void mockLog()
    {
        vek::MockLogModel model(3);
        QAbstractItemModelTester tester(&model, fatal);
        const auto entry = [](const QString &path) {
            vek::mock::MockLogEntry e;
            e.time = QDateTime::currentDateTimeUtc();
            e.method = QStringLiteral("GET");
            e.path = path;
            e.status = 200;
            return e;
        };
        // Reads the rows top to bottom through the model at the time of the call, so one helper
        // serves after every change.
        const auto paths = [&] {
            QStringList out;
            for (int row = 0; row < model.rowCount(); ++row)
                out << model.data(model.index(row), vek::MockLogModel::PathRole).toString();
            return out;
        };
        model.append({entry(u"/a"_qs), entry(u"/b"_qs)});
        // A batch is given oldest first, so its last entry becomes row 0. The parentheses keep the
        // macro from splitting the braced list at its commas.
        QCOMPARE(paths(), (QStringList{u"/b"_qs, u"/a"_qs}));
        model.append({entry(u"/c"_qs), entry(u"/d"_qs)});
        // Capacity 3: /c and /d push out /a, the oldest.
        QCOMPARE(paths(), (QStringList{u"/d"_qs, u"/c"_qs, u"/b"_qs}));
        model.append({entry(u"/e"_qs), entry(u"/f"_qs), entry(u"/g"_qs), entry(u"/h"_qs)});
        // /e never shows, being the oldest of four in a log of three, and both older rows go too.
        QCOMPARE(paths(), (QStringList{u"/h"_qs, u"/g"_qs, u"/f"_qs}));
        // Read by name through the meta-object, as QML would; a missing property would yield 0 and
        // fail.
        QCOMPARE(model.property("count").toInt(), 3);
        model.clear();
        QCOMPARE(model.rowCount(), 0);

        // A note is a row among the requests, read whole by its summary, and ages out as they do.
        model.append({entry(u"/a"_qs), entry(u"/b"_qs)});
        model.appendNote(u"Agora servindo \"Pagamentos\"."_qs);
        // The note has no path, hence the empty string at the top.
        QCOMPARE(paths(), (QStringList{QString(), u"/b"_qs, u"/a"_qs}));
        const QModelIndex note = model.index(0);
        QCOMPARE(model.data(note, vek::MockLogModel::NoteRole).toString(), u"Agora servindo \"Pagamentos\"."_qs);
        QCOMPARE(model.data(note, vek::MockLogModel::SummaryRole).toString(),
                 u"Agora servindo \"Pagamentos\"."_qs);
        QVERIFY(model.data(model.index(1), vek::MockLogModel::NoteRole).toString().isEmpty());
        model.append({entry(u"/c"_qs)});
        QCOMPARE(paths(), (QStringList{u"/c"_qs, QString(), u"/b"_qs}));
        model.append({entry(u"/d"_qs), entry(u"/e"_qs)});
        QCOMPARE(paths(), (QStringList{u"/e"_qs, u"/d"_qs, u"/c"_qs}));
    }
};

QTEST_GUILESS_MAIN(ListModelsTest)
#include "tst_list_models.moc"
