/*
 * Checks the logic behind the two form dialogs without any window, by calling ContractFormState
 * and ExampleFormState directly. A test calls begin() to fill the form from an existing record or
 * with blanks, uses setters in place of typing, and asks result() for the record to save, or
 * nothing. submit() wraps the same outcome in a QVariant for QML. The rules for trimming, blank
 * fields and status codes are laid out in data tables, which also mark the rows where the form
 * must save nothing.
 */
#include "editor/contracts/forms/contract_form_state.h"
#include "editor/contracts/forms/example_form_state.h"

#include <QtTest>

using vek::Contract;
using vek::ContractExample;
using vek::ContractFormState;
using vek::ContractKind;
using vek::ContractSource;
using vek::ExampleFormState;
using vek::VekProject;

using OptionalText = std::optional<QString>;
// These let std::optional values be columns of the data tables, where addColumn and QFETCH work
// through the meta-type system.
Q_DECLARE_METATYPE(OptionalText)
Q_DECLARE_METATYPE(std::optional<Contract>)
Q_DECLARE_METATYPE(std::optional<ContractExample>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// The scope list puts the common entry at index 0, so proj-1 is index 1 and proj-2 index 2. The
// second project has no name and covers the empty label.
const QList<VekProject> projects{{QStringLiteral("proj-1"), QStringLiteral("Loja Online")},
                                 {QStringLiteral("proj-2"), QString()}};

// Fills in fields that the form does not show, such as repositoryId, source and active, so that
// one lost during an edit makes the comparison fail.
Contract introspected()
{
    Contract contract;
    contract.id = QStringLiteral("contract-9");
    contract.corporationId = QStringLiteral("corp-1");
    contract.projectId = QStringLiteral("proj-1");
    contract.repositoryId = QStringLiteral("repo-loja");
    contract.name = QStringLiteral("Query.orders");
    contract.kind = ContractKind::Graphql;
    contract.source = ContractSource::Introspected;
    contract.pathOrOperation = QStringLiteral("orders");
    contract.requestShape = QStringLiteral("(first: Int)");
    contract.responseShape = QStringLiteral("[Order!]!");
    contract.active = false;
    return contract;
}

} // namespace

