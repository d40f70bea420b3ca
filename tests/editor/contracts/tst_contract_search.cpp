/*
 * Checks how contract texts are folded, filtered by words and ranked for quick open, by driving
 * the models directly. Tests on the models fill a ContractListModel, put a ContractFilterModel or
 * a QuickOpenModel over it, and read the resulting rows back through the item roles as ids or
 * names. Functions ending in _data build tables, and Qt Test calls the function of the same name
 * once per table row. Models are locals of a test call, so nothing carries over between rows, and
 * the list is declared before the model that watches it, so it is destroyed after it.
 */
#include "editor/contracts/contract_filter_model.h"
#include "editor/contracts/contract_list_model.h"
#include "editor/contracts/contract_search_text.h"
#include "editor/quickopen/quick_open_model.h"

#include <QSignalSpy>
#include <QtTest>

using vek::Contract;
using vek::ContractFilterModel;
using vek::ContractKind;
using vek::ContractListModel;
using vek::ContractSource;
using vek::QuickOpenModel;

namespace {

// Name and id are enough for a manual REST contract without a path. The project is fixed to
// proj-1, so no test here depends on the project telling contracts apart.
Contract contract(const QString &id, const QString &name, std::optional<QString> path = std::nullopt,
                  ContractKind kind = ContractKind::Rest, ContractSource source = ContractSource::Manual)
{
    Contract c;
    c.id = id;
    c.name = name;
    c.projectId = QStringLiteral("proj-1");
    c.pathOrOperation = std::move(path);
    c.kind = kind;
    c.source = source;
    return c;
}

// A small scope with accents, every kind and source, and a contract without a path.
QList<Contract> scope()
{
    // Ids, order and size are all relied on: the filter table lists expected ids in this order,
    // the totals are written as 5, and the reveal test expects c-3 at row 2. A contract added or
    // moved here changes those expectations.
    return {
        contract("c-1", QStringLiteral("Ação de estorno"), QStringLiteral("POST /refunds")),
        contract("c-2", QStringLiteral("Buscar pedido"), QStringLiteral("GET /orders/{id}"), ContractKind::Rest,
                 ContractSource::Openapi),
        contract("c-3", QStringLiteral("Query.orders"), QStringLiteral("orders"), ContractKind::Graphql,
                 ContractSource::Introspected),
        contract("c-4", QStringLiteral("Convenções de paginação")),
        contract("c-5", QStringLiteral("Criar pedido"), QStringLiteral("POST /orders"), ContractKind::Rest,
                 ContractSource::Openapi),
    };
}

// Reads rows from the top through the model's own data(), so comparing the result checks order as
// well as membership.
QStringList shownIds(const QAbstractItemModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data(ContractListModel::ContractIdRole).toString());
    return ids;
}

// Names rather than ids, so that the ranking tables can be read without looking up which contract
// an id stands for.
QStringList rankedNames(const QuickOpenModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.index(row, 0).data(ContractListModel::NameRole).toString());
    return names;
}

} // namespace

