/*
 * Builds OpenAPI documents as bytes for the reading tests. Three are fixed YAML texts, where the
 * indentation inside the literal is part of the document, one of them with two placeholders filled
 * in at the end. The other two are generated, so that a test chooses the length of a reference
 * chain or the number of examples. The functions share no state.
 */
#include "sample_documents.h"

#include <nlohmann/json.hpp>

// The request refers to `No` directly and the response through the items of an array, so the cycle
// is met both at the root of a shape and one level down. It closes through `filhos`, whose items
// are `No` again.
QByteArray recursiveDocument()
{
    return R"(openapi: 3.0.3
info: {title: Árvore, version: '1'}
paths:
  /nos:
    post:
      requestBody:
        content:
          application/json:
            schema: {$ref: '#/components/schemas/No'}
      responses:
        '201':
          description: criado
          content:
            application/json:
              schema: {type: array, items: {$ref: '#/components/schemas/No'}}
components:
  schemas:
    No:
      type: object
      properties:
        nome: {type: string}
        filhos: {type: array, items: {$ref: '#/components/schemas/No'}}
)";
}

// `Aprovado` pairs with the 200 response and `Recusado`, whose request value 99999 comes from
// components, with the 402 one. `Sem par` has a request and no response of its name. The example
// under `default` has neither a name nor a numeric status.
QByteArray paymentsDocument()
{
    return R"(openapi: 3.1.0
info: {title: Pagamentos, version: '2'}
paths:
  /pagamentos:
    post:
      operationId: pagar
      requestBody:
        content:
          application/json:
            examples:
              Aprovado: {value: {valor: 10}}
              Recusado: {$ref: '#/components/examples/Recusado'}
              Sem par: {value: 'texto'}
      responses:
        '200':
          description: ok
          content:
            application/json:
              examples:
                Aprovado: {value: {ok: true}}
        '402':
          description: recusado
          content:
            application/json:
              examples:
                Recusado: {value: {ok: false}}
        default:
          description: outro
          content:
            application/json:
              example: {erro: x}
components:
  examples:
    Recusado: {value: {valor: 99999}}
)";
}

// Valid parts stand next to the broken ones, such as the example `Bom` in the 201 response and the
// entry `Listado`, so leaving out one part must not take its neighbours along.
QByteArray everyLeftOutPartDocument()
{
    QByteArray yaml = R"(openapi: 3.1.0
info: {title: Partes deixadas de fora, version: '1'}
paths:
  /externo: {$ref: 'outro.yaml#/paths/~1a'}
  /perdido: {$ref: '#/components/pathItems/Nada'}
  /lista: [1, 2]
  /a b:
    get: {}
  /texto:
    get: 7
  /longo:
    get: {summary: LONG_NAME}
  /pedidos:
    put:
      requestBody:
        content:
          application/json:
            schema: {type: object, properties: {a: {$ref: '#/components/schemas/Nada'}}}
            examples:
              Remoto: {externalValue: 'https://exemplo.test/x.json'}
              Outro: {$ref: 'outro.yaml#/components/examples/X'}
      responses:
        '204': {description: vazio}
    post:
      requestBody: {$ref: '#/components/requestBodies/Nada'}
      responses:
        '200': {$ref: 'outro.yaml#/r'}
        '201':
          description: criado
          content:
            application/json:
              schema: {type: object, properties: {a: {$ref: '#/components/schemas/Nada'}, b: {$ref: 'outro.yaml#/B'}}}
              examples:
                Remoto: {externalValue: 'https://exemplo.test/x.json'}
                Perdido: {$ref: '#/components/examples/Nada'}
                LONG_KEY: {value: 1}
                Bom: {value: 2}
x-vek-contracts:
  - {kind: REST}
  - 5
  - {name: LONG_NAME}
  - {name: Listado, examples: [{requestExample: x}, {name: Bom}]}
)";
    // A length of 1001 is one more than the 1000 characters a name may have according to the
    // reader's message. LONG_NAME stands in two places, a summary and an `x-vek-contracts` entry,
    // and replace() fills both.
    return yaml.replace("LONG_NAME", QByteArray(1001, 'n')).replace("LONG_KEY", QByteArray(1001, 'e'));
}

