/*
 * Builds one fixed list of contracts by hand. Two helpers fill a contract and an example from
 * their texts; a contract that needs another kind, a repository, the inactive flag or no path is
 * changed after the helper returns and then appended. Nothing is shared between calls, so a caller
 * may change its list freely. The number and order of entries matter to the tests: ids are
 * numbered by position, and the export test counts six contracts that are no operation.
 */
#include "openapi_fixture.h"

// GCC 12 warns about members left to their defaults even in designated initialisers.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace vek;

namespace {

// The path comes as a plain QString, so the contract holds a path even when that text is null; one
// without a path needs pathOrOperation.reset() afterwards. Kind and active keep the defaults of
// the record.
ContractWithExamples rest(QString name, QString path, std::optional<QString> request,
                          std::optional<QString> response, QList<ContractExample> examples = {})
{
    Contract c;
    c.name = std::move(name);
    c.pathOrOperation = std::move(path);
    c.requestShape = std::move(request);
    c.responseShape = std::move(response);
    return ContractWithExamples{c, std::move(examples)};
}

// std::nullopt and an empty text are different inputs: the first leaves the field unset, the
// second stores "". The comparison text tells them apart as null and "".
ContractExample example(QString name, std::optional<QString> request, std::optional<QString> response,
                        std::optional<qint64> status)
{
    ContractExample e;
    e.name = std::move(name);
    e.requestExample = std::move(request);
    e.responseExample = std::move(response);
    e.statusCode = status;
    return e;
}

} // namespace

