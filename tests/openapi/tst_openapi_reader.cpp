// Reading OpenAPI documents: every part left out named at its place and in the document's order,
// top-level members of the wrong type, files that are not regular files, and documents whose
// size would make a reader that is not linear take minutes (their test finishes or times out).
#include "sample_documents.h"

#include "openapi/document_location.h"
#include "openapi/openapi_document_reader.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

using namespace vek;
using namespace vek::openapi;
using Json = nlohmann::ordered_json;

namespace {

QStringList contractNames(const ParsedDocument &document)
{
    QStringList names;
    for (const ImportedContract &item : document.contracts)
        names << item.contract.name;
    return names;
}

} // namespace

class TstOpenapiReader : public QObject
{
    Q_OBJECT

private slots:
    // Each line says where, what and that it was left out, in the order the document has them;
    // the rest of the document is read.
    void leftOutPartsNamedInOrder()
    {
        const OpenapiDocumentReader::Result read = OpenapiDocumentReader::read(everyLeftOutPartDocument());
        QVERIFY2(read.document, qPrintable(read.failure));
        const QStringList expected{
            u"Caminho \"/externo\": referência externa \"outro.yaml#/paths/~1a\" ignorada"_qs,
            u"Caminho \"/perdido\": referência \"#/components/pathItems/Nada\" não encontrada; ignorada"_qs,
            u"Caminho \"/lista\": não é um objeto; ignorado"_qs,
            u"GET \"/a b\": caminho inválido (caracteres de controle, espaços ou parâmetros malformados); "
            u"ignorado"_qs,
            u"GET \"/texto\": operação não é um objeto; ignorada"_qs,
            u"\"GET /longo\": nome com 1001 caracteres (máximo 1000); contrato ignorado"_qs,
            u"PUT /pedidos: referência \"#/components/schemas/Nada\" não encontrada"_qs,
            u"PUT /pedidos, exemplo \"Remoto\": externalValue ignorado"_qs,
            u"PUT /pedidos, exemplo \"Outro\": referência externa \"outro.yaml#/components/examples/X\" "
            u"ignorada"_qs,
            u"POST /pedidos, corpo: referência \"#/components/requestBodies/Nada\" não encontrada; ignorada"_qs,
            u"POST /pedidos, resposta \"200\": referência externa \"outro.yaml#/r\" ignorada"_qs,
            u"POST /pedidos, resposta \"201\": referência \"#/components/schemas/Nada\" não encontrada"_qs,
            u"POST /pedidos, resposta \"201\": referência externa \"outro.yaml#/B\" mantida como texto"_qs,
            u"POST /pedidos, resposta \"201\", exemplo \"Remoto\": externalValue ignorado"_qs,
            u"POST /pedidos, resposta \"201\", exemplo \"Perdido\": referência "
            u"\"#/components/examples/Nada\" "
            u"não encontrada; ignorada"_qs,
            u"POST /pedidos: exemplo com nome de 1001 caracteres; ignorado"_qs,
            u"x-vek-contracts[0]: sem nome; ignorado"_qs,
            u"x-vek-contracts[1]: sem nome; ignorado"_qs,
            u"x-vek-contracts[2]: nome com 1001 caracteres (máximo 1000); contrato ignorado"_qs,
            u"x-vek-contracts[3]: exemplo sem nome ou com nome longo demais; ignorado"_qs,
        };
        QCOMPARE(read.document->skipped, expected);
        QCOMPARE(contractNames(*read.document),
                 (QStringList{u"PUT /pedidos"_qs, u"POST /pedidos"_qs, u"Listado"_qs}));
        QCOMPARE(read.document->contracts[1].examples.size(), 2); // the long name left out
    }