// With length 0 no schema is written, and both references to S0 lead nowhere.
QByteArray referenceChainDocument(int length, bool closed)
{
    QByteArray yaml = R"(openapi: 3.1.0
info: {title: Corrente, version: '1'}
paths:
  /corrente:
    post:
      requestBody:
        content:
          application/json:
            schema: {$ref: '#/components/schemas/S0'}
      responses:
        '200':
          description: ok
          content:
            application/json:
              schema: {$ref: '#/components/schemas/S0'}
components:
  schemas:
)";
    for (int i = 0; i < length; ++i) {
        // With length 3, S0 gets 1, S1 gets 2 and S2 gets -1, or 0 when closed. With length 1 and
        // closed, S0 refers to itself.
        const int next = i + 1 < length ? i + 1 : closed ? 0 : -1;
        yaml += "    S" + QByteArray::number(i) + ": ";
        yaml += next < 0 ? QByteArray("{type: object, properties: {fim: {type: boolean}}}")
                         : "{$ref: '#/components/schemas/S" + QByteArray::number(next) + "'}";
        yaml += '\n';
    }
    return yaml;
}

QByteArray manyExamplesDocument(int count)
{
    using Json = nlohmann::ordered_json;
    Json requests = Json::object();
    Json responses = Json::object();
    Json stored = Json::object();
    Json order = Json::array();
    // Members appended with room taken first, not looked up: ordered_json's operator[] finds a key
    // by walking the object, and its members (pairs with a const key) are copied when it grows.
    const auto append = [](Json &object, std::string key, Json value) {
        // emplace_back does not check for an equal key, so each key may be passed once per object.
        // The numbered keys of the loop below meet that.
        object.get_ref<Json::object_t &>().emplace_back(std::move(key), std::move(value));
    };
    // This must run before the loop, since append counts on the room being there. The count must
    // not be negative: as size_t it would be huge and reserve would throw.
    for (Json *object : {&requests, &responses, &stored})
        object->get_ref<Json::object_t &>().reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // With count 3, the request E0 refers to R0, which holds {"pedido": 0}, the response E0
        // holds {"resposta": 0}, and the order becomes E2, E1, E0. Following the order of the keys
        // instead of `x-vek-examples` therefore gives another result.
        const std::string key = "E" + std::to_string(i);
        append(requests, key, Json{{"$ref", "#/components/examples/R" + std::to_string(i)}});
        append(stored, "R" + std::to_string(i), Json{{"value", Json{{"pedido", i}}}});
        append(responses, key, Json{{"value", Json{{"resposta", i}}}});
        order.push_back("E" + std::to_string(count - 1 - i));
    }
    Json operation = Json::object();
    operation["summary"] = "Muitos exemplos";
    operation["x-vek-examples"] = std::move(order);
    // operator[] turns a missing member into an object on the way down, so the nesting needs no
    // setup. The lookup costs little here, as these objects have few keys.
    operation["requestBody"]["content"]["application/json"]["examples"] = std::move(requests);
    operation["responses"]["200"]["description"] = "ok";
    operation["responses"]["200"]["content"]["application/json"]["examples"] = std::move(responses);
    // ordered_json writes members as they were inserted, so `openapi` comes first in the text.
    Json document = Json::object();
    document["openapi"] = "3.1.0";
    document["info"] = Json{{"title", "Exemplos"}, {"version", "1"}};
    document["paths"]["/exemplos"]["post"] = std::move(operation);
    document["components"]["examples"] = std::move(stored);
    return QByteArray::fromStdString(document.dump());
}