QList<ContractWithExamples> openapiFixture()
{
    QList<ContractWithExamples> all;
    // The statuses 200 and 401 put the two responses under different keys of one operation, while
    // both requests share its single request body.
    all << rest(u"Emitir token de acesso"_qs, u"POST /auth/token"_qs,
                uR"({ "clientId": string, "clientSecret": string })"_qs,
                uR"({ "accessToken": string, "expiresIn": int })"_qs,
                {example(u"Token emitido"_qs, uR"({"clientId": "loja-web", "clientSecret": "s3gr3d0"})"_qs,
                         uR"({"accessToken": "eyJhbGciOi...", "expiresIn": 3600})"_qs, 200),
                 example(u"Segredo inválido"_qs, uR"({"clientId": "loja-web", "clientSecret": "errado"})"_qs,
                         uR"({"erro": "credenciais inválidas"})"_qs, 401)});
    all << rest(u"Saúde do serviço"_qs, u"GET /health"_qs, std::nullopt,
                uR"({ "status": "UP" | "DOWN" })"_qs);
    // A second contract of the same method and path.
    all << rest(u"Saúde do serviço (legado)"_qs, u"GET /health"_qs, std::nullopt, u"texto: OK"_qs);
    all << rest(u"Convenções de paginação"_qs, QString(), std::nullopt, std::nullopt);
    // Without the reset the field would hold the empty text the helper stored, which compares as
    // "" and not as null.
    all.last().contract.pathOrOperation.reset();

    // Eight examples on one operation, which the export test counts. It also expects the fourth,
    // the second `Pedido encontrado`, under the key `Pedido encontrado (2)`, so adding or moving
    // an example here changes that test.
    ContractWithExamples order = rest(
        u"Buscar pedido"_qs, u"GET /orders/{id}"_qs, u"id (path, obrigatório): string"_qs,
        uR"({ "id": string, "status": "ABERTO" | "PAGO" | "ENVIADO", "itens": [Item], "total": number })"_qs,
        {example(
             u"Pedido encontrado"_qs, u"GET /orders/PED-1001"_qs,
             uR"({"id": "PED-1001", "status": "PAGO", "itens": [{"sku": "CAN-01", "qtd": 2}], "total": 59.8})"_qs,
             200),
         example(u"Pedido inexistente"_qs, std::nullopt, uR"({"erro": "pedido não encontrado"})"_qs, 404),
         example(u"Rascunho sem status"_qs, u"GET /orders/PED-0000"_qs, std::nullopt, std::nullopt),
         // The same name again, a status no response key can name, nothing at all.
         example(u"Pedido encontrado"_qs, std::nullopt, u"\"ok\""_qs, 42),
         example(u"Vazio"_qs, std::nullopt, std::nullopt, std::nullopt),
         example(u"Só resposta"_qs, std::nullopt, u"linha 1\n\tlinha 2 — ção ✓"_qs, std::nullopt),
         example(u"Compacto"_qs, u"{\"a\":1}"_qs, u"[1,2.5,null,true]"_qs, 201),
         example(u"Texto vazio"_qs, u""_qs, u""_qs, 500)});
    // The one contract with a repository; the export test looks for it as `x-vek-repository-id`.
    order.contract.repositoryId = u"repo-loja-api"_qs;
    all << order;
    all << rest(u"Criar pedido"_qs, u"POST /orders"_qs,
                uR"(corpo application/json: { "clienteId": string, "itens": [Item] })"_qs,
                u"201: Order\n422: ValidationError"_qs);
    ContractWithExamples cancel =
        rest(u"Cancelar pedido (legado)"_qs, u"DELETE /orders/{id}"_qs, std::nullopt, u"204 sem corpo"_qs);
    // This contract shares its path with `Buscar pedido`, so one path item carries two operations
    // and just the DELETE may be marked inactive.
    cancel.contract.active = false;
    all << cancel;
    all << rest(u"Autorizar pagamento"_qs, u"POST /payments/{id}/authorize"_qs,
                uR"({ "valor": number, "moeda": "BRL" })"_qs,
                uR"({ "autorizacao": string, "aprovado": boolean })"_qs,
                {example(u"Aprovado"_qs, uR"({"valor": 120.5, "moeda": "BRL"})"_qs,
                         uR"({"autorizacao": "AUT-77", "aprovado": true})"_qs, 200)});
    // What a sync of an OpenAPI target writes.
    all << rest(u"Listar itens do catálogo"_qs, u"GET /catalog/items"_qs,
                u"page (query): integer\nsize (query): integer"_qs, u"200: [Item]"_qs);
    all << rest(u"Buscar item por SKU"_qs, u"GET /catalog/items/{sku}"_qs,
                u"sku (path, obrigatório): string"_qs, u"200: Item\n404: Item inexistente"_qs);
    // JSON Schema, a sample value, an empty text, optional members.
    all << rest(
        u"Atualizar cadastro"_qs, u"PUT /clientes/{clienteId}/cadastro"_qs,
        uR"({"type": "object", "properties": {"nome": {"type": "string"}}, "required": ["nome"]})"_qs,
        uR"({ "pagina": 1, "tamanho": 20 })"_qs,
        {example(u"Atualizado"_qs, uR"({"nome": "Ana"})"_qs, uR"({ "pagina": 1, "tamanho": 20 })"_qs, 200)});
    // The response shape is an empty text, not a missing one, and has to come back that way.
    all << rest(u"Opcionais"_qs, u"PATCH /perfil"_qs, uR"({ "apelido"?: string, "idade": int? })"_qs, u""_qs);
    // Routes the mock serves, written otherwise than OpenAPI names them.
    all << rest(u"Busca com consulta"_qs, u"GET /busca?q=1"_qs, std::nullopt, u"[ Item ]"_qs);
    // The export test finds this one as the `get` of /minusculas, with the lowercase spelling kept
    // in `x-vek-route`.
    all << rest(u"Método em minúsculas"_qs, u"get /minusculas"_qs, std::nullopt, std::nullopt);
    // The parameter is written `:id`, so the document has it under /orders/{id}/items and keeps
    // the original text beside it.
    all << rest(u"Itens do pedido"_qs, u"get /orders/:id/items"_qs, std::nullopt, u"[Item]"_qs,
                {example(u"Dois itens"_qs, std::nullopt, u"[1, 2]"_qs, 200)});
    // A path an OpenAPI document cannot hold as an operation.
    all << rest(u"Parâmetro repetido"_qs, u"GET /a/{id}/b/{id}"_qs, std::nullopt, std::nullopt);
    // Names a YAML writer must quote.
    all << rest(u"true"_qs, u"HEAD /sim"_qs, std::nullopt, std::nullopt);
    // A leading dash, a #, a colon followed by a space and both kinds of quote each mean something
    // in YAML, so this name cannot stand as plain text. The path has a dot both outside and inside
    // its parameter.
    all << rest(u"- #1: \"aspas\" e 'apóstrofos'"_qs, u"OPTIONS /x.y/{a.b}"_qs, std::nullopt, std::nullopt);

    // GraphQL, as written by hand and by introspection.
    ContractWithExamples viewer = rest(u"Usuário atual"_qs, u"viewer"_qs, std::nullopt, u"User!"_qs);
    // The kind is set before the append, because the list takes a copy of the contract as it
    // stands.
    viewer.contract.kind = ContractKind::Graphql;
    all << viewer;
    ContractWithExamples products = rest(
        u"Query.products"_qs, u"products"_qs, u"(first: Int, after: String)"_qs, u"ProductConnection!"_qs,
        {example(u"Primeira página"_qs, u"{ products(first: 2) { edges { node { id } } } }"_qs,
                 uR"({"data": {"products": {"edges": []}}})"_qs, 200)});
    products.contract.kind = ContractKind::Graphql;
    all << products;
    // A GraphQL contract that names no operation: like the contract without a path, it needs the
    // reset to hold nothing instead of an empty text.
    ContractWithExamples draft = rest(u"Rascunho do checkout"_qs, QString(), std::nullopt, std::nullopt);
    draft.contract.kind = ContractKind::Graphql;
    draft.contract.pathOrOperation.reset();
    all << draft;
    return all;
}