// What the list's filter and the quick-open palette find, without a window.
class ContractSearchTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this table with foldingDropsAccentsAndCase by name, and QFETCH looks the
    // columns up by the names given here, so renaming one side alone breaks the test at run time,
    // not at compile time.
    void foldingDropsAccentsAndCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("precomposed") << QStringLiteral("Ação ÉPICA") << QStringLiteral("acao epica");
        // Here the cedilla and the tilde are combining characters after plain letters. The result
        // must equal that of the precomposed form, or the same word typed on two systems would not
        // match.
        QTest::newRow("already decomposed") << QStringLiteral("Ac\u0327a\u0303o") << QStringLiteral("acao");
        QTest::newRow("dotted capital I") << QStringLiteral("İstanbul") << QStringLiteral("istanbul");
        // Neither ß nor Ø has a canonical decomposition, so there is no mark to drop: Ø is merely
        // lowercased, and ß does not become "ss".
        QTest::newRow("letters that are not accented kept") << QStringLiteral("Straße Ø")
                                                            << QStringLiteral("straße ø");
        // The lorry is a surrogate pair in UTF-16; both halves must come through the folding
        // together.
        QTest::newRow("outside the BMP") << QStringLiteral("Pedido 🚚") << QStringLiteral("pedido 🚚");
        QTest::newRow("empty") << QString() << QString();
    }

    void foldingDropsAccentsAndCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(vek::foldForSearch(text), folded);
    }

    // Latin-1 texts fold through a table of each character's fold; a character from beyond
    // Latin-1 sends the whole text through normalisation. Both must give the same for every
    // Latin-1 character, alone and next to its neighbours.
    void latin1FoldsAsNormalisationDoes()
    {
        const QString beyond = QStringLiteral("€"); // €, which folds to itself
        QString all;
        // Starts at U+0000, which a QString built from a QChar holds as an ordinary single
        // character, and ends at U+00FF. The wider char16_t lets the counter reach 256 and end the
        // loop.
        for (char16_t c = 0; c < 256; ++c) {
            const QString one(QChar{c});
            // The left side folds a Latin-1 text and adds the euro sign afterwards; the right side
            // folds with the sign already in place, which forces the other route. For "Ç" both
            // sides must read "c€".
            QCOMPARE(vek::foldForSearch(one) + beyond, vek::foldForSearch(one + beyond));
            all.append(one);
        }
        // All 256 characters in one string, so a fold that depended on the character before or
        // after would show up here.
        QCOMPARE(vek::foldForSearch(all) + beyond, vek::foldForSearch(all + beyond));
    }

    void filterMatchesEveryWordInNamePathKindOrSource_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("ids");
        // An empty or blank filter has no words to satisfy, so it hides nothing.
        const QStringList all{"c-1", "c-2", "c-3", "c-4", "c-5"};
        QTest::newRow("nothing") << QString() << all;
        QTest::newRow("blanks only") << QStringLiteral(" \t ") << all;
        // Matches inside words: "acao" is the whole first word of c-1 and the end of "paginacao"
        // in c-4.
        QTest::newRow("accents and case ignored") << QStringLiteral("ACAO") << QStringList{"c-1", "c-4"};
        QTest::newRow("accented query, plain text") << QStringLiteral("páginação") << QStringList{"c-4"};
        QTest::newRow("inside a name") << QStringLiteral("pedido") << QStringList{"c-2", "c-5"};
        // Two words, "post" and "/". c-2 has the slash in its path but not "post", so it stays
        // out.
        QTest::newRow("method and path") << QStringLiteral("post /") << QStringList{"c-1", "c-5"};
        QTest::newRow("operation") << QStringLiteral("orders") << QStringList{"c-2", "c-3", "c-5"};
        QTest::newRow("kind") << QStringLiteral("graphql") << QStringList{"c-3"};
        QTest::newRow("kind REST") << QStringLiteral("rest") << QStringList{"c-1", "c-2", "c-4", "c-5"};
        // No name or path in the scope contains "api", so c-2 and c-5 can be found only through
        // their Openapi source.
        QTest::newRow("source badge") << QStringLiteral("api") << QStringList{"c-2", "c-5"};
        QTest::newRow("every word, in any order, in any field")
            << QStringLiteral("orders criar") << QStringList{"c-5"};
        // The name of c-2 ends in "pedido" and its path begins with "GET". Joining the folded
        // fields without a separator would make this match.
        QTest::newRow("a word never spans two fields") << QStringLiteral("pedidoget") << QStringList{};
        QTest::newRow("nothing matches") << QStringLiteral("zzz") << QStringList{};
    }

    void filterMatchesEveryWordInNamePathKindOrSource()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, ids);
        ContractListModel contracts;
        contracts.setContracts(scope());
        ContractFilterModel filtered(&contracts);
        filtered.setFilterText(filter);
        QCOMPARE(shownIds(filtered), ids);
        QCOMPARE(filtered.count(), ids.size());
        QCOMPARE(filtered.totalCount(), 5);
        // Blanks alone do not count as filtering, although the filter text is not empty.
        QCOMPARE(filtered.filtering(), !filter.trimmed().isEmpty());
    }

    // A row whose texts go beyond Latin-1 is kept in UTF-16, the others one byte a character: a
    // word finds rows of both kinds, and a word beyond Latin-1 only rows of the first.
    void filterFindsTextsBeyondLatin1_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("Latin-1 word, rows of both kinds") << QStringLiteral("PEDIDO") << QStringList{"w-1", "w-2"};
        QTest::newRow("word beyond Latin-1") << QStringLiteral("🚚") << QStringList{"w-2"};
        // The name "Заказ" lacks the last letter of the query, so the match must come from the
        // path, folded to lower case on both sides.
        QTest::newRow("folded beyond Latin-1, in a path") << QStringLiteral("ЗАКАЗЫ") << QStringList{"w-3"};
        QTest::newRow("both words in the UTF-16 row") << QStringLiteral("🚚 pedido") << QStringList{"w-2"};
        // w-1 has "buscar" and w-2 has the lorry. One word found in each of two rows is not a
        // match for either.
        QTest::newRow("a word beyond Latin-1 is in no Latin-1 row")
            << QStringLiteral("buscar 🚚") << QStringList{};
        QTest::newRow("kind of a UTF-16 row") << QStringLiteral("graphql") << QStringList{"w-3"};
    }

    void filterFindsTextsBeyondLatin1()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, ids);
        ContractListModel contracts;
        contracts.setContracts({
            contract("w-1", QStringLiteral("Buscar pedido"), QStringLiteral("GET /orders")),
            contract("w-2", QStringLiteral("Pedido 🚚 expresso")),
            contract("w-3", QStringLiteral("Заказ"), QStringLiteral("заказы"), ContractKind::Graphql),
        });
        ContractFilterModel filtered(&contracts);
        filtered.setFilterText(filter);
        QCOMPARE(shownIds(filtered), ids);
    }

    // The folded texts live beside the rows: every change of the list must reach the filter with
    // the texts of the new rows, not the old ones'.
    void filterFollowsChangesToTheList()
    {
        ContractListModel contracts;
        contracts.setContracts(scope());
        ContractFilterModel filtered(&contracts);
        // Created before the filter text is set, so that the first narrowing is already counted.
        QSignalSpy counts(&filtered, &ContractFilterModel::countChanged);
        filtered.setFilterText(QStringLiteral("pedido"));
        QCOMPARE(shownIds(filtered), QStringList({"c-2", "c-5"}));
        QVERIFY(counts.count() > 0);

        // c-6 holds the word and c-7 does not: the shown rows grow by one, the total by two.
        contracts.append(contract("c-6", QStringLiteral("Cancelar pedido")));
        contracts.append(contract("c-7", QStringLiteral("Listar produtos")));
        QCOMPARE(shownIds(filtered), QStringList({"c-2", "c-5", "c-6"}));
        QCOMPARE(filtered.totalCount(), 7);

        // Edited out of the filter, and another one into it.
        QVERIFY(contracts.replaceById(contract("c-2", QStringLiteral("Buscar encomenda"))));
        // The edited contract keeps its place in the list, so c-4 appears before c-5 instead of at
        // the end.
        QVERIFY(contracts.replaceById(contract("c-4", QStringLiteral("Paginação de pedidos"))));
        QCOMPARE(shownIds(filtered), QStringList({"c-4", "c-5", "c-6"}));

        // Forgets the signals of the steps above, so the check below can be satisfied only by the
        // removal.
        counts.clear();
        contracts.removeById(QStringLiteral("c-5"));
        QCOMPARE(shownIds(filtered), QStringList({"c-4", "c-6"}));
        QCOMPARE(filtered.totalCount(), 6);
        QVERIFY(counts.count() > 0);

        // A new list is filtered by the same words.
        contracts.setContracts({contract("d-1", QStringLiteral("Pedido")), contract("d-2", QStringLiteral("Outro"))});
        QCOMPARE(shownIds(filtered), QStringList({"d-1"}));
        QCOMPARE(filtered.count(), 1);
        QCOMPARE(filtered.totalCount(), 2);
    }

    void revealClearsTheFilterOnlyWhenItHidesTheContract()
    {
        ContractListModel contracts;
        contracts.setContracts(scope());
        ContractFilterModel filtered(&contracts);
        filtered.setFilterText(QStringLiteral("pedido"));
        // Rows are counted among those shown: c-5 is fifth in the list but second after c-2 under
        // this filter. A hidden contract has row -1.
        QCOMPARE(filtered.rowOf(QStringLiteral("c-5")), 1);
        QCOMPARE(filtered.rowOf(QStringLiteral("c-3")), -1);

        QCOMPARE(filtered.reveal(QStringLiteral("c-5")), 1);
        QCOMPARE(filtered.filterText(), QStringLiteral("pedido"));
        // c-3 is hidden by "pedido", so the filter is emptied first and the row returned is its
        // place in the full list, 2.
        QCOMPARE(filtered.reveal(QStringLiteral("c-3")), 2);
        QCOMPARE(filtered.filterText(), QString());
        QCOMPARE(filtered.count(), 5);
        // An id that is not in the list gives -1.
        QCOMPARE(filtered.reveal(QStringLiteral("c-404")), -1);
    }

    void quickOpenRanksUnbrokenAndWordStartMatchesFirst_data()
    {
        QTest::addColumn<QList<Contract>>("contracts");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        // Listed out of rank order on purpose of the comparison: "Histórico de pedidos antigos"
        // comes first here but third in the results, so returning matches in list order would
        // fail.
        const QList<Contract> pedidos{
            contract("p-1", QStringLiteral("Histórico de pedidos antigos")),
            contract("p-2", QStringLiteral("Expedido")),
            contract("p-3", QStringLiteral("Pedido")),
            contract("p-4", QStringLiteral("Cancelar pedido")),
            contract("p-5", QStringLiteral("Perfil de dividendo")), // p..e..d..i..d..o apart
            contract("p-6", QStringLiteral("Estoque"), QStringLiteral("GET /pedidos")),
            contract("p-7", QStringLiteral("Usuário")),
        };
        QTest::newRow("start, word start, inside a word, path, apart")
            << pedidos << QStringLiteral("pedido")
            << QStringList{"Pedido", "Cancelar pedido", "Histórico de pedidos antigos", "Expedido", "Estoque",
                           "Perfil de dividendo"};
        QTest::newRow("accents and case folded both ways")
            << pedidos << QStringLiteral("USUARIO") << QStringList{"Usuário"};
        // In "Consultar preço" both letters start a word; in "Capturar" the "p" is in the middle
        // of one. The better match is listed second, so rank has to move it up.
        QTest::newRow("letters apart, word starts first")
            << QList<Contract>{contract("a", QStringLiteral("Capturar")),
                               contract("b", QStringLiteral("Consultar preço"))}
            << QStringLiteral("cp") << QStringList{"Consultar preço", "Capturar"};
        // "Buscar pedido" does not contain "bus ped" as one run, so it can be found only by its
        // letters apart.
        QTest::newRow("blanks in the query skipped when apart")
            << QList<Contract>{contract("a", QStringLiteral("Buscar pedido")), contract("b", QStringLiteral("Outro"))}
            << QStringLiteral("bus ped") << QStringList{"Buscar pedido"};
        QTest::newRow("path found by method and route")
            << QList<Contract>{contract("a", QStringLiteral("Saúde"), QStringLiteral("GET /health")),
                               contract("b", QStringLiteral("Token"), QStringLiteral("POST /auth/token"))}
            << QStringLiteral("get /he") << QStringList{"Saúde"};
        QTest::newRow("no match") << pedidos << QStringLiteral("xyz") << QStringList{};
        const QList<Contract> beyondLatin1{
            contract("a", QStringLiteral("Pedido 🚚 expresso")),
            contract("b", QStringLiteral("Заказ"), QStringLiteral("GET /заказы")),
            contract("c", QStringLiteral("Pedido")),
        };
        // Both names begin with the query. The one that is nothing but the query comes first,
        // although it is listed last.
        QTest::newRow("texts beyond Latin-1 ranked alike")
            << beyondLatin1 << QStringLiteral("pedido") << QStringList{"Pedido", "Pedido 🚚 expresso"};
        QTest::newRow("word beyond Latin-1 in a path")
            << beyondLatin1 << QStringLiteral("заказы") << QStringList{"Заказ"};
        // The matches are equally good, and B before A shows that ties are not sorted by name.
        QTest::newRow("order kept among equals")
            << QList<Contract>{contract("a", QStringLiteral("Pedido B")), contract("b", QStringLiteral("Pedido A"))}
            << QStringLiteral("pedido") << QStringList{"Pedido B", "Pedido A"};
    }

    void quickOpenRanksUnbrokenAndWordStartMatchesFirst()
    {
        QFETCH(QList<Contract>, contracts);
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        ContractListModel list;
        list.setContracts(contracts);
        QuickOpenModel model;
        model.setContracts(&list);
        model.setQuery(query);
        QCOMPARE(rankedNames(model), names);
        // Holds because these tables expect at most six names, well under the model's limit;
        // beyond it, matchCount exceeds the rows shown.
        QCOMPARE(model.matchCount(), names.size());
    }

    void quickOpenShowsAtMostItsLimitAndFollowsTheList()
    {
        QList<Contract> many;
        // Numbers are padded to three digits, so 7 becomes "Gerado 007". The padding decides which
        // names contain "gerado 11": 110 to 119 do, 011 does not.
        for (int i = 0; i < 120; ++i)
            many.append(contract(QStringLiteral("g-%1").arg(i), QStringLiteral("Gerado %1").arg(i, 3, 10, QChar(u'0'))));
        ContractListModel list;
        list.setContracts(many);
        QuickOpenModel model;
        model.setContracts(&list);

        // Nothing typed: the list's first contracts, in its order.
        QCOMPARE(model.count(), QuickOpenModel::limit);
        // Counts matches before the cut to the limit, so it gives all 120.
        QCOMPARE(model.matchCount(), 120);
        QCOMPARE(model.index(0, 0).data(ContractListModel::NameRole).toString(), QStringLiteral("Gerado 000"));
        QCOMPARE(model.index(49, 0).data(ContractListModel::NameRole).toString(), QStringLiteral("Gerado 049"));

        // The unbroken matches, then two with the letters apart, the one whose "1" starts a word
        // first.
        model.setQuery(QStringLiteral("gerado 11"));
        // Ten unbroken matches and two apart make twelve. "Gerado 011" precedes "Gerado 101" in
        // the list, so their order here comes from the ranking.
        QCOMPARE(rankedNames(model), QStringList({"Gerado 110", "Gerado 111", "Gerado 112", "Gerado 113",
                                                  "Gerado 114", "Gerado 115", "Gerado 116", "Gerado 117",
                                                  "Gerado 118", "Gerado 119", "Gerado 101", "Gerado 011"}));
        QCOMPARE(model.contractAt(1).value<Contract>().id, QStringLiteral("g-111"));
        // The valid rows are 0 to 11; a row outside them yields an invalid QVariant rather than
        // some other contract.
        QVERIFY(!model.contractAt(12).isValid());
        QVERIFY(!model.contractAt(-1).isValid());

        // A contract deleted while the palette is open leaves the results; no row points past
        // the list.
        list.removeById(QStringLiteral("g-111"));
        // The query is not set again: the model reacts to the removal itself, and g-112 moves up
        // into row 1.
        QCOMPARE(model.count(), 11);
        QCOMPARE(model.contractAt(1).value<Contract>().id, QStringLiteral("g-112"));
        list.setContracts({});
        QCOMPARE(model.count(), 0);
        QVERIFY(!model.contractAt(0).isValid());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The generated .moc is included
// after the class because a Q_OBJECT class declared in a .cpp file has its meta-object code
// compiled there.
QTEST_GUILESS_MAIN(ContractSearchTest)
#include "tst_contract_search.moc"