// What the two form dialogs close with, by their save rules.
class EditorFormRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // Uses one form object for three openings, blank, existing and blank again, because begin()
    // must replace whatever the opening before left behind.
    void contractFormStartsFromTheContractOrBlank()
    {
        ContractFormState form;
        form.begin(projects, std::nullopt);
        QCOMPARE(form.title(), QStringLiteral("Novo Contrato"));
        QCOMPARE(form.name(), QString());
        QCOMPARE(form.kindIndex(), 0);
        QCOMPARE(form.pathLabel(), QStringLiteral("Método + path (ex: GET /api/domains)"));
        QCOMPARE(form.scope(), ContractFormState::commonScope);
        QCOMPARE(form.scopeIndex(), 0);
        const QVariantList entries = form.scopeEntries();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0).toMap().value("label").toString(),
                 QStringLiteral("🌐 Comum a todos os projetos"));
        QCOMPARE(entries.at(0).toMap().value("value").toString(), ContractFormState::commonScope);
        QCOMPARE(entries.at(2).toMap().value("value").toString(), QStringLiteral("proj-2"));
        // A project without a name is still offered, under an empty label.
        QVERIFY(entries.at(2).toMap().contains("label"));
        // A missing key would also read as an empty string, which is why contains() is checked
        // separately.
        QCOMPARE(entries.at(2).toMap().value("label").toString(), QString());

        const Contract existing = introspected();
        form.begin(projects, existing);
        QCOMPARE(form.title(), QStringLiteral("Editar Contrato"));
        QCOMPARE(form.name(), existing.name);
        QCOMPARE(form.kindIndex(), 1);
        QCOMPARE(form.pathLabel(), QStringLiteral("Operação GraphQL (ex: getDomains)"));
        QCOMPARE(form.path(), QStringLiteral("orders"));
        QCOMPARE(form.requestShape(), QStringLiteral("(first: Int)"));
        QCOMPARE(form.scopeIndex(), 1);

        // Opening it anew for a new contract forgets the one edited before.
        form.begin(projects, std::nullopt);
        QCOMPARE(form.name(), QString());
        QCOMPARE(form.path(), QString());
        QCOMPARE(form.scope(), ContractFormState::commonScope);
    }

    // Each row gives what is typed and the record that must come out; no expected record means
    // that the form saves nothing. The response shape has no column, since the test sets it
    // itself.
    void contractFormSubmit_data()
    {
        QTest::addColumn<std::optional<Contract>>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kindIndex");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("requestShape");
        QTest::addColumn<QString>("scope"); // empty: leave the scope as opened
        QTest::addColumn<std::optional<Contract>>("expected");

        Contract fresh;
        fresh.id = QString();
        fresh.name = QStringLiteral("Listar domínios");
        fresh.kind = ContractKind::Graphql;
        fresh.pathOrOperation = QStringLiteral("getDomains");
        QTest::newRow("new, trimmed, blanks become none")
            << std::optional<Contract>() << QStringLiteral("  Listar domínios \t") << 1
            << QStringLiteral("  getDomains  ") << QStringLiteral(" \n\n  ") << QString()
            << std::optional<Contract>(fresh);

        // Only the ends are trimmed: the outer newlines go, while the inner line break and its two
        // blanks stay. The shape is not valid JSON and is saved all the same. The empty path
        // becomes none.
        Contract inProject = fresh;
        inProject.kind = ContractKind::Rest;
        inProject.pathOrOperation = std::nullopt;
        inProject.requestShape = QStringLiteral("{ \"id\": string,\n  \"x\": [ }");
        inProject.projectId = QStringLiteral("proj-2");
        QTest::newRow("new in a project, shape kept as typed inside")
            << std::optional<Contract>() << QStringLiteral("Listar domínios") << 0 << QString()
            << QStringLiteral("\n{ \"id\": string,\n  \"x\": [ }\n") << QStringLiteral("proj-2")
            << std::optional<Contract>(inProject);

        // Percent-encoding makes blanks visible in the row tag: a newline, a tab and a space read
        // as %0A%09%20. These rows do have a path, so the name alone stops the save.
        for (const char *blank : {"", "   ", "\n\t "}) {
            QTest::addRow("blank name %s", QByteArray(blank).toPercentEncoding().constData())
                << std::optional<Contract>() << QString::fromLatin1(blank) << 0 << QStringLiteral("GET /x")
                << QString() << QString() << std::optional<Contract>();
        }

        // What the form does not show survives, whatever is changed in it.
        Contract edited = introspected();
        // The contract opened has corp-1, but the record saved has no corporationId, unlike the
        // repository, source and active flag, which are carried over.
        edited.corporationId = std::nullopt;
        edited.name = QStringLiteral("Pedidos");
        edited.kind = ContractKind::Rest;
        edited.pathOrOperation = QStringLiteral("GET /orders");
        edited.projectId = std::nullopt;
        QTest::newRow("edit keeps id, source, repository and active")
            << std::optional<Contract>(introspected()) << QStringLiteral("Pedidos") << 0
            << QStringLiteral("GET /orders") << QStringLiteral("(first: Int)")
            << ContractFormState::commonScope << std::optional<Contract>(edited);

        // proj-77 is not among the projects offered. The scope column is empty, so the test makes
        // no choice, and saving must not move the contract to the common scope.
        Contract unlisted = introspected();
        unlisted.corporationId = std::nullopt;
        unlisted.projectId = QStringLiteral("proj-77");
        Contract unlistedSaved = unlisted;
        QTest::newRow("edit of a project not offered keeps it")
            << std::optional<Contract>(unlisted) << unlisted.name << 1 << QStringLiteral("orders")
            << QStringLiteral("(first: Int)") << QString() << std::optional<Contract>(unlistedSaved);
    }

    // Sets the fields from the row and compares both ways out of the form. submit() is called
    // after result() and must agree with it, so asking for the result may not use up what the form
    // holds.
    void contractFormSubmit()
    {
        QFETCH(std::optional<Contract>, existing);
        QFETCH(QString, name);
        QFETCH(int, kindIndex);
        QFETCH(QString, path);
        QFETCH(QString, requestShape);
        QFETCH(QString, scope);
        QFETCH(std::optional<Contract>, expected);

        ContractFormState form;
        form.begin(projects, existing);
        form.setName(name);
        form.setKindIndex(kindIndex);
        form.setPath(path);
        form.setRequestShape(requestShape);
        // Blanks in each row, so the response shape comes out as none even for a contract that had
        // [Order!]!. The expected record is adjusted below to match.
        form.setResponseShape(QStringLiteral("   "));
        if (!scope.isEmpty())
            form.setScope(scope);

        if (expected)
            expected->responseShape = std::nullopt;
        QCOMPARE(form.result(), expected);
        // QML gets the same record, or nothing at all.
        const QVariant forQml = form.submit();
        // An invalid QVariant is how a refused save looks to QML.
        QCOMPARE(forQml.isValid(), expected.has_value());
        if (expected)
            QCOMPARE(forQml.value<Contract>(), *expected);
    }

    // chooseScope() takes an index into the scope entries, whereas setScope() takes the value
    // itself. The contract opened has a name, so result() holds a record and can be dereferenced
    // here.
    void contractFormScopeChoices()
    {
        ContractFormState form;
        Contract common = introspected();
        common.projectId = std::nullopt;
        form.begin(projects, common);
        QCOMPARE(form.scopeIndex(), 0);

        form.chooseScope(2);
        // Index 2 is proj-2. Going back to index 0 clears projectId and does not store the value
        // of the common scope in it.
        QCOMPARE(form.result()->projectId, OptionalText(QStringLiteral("proj-2")));
        form.chooseScope(0);
        QCOMPARE(form.result()->projectId, OptionalText());
        QCOMPARE(form.scope(), ContractFormState::commonScope);

        // The kind only changes the label: the typed path stays.
        form.setPath(QStringLiteral("GET /orders"));
        form.setKindIndex(0);
        QCOMPARE(form.pathLabel(), QStringLiteral("Método + path (ex: GET /api/domains)"));
        form.setKindIndex(1);
        QCOMPARE(form.pathLabel(), QStringLiteral("Operação GraphQL (ex: getDomains)"));
        QCOMPARE(form.path(), QStringLiteral("GET /orders"));
    }

    // A status can be missing in two ways, with no example at all or with an example that has
    // none, and the input shows 200 in both.
    void exampleFormStartsFromTheExampleOrBlank_data()
    {
        QTest::addColumn<std::optional<ContractExample>>("existing");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("request");

        ContractExample notFound{QStringLiteral("example-3"),
                                 QStringLiteral("contract-5"),
                                 QStringLiteral("Pedido inexistente"),
                                 QStringLiteral("GET /orders/0"),
                                 std::nullopt,
                                 404};
        ContractExample noStatus = notFound;
        noStatus.statusCode = std::nullopt;
        QTest::newRow("new") << std::optional<ContractExample>() << QStringLiteral("Novo Exemplo")
                             << QStringLiteral("200") << QString();
        QTest::newRow("with status") << std::optional(notFound) << QStringLiteral("Editar Exemplo")
                                     << QStringLiteral("404") << QStringLiteral("GET /orders/0");
        QTest::newRow("without status") << std::optional(noStatus) << QStringLiteral("Editar Exemplo")
                                        << QStringLiteral("200") << QStringLiteral("GET /orders/0");
    }

    void exampleFormStartsFromTheExampleOrBlank()
    {
        QFETCH(std::optional<ContractExample>, existing);
        QFETCH(QString, title);
        QFETCH(QString, status);
        QFETCH(QString, request);

        ExampleFormState form;
        form.begin(QStringLiteral("contract-5"), existing);
        QCOMPARE(form.title(), title);
        QCOMPARE(form.status(), status);
        QCOMPARE(form.request(), request);
        QCOMPARE(form.name(), existing ? existing->name : QString());
        QCOMPARE(form.response(), QString());
    }

    // A status that cannot be read does not block the save but falls back to 200. Only the row
    // with a blank name saves nothing.
    void exampleFormSubmit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("request");
        QTest::addColumn<std::optional<qint64>>("statusCode"); // none: the form saves nothing
        QTest::addColumn<OptionalText>("requestExample");

        const auto row = [](const char *tag, const QString &status, qint64 code) {
            QTest::newRow(tag) << QStringLiteral("Exemplo") << status << QStringLiteral("{}")
                               << std::optional<qint64>(code) << OptionalText(QStringLiteral("{}"));
        };
        row("decimal with blanks around", QStringLiteral("  201 "), 201);
        row("negative as typed", QStringLiteral("-7"), -7);
        row("plus sign", QStringLiteral("+204"), 204);
        // 1 x 256 + 15 x 16 + 4 = 500. The next row shows that the prefix and the digits may be in
        // either case.
        row("hexadecimal", QStringLiteral("0x1F4"), 500);
        row("upper-case hex prefix", QStringLiteral("0XfF"), 255);
        row("no range enforced", QStringLiteral("99999"), 99999);
        // Ten and not eight: a leading zero does not mean octal.
        row("leading zeros stay decimal", QStringLiteral("010"), 10);
        row("empty", QString(), 200);
        row("letters", QStringLiteral("abc"), 200);
        // The whole text has to be a number. Reading up to the first bad character would give 20
        // here, and 2 in the next row.
        row("digits then letters", QStringLiteral("20x"), 200);
        row("blank inside", QStringLiteral("2 01"), 200);
        row("a sign alone", QStringLiteral("-"), 200);
        row("hex prefix alone", QStringLiteral("0x"), 200);
        row("decimal point", QStringLiteral("200.0"), 200);
        // Above 9223372036854775807, the largest signed 64-bit value, the text counts as
        // unreadable and is not cut down to that value.
        row("beyond 64 bits", QStringLiteral("99999999999999999999"), 200);
        // Arabic-Indic digits for 201. A check that accepts any Unicode digit would let them
        // through.
        row("non-ASCII digits", QStringLiteral("٢٠١"), 200);
        // Its magnitude is one more than the largest positive value, so reading the digits first
        // and negating afterwards would overflow.
        row("smallest 64-bit", QStringLiteral("-9223372036854775808"), std::numeric_limits<qint64>::min());

        QTest::newRow("request of blanks is none")
            << QStringLiteral(" Sem corpo ") << QStringLiteral("204") << QStringLiteral("  \n \t\n")
            << std::optional<qint64>(204) << OptionalText();
        QTest::newRow("request not JSON is kept, trimmed")
            << QStringLiteral("Quebrado") << QStringLiteral("400") << QStringLiteral("\n{ \"a\": \n")
            << std::optional<qint64>(400) << OptionalText(QStringLiteral("{ \"a\":"));
        // requestExample is not looked at in this row, because the test moves on after seeing that
        // nothing was saved.
        QTest::newRow("blank name saves nothing")
            << QStringLiteral(" \t ") << QStringLiteral("200") << QStringLiteral("{}")
            << std::optional<qint64>() << OptionalText();
    }

    // Runs each row twice, as a new example and as an edit, since typed text must follow the same
    // rules in both.
    void exampleFormSubmit()
    {
        QFETCH(QString, name);
        QFETCH(QString, status);
        QFETCH(QString, request);
        QFETCH(std::optional<qint64>, statusCode);
        QFETCH(OptionalText, requestExample);

        for (const bool editing : {false, true}) {
            ExampleFormState form;
            // The example says contract-1 while begin() is given contract-5, and the record must
            // take the latter. Its status of 418 must give way to the one typed.
            const ContractExample existing{QStringLiteral("example-1"),   QStringLiteral("contract-1"),
                                           QStringLiteral("Antigo"),      std::nullopt,
                                           QStringLiteral("{\"ok\": 1}"), 418};
            form.begin(QStringLiteral("contract-5"), editing ? std::optional(existing) : std::nullopt);
            form.setName(name);
            form.setStatus(status);
            form.setRequest(request);

            const std::optional<ContractExample> saved = form.result();
            QCOMPARE(saved.has_value(), statusCode.has_value());
            QCOMPARE(form.submit().isValid(), statusCode.has_value());
            if (!saved)
                continue;
            QCOMPARE(saved->id, editing ? existing.id : QString());
            QCOMPARE(saved->contractId, QStringLiteral("contract-5"));
            QCOMPARE(saved->name, name.trimmed());
            QCOMPARE(saved->statusCode, statusCode);
            QCOMPARE(saved->requestExample, requestExample);
            // The response is not touched in the form, so an edit returns the old one and a new
            // example has none.
            QCOMPARE(saved->responseExample, editing ? existing.responseExample : OptionalText());
        }
    }
};

QTEST_GUILESS_MAIN(EditorFormRulesTest)
#include "tst_editor_form_rules.moc"
