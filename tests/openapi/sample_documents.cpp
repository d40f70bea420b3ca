#include "sample_documents.h"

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