    // A place is named by its last heading and the details after it, and as a JSON pointer by every
    // member entered; leaving a member's scope leaves the member.
    void documentLocation()
    {
        DocumentLocation at;
        const DocumentLocation::Entered paths = at.enterHeading("paths", u"paths"_qs);
        const DocumentLocation::Entered item = at.enterHeading("/a~b/{id}", u"Caminho \"/a~b/{id}\""_qs);
        const DocumentLocation::Entered operation = at.enterHeading("get", u"GET /a~b/{id}"_qs);
        {
            const DocumentLocation::Entered responses = at.enter("responses");
            const DocumentLocation::Entered response = at.enterDetail("200", u"resposta \"200\""_qs);
            const DocumentLocation::Entered example = at.enterDetail("Ok", u"exemplo \"Ok\""_qs);
            QCOMPARE(at.text(), u"GET /a~b/{id}, resposta \"200\", exemplo \"Ok\""_qs);
            QCOMPARE(QString::fromStdString(at.pointer()), u"/paths/~1a~0b~1{id}/get/responses/200/Ok"_qs);
            at.skip(u"externalValue ignorado"_qs);
        }
        QCOMPARE(at.text(), u"GET /a~b/{id}"_qs);
        QCOMPARE(QString::fromStdString(at.pointer()), u"/paths/~1a~0b~1{id}/get"_qs);

        DocumentLocation listed;
        const DocumentLocation::Entered list = listed.enterHeading("x-vek-contracts", u"x-vek-contracts"_qs);
        const DocumentLocation::Entered entry = listed.enterItem(3);
        listed.skip(u"sem nome; ignorado"_qs);
        QCOMPARE(listed.text(), u"x-vek-contracts[3]"_qs);
        QCOMPARE(QString::fromStdString(listed.pointer()), u"/x-vek-contracts/3"_qs);
        QCOMPARE(at.skipped() + listed.skipped(),
                 (QStringList{u"GET /a~b/{id}, resposta \"200\", exemplo \"Ok\": externalValue ignorado"_qs,
                              u"x-vek-contracts[3]: sem nome; ignorado"_qs}));
    }

