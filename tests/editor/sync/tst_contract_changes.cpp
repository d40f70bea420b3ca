/*
 * Checks the comparison through a table of before and after lists, and the model's rows through a
 * result filled in by hand. The small builders give equal contracts for equal arguments, so a
 * table row states only the difference it is about. Groups are compared as lists of ids, which
 * makes their order part of the check. The model test does not call between(), so a failure there
 * points at the model and not at the comparison.
 */
#include "editor/sync/contract_changes.h"
#include "editor/sync/contract_changes_model.h"

#include <QtTest>

using vek::Contract;
using vek::ContractChanges;
using vek::ContractChangesModel;

namespace {

Contract contract(const QString &id, const QString &name = QStringLiteral("Contrato"), bool active = true)
{
    Contract c;
    c.id = id;
    c.name = name;
    c.projectId = QStringLiteral("proj-1");
    c.active = active;
    return c;
}

Contract inactive(const QString &id, const QString &name = QStringLiteral("Contrato"))
{
    return contract(id, name, false);
}

QStringList ids(const QList<Contract> &contracts)
{
    QStringList out;
    for (const Contract &c : contracts)
        out << c.id;
    return out;
}

} // namespace

// The comparison of a scope's list before and after a synchronisation run, and the rows the
// changes sheet draws from it.
class ContractChangesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this first, then runs groupsEachContractOnce once per row. The column names
    // and types must match the ones QFETCH and QTEST use there.
    void groupsEachContractOnce_data()
    {
        QTest::addColumn<QList<Contract>>("before");
        QTest::addColumn<QList<Contract>>("after");
        QTest::addColumn<QStringList>("created");
        QTest::addColumn<QStringList>("updated");
        QTest::addColumn<QStringList>("deactivated");

        // The pair shares id, name, path and active flag and differs only in responseShape, so a
        // comparison that looked at just the name or the flag would miss the update.
        Contract withPath = contract(QStringLiteral("a"));
        withPath.pathOrOperation = QStringLiteral("GET /pedidos");
        Contract otherShape = withPath;
        otherShape.responseShape = QStringLiteral("{}");

        QTest::newRow("alike, in another order")
            << QList{contract("a"), contract("b")} << QList{contract("b"), contract("a")} << QStringList{}
            << QStringList{} << QStringList{};
        QTest::newRow("both empty") << QList<Contract>{} << QList<Contract>{} << QStringList{} << QStringList{}
                                    << QStringList{};
        QTest::newRow("first run: everything created, in the later list's order")
            << QList<Contract>{} << QList{contract("b"), contract("a")} << QStringList{"b", "a"} << QStringList{}
            << QStringList{};
        // Id n is absent from the earlier list, which alone makes it created; being inactive does
        // not put it among the deactivated.
        QTest::newRow("created already inactive is still created")
            << QList{contract("a")} << QList{contract("a"), inactive("n")} << QStringList{"n"} << QStringList{}
            << QStringList{};
        QTest::newRow("any field differing is an update")
            << QList{withPath} << QList{otherShape} << QStringList{} << QStringList{"a"} << QStringList{};
        QTest::newRow("renamed") << QList{contract("a", "Antes")} << QList{contract("a", "Depois")}
                                 << QStringList{} << QStringList{"a"} << QStringList{};
        // The name changes too, from Antes to Depois, but going from active to inactive takes
        // precedence: a is expected in deactivated and not in updated as well.
        QTest::newRow("deactivated, and nothing else, though a field differs")
            << QList{contract("a", "Antes")} << QList{inactive("a", "Depois")} << QStringList{} << QStringList{}
            << QStringList{"a"};
        QTest::newRow("made active again is an update")
            << QList{inactive("a")} << QList{contract("a")} << QStringList{} << QStringList{"a"} << QStringList{};
        // There is no step from active to inactive here, so the changed name counts as an ordinary
        // update.
        QTest::newRow("inactive before and after, renamed: an update")
            << QList{inactive("a", "Antes")} << QList{inactive("a", "Depois")} << QStringList{} << QStringList{"a"}
            << QStringList{};
        QTest::newRow("gone from the later list: in no group")
            << QList{contract("a"), contract("b")} << QList{contract("b")} << QStringList{} << QStringList{}
            << QStringList{};
        // The earlier list has u2 before u1 and the later one u1 before u2, so expecting u1, u2
        // pins the order to the later list. The contract keep only changes position and lands in
        // no group.
        QTest::newRow("all three at once, in the later list's order")
            << QList{contract("keep"), contract("u2", "x"), contract("d"), contract("u1", "x")}
            << QList{contract("u1", "y"), contract("new"), inactive("d"), contract("keep"), contract("u2", "y")}
            << QStringList{"new"} << QStringList{"u1", "u2"} << QStringList{"d"};
    }

    void groupsEachContractOnce()
    {
        QFETCH(QList<Contract>, before);
        QFETCH(QList<Contract>, after);
        const ContractChanges changes = ContractChanges::between(before, after);
        QTEST(ids(changes.created), "created");
        QTEST(ids(changes.updated), "updated");
        QTEST(ids(changes.deactivated), "deactivated");
        // The records are the later list's.
        for (const QList<Contract> *group : {&changes.created, &changes.updated, &changes.deactivated}) {
            // Ids cannot tell which list a record was taken from. This looks for the whole
            // contract, so a record still named Antes would fail where the later list says Depois.
            for (const Contract &c : *group)
                QVERIFY(after.contains(c));
        }
    }

    // Created, then updated, then deactivated; every row names its group with the group's count,
    // and an empty group has no heading at all.
    void sheetRowsFollowTheGroups()
    {
        ContractChangesModel model;
        ContractChanges changes;
        changes.created = {contract("c1", "Criado 1"), contract("c2", "Criado 2")};
        changes.deactivated = {inactive("d1", "Desativado")};
        model.setChanges(changes);

        // Two created and one deactivated make three rows; the empty updated group adds none.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.property("createdCount").toInt(), 2);
        QCOMPARE(model.property("updatedCount").toInt(), 0);
        QCOMPARE(model.property("deactivatedCount").toInt(), 1);
        const auto at = [&](int row, ContractChangesModel::Role role) { return model.index(row).data(role); };
        QCOMPARE(at(0, ContractChangesModel::NameRole).toString(), QStringLiteral("Criado 1"));
        QCOMPARE(at(1, ContractChangesModel::GroupRole).toString(), QStringLiteral("Criados (2)"));
        QCOMPARE(at(2, ContractChangesModel::GroupRole).toString(), QStringLiteral("Desativados (1)"));
        QCOMPARE(at(2, ContractChangesModel::ContractRole).value<Contract>(), changes.deactivated.first());
        QVERIFY(!model.index(3).isValid());

        // The updated contract goes in between the other groups: the rows become c1, c2, u1, d1,
        // so d1 moves from row 2 to row 3.
        changes.updated = {contract("u1", "Atualizado")};
        model.setChanges(changes);
        QCOMPARE(at(2, ContractChangesModel::GroupRole).toString(), QStringLiteral("Atualizados (1)"));
        QCOMPARE(at(3, ContractChangesModel::ContractIdRole).toString(), QStringLiteral("d1"));
    }
};

QTEST_GUILESS_MAIN(ContractChangesTest)
#include "tst_contract_changes.moc"