    // A member the reader reads, of a type it cannot read (null too), is a line of its own.
    void topLevelMembersOfTheWrongType_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QStringList>("skipped");
        const QByteArray operation = "{get: {summary: Saúde}}";
        QTest::newRow("paths a list")
            << QByteArray("paths: [" + operation + "]") << QStringList{u"paths não é um objeto; ignorado"_qs};
        QTest::newRow("paths a text")
            << QByteArray("paths: /saude") << QStringList{u"paths não é um objeto; ignorado"_qs};
        QTest::newRow("paths null") << QByteArray("paths:")
                                    << QStringList{u"paths não é um objeto; ignorado"_qs};
        QTest::newRow("paths empty") << QByteArray("paths: {}") << QStringList{};
        QTest::newRow("components a list")
            << QByteArray("components: [schemas]") << QStringList{u"components não é um objeto; ignorado"_qs};
        QTest::newRow("info a number")
            << QByteArray("info: 7") << QStringList{u"info não é um objeto; ignorado"_qs};
        QTest::newRow("x-vek-contracts an object")
            << QByteArray("x-vek-contracts: {name: A}")
            << QStringList{u"x-vek-contracts não é uma lista; ignorado"_qs};
        QTest::newRow("all of them, in the order they are read")
            << QByteArray("x-vek-contracts: 1\npaths: 2\ncomponents: 3\ninfo: 4")
            << QStringList{u"info não é um objeto; ignorado"_qs, u"components não é um objeto; ignorado"_qs,
                           u"paths não é um objeto; ignorado"_qs,
                           u"x-vek-contracts não é uma lista; ignorado"_qs};
    }

    void topLevelMembersOfTheWrongType()
    {
        QFETCH(QByteArray, members);
        QFETCH(QStringList, skipped);
        const OpenapiDocumentReader::Result read =
            OpenapiDocumentReader::read("openapi: 3.1.0\n" + members + "\n");
        QVERIFY2(read.document, qPrintable(read.failure));
        QCOMPARE(read.document->skipped, skipped);
        QCOMPARE(read.document->contracts.size(), 0);
    }

    // Devices and pipes report no size: at most the limit and one byte is read from any file.
    void filesThatAreNotRegular_data()
    {
        QTest::addColumn<QString>("writer");  // a shell command writing into the FIFO "$0"; empty: no FIFO
        QTest::addColumn<QString>("file");    // read instead of the FIFO when there is no writer
        QTest::addColumn<QString>("failure"); // empty: it reads
        const QString tooLarge = u"O arquivo tem mais de 64 MB"_qs;
        QTest::newRow("endless device") << QString() << u"/dev/zero"_qs << tooLarge;
        QTest::newRow("endless pipe") << u"exec yes > \"$0\""_qs << QString() << tooLarge;
        QTest::newRow("pipe that ends")
            << u"printf 'openapi: 3.1.0\\npaths: {/a: {get: {}}}\\n' > \"$0\""_qs << QString() << QString();
    }

    void filesThatAreNotRegular()
    {
        QFETCH(QString, writer);
        QFETCH(QString, file);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        QProcess writing;
        if (!writer.isEmpty()) {
            file = dir.filePath(u"documento.yaml"_qs);
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
            // The shell opens the FIFO, so whichever of the two opens first waits for the other.
            writing.start(u"sh"_qs, {u"-c"_qs, writer, file});
            QVERIFY(writing.waitForStarted());
        }
        const OpenapiDocumentReader::Result read = OpenapiDocumentReader::readFile(file);
        if (failure.isEmpty()) {
            QVERIFY2(read.document, qPrintable(read.failure));
            QCOMPARE(read.document->contracts.size(), 1);
        } else {
            QVERIFY(!read.document);
            QCOMPARE(read.failure, failure);
        }
        if (!writer.isEmpty())
            QVERIFY(writing.waitForFinished()); // an endless writer ends when nobody reads any more
    }

    // Thousands of schemas each only a reference to the next: read, or refused as a cycle when the
    // last leads back to the first.
    void longReferenceChains()
    {
        const OpenapiDocumentReader::Result open =
            OpenapiDocumentReader::read(referenceChainDocument(4000, false));
        QVERIFY2(open.document, qPrintable(open.failure));
        QCOMPARE(open.document->contracts.size(), 1);
        const Contract &c = open.document->contracts.first().contract;
        for (const std::optional<QString> &shape : {c.requestShape, c.responseShape}) {
            const Json value = Json::parse(shape.value().toStdString());
            QCOMPARE(QString::fromStdString(value["$ref"].get<std::string>()), u"#/$defs/S0"_qs);
            QVERIFY(value["$defs"].contains("S1"));
        }

        const OpenapiDocumentReader::Result closed =
            OpenapiDocumentReader::read(referenceChainDocument(4000, true));
        QVERIFY(!closed.document);
        QVERIFY2(closed.failure.startsWith(u"Referências $ref em ciclo, sem nada a que levem: "_qs),
                 qPrintable(closed.failure));
    }

    // Fifty thousand examples in one operation, the request ones through references: paired by
    // key and put in the document's own order.
    void manyExamplesInOneOperation()
    {
        constexpr int count = 50'000;
        const OpenapiDocumentReader::Result read = OpenapiDocumentReader::read(manyExamplesDocument(count));
        QVERIFY2(read.document, qPrintable(read.failure));
        QCOMPARE(read.document->skipped, QStringList());
        QCOMPARE(read.document->contracts.size(), 1);
        const QList<ContractExample> &examples = read.document->contracts.first().examples;
        QCOMPARE(examples.size(), count);
        for (const int at : {0, 1, count / 2, count - 1}) {
            const int n = count - 1 - at;
            QCOMPARE(examples[at].name, QStringLiteral("E%1").arg(n));
            QCOMPARE(examples[at].requestExample.value_or(QString()),
                     QStringLiteral("{\"pedido\":%1}").arg(n));
            QCOMPARE(examples[at].responseExample.value_or(QString()),
                     QStringLiteral("{\"resposta\":%1}").arg(n));
            QCOMPARE(examples[at].statusCode.value_or(0), qint64(200));
        }
    }
};

QTEST_GUILESS_MAIN(TstOpenapiReader)
#include "tst_openapi_reader.moc"
