'use strict';
// The demo corporation the dev backend starts with: three projects, contracts common to all
// projects and per project (REST and GraphQL, every source, some without path or shapes),
// examples with and without status code, and a sync target that reads this server itself.

function seedDemoData(store) {
  const d = store.data;
  const corp = { id: store.newId('corp'), name: 'Varnholt Demo' };
  d.corporations.push(corp);
  d.users.push({ id: store.newId('user'), corporationId: corp.id, name: 'Ana Demo', avatarUrl: null });

  const project = (name) => {
    const p = { id: store.newId('proj'), corporationId: corp.id, name };
    d.projects.push(p);
    return p.id;
  };
  const loja = project('Loja Online');
  const pagamentos = project('Pagamentos');
  const logistica = project('Logística');

  const contract = (fields, examples = []) => {
    const c = {
      id: store.newId('contract'),
      corporationId: corp.id,
      projectId: null,
      repositoryId: null,
      kind: 'REST',
      source: 'MANUAL',
      pathOrOperation: null,
      requestShape: null,
      responseShape: null,
      active: true,
      ...fields,
    };
    d.contracts.push(c);
    for (const e of examples) {
      d.examples.push({
        id: store.newId('example'),
        contractId: c.id,
        requestExample: null,
        responseExample: null,
        statusCode: null,
        ...e,
      });
    }
    return c.id;
  };

  // Common to all projects.
  contract(
    {
      name: 'Emitir token de acesso',
      pathOrOperation: 'POST /auth/token',
      requestShape: '{ "clientId": string, "clientSecret": string }',
      responseShape: '{ "accessToken": string, "expiresIn": int }',
    },
    [
      {
        name: 'Token emitido',
        requestExample: '{"clientId": "loja-web", "clientSecret": "s3gr3d0"}',
        responseExample: '{"accessToken": "eyJhbGciOi...", "expiresIn": 3600}',
        statusCode: 200,
      },
      {
        name: 'Segredo inválido',
        requestExample: '{"clientId": "loja-web", "clientSecret": "errado"}',
        responseExample: '{"erro": "credenciais inválidas"}',
        statusCode: 401,
      },
    ],
  );
  contract({
    name: 'Saúde do serviço',
    pathOrOperation: 'GET /health',
    responseShape: '{ "status": "UP" | "DOWN" }',
  });
  contract({ name: 'Convenções de paginação' });
  contract({
    name: 'Usuário atual',
    kind: 'GRAPHQL',
    pathOrOperation: 'viewer',
    responseShape: 'User!',
  });

  // Loja Online.
  contract(
    {
      projectId: loja,
      repositoryId: 'repo-loja-api',
      name: 'Buscar pedido',
      source: 'OPENAPI',
      pathOrOperation: 'GET /orders/{id}',
      requestShape: 'id (path, obrigatório): string',
      responseShape: '{ "id": string, "status": "ABERTO" | "PAGO" | "ENVIADO", "itens": [Item], "total": number }',
    },
    [
      {
        name: 'Pedido encontrado',
        requestExample: 'GET /orders/PED-1001',
        responseExample: '{"id": "PED-1001", "status": "PAGO", "itens": [{"sku": "CAN-01", "qtd": 2}], "total": 59.8}',
        statusCode: 200,
      },
      { name: 'Pedido inexistente', responseExample: '{"erro": "pedido não encontrado"}', statusCode: 404 },
      { name: 'Rascunho sem status', requestExample: 'GET /orders/PED-0000' },
    ],
  );
  contract({
    projectId: loja,
    repositoryId: 'repo-loja-api',
    name: 'Criar pedido',
    source: 'OPENAPI',
    pathOrOperation: 'POST /orders',
    requestShape: 'corpo application/json: { "clienteId": string, "itens": [Item] }',
    responseShape: '201: Order\n422: ValidationError',
  });
  contract({
    projectId: loja,
    name: 'Listar produtos',
    kind: 'GRAPHQL',
    pathOrOperation: 'products',
    requestShape: '(first: Int, after: String)',
    responseShape: 'ProductConnection!',
  });
  contract({
    projectId: loja,
    name: 'Cancelar pedido (legado)',
    pathOrOperation: 'DELETE /orders/{id}',
    responseShape: '204 sem corpo',
    active: false,
  });
  contract({ projectId: loja, name: 'Rascunho do checkout', kind: 'GRAPHQL' });

  // Pagamentos.
  contract(
    {
      projectId: pagamentos,
      name: 'Autorizar pagamento',
      pathOrOperation: 'POST /payments/{id}/authorize',
      requestShape: '{ "valor": number, "moeda": "BRL" }',
      responseShape: '{ "autorizacao": string, "aprovado": boolean }',
    },
    [
      {
        name: 'Aprovado',
        requestExample: '{"valor": 120.5, "moeda": "BRL"}',
        responseExample: '{"autorizacao": "AUT-77", "aprovado": true}',
        statusCode: 200,
      },
    ],
  );
  contract({
    projectId: pagamentos,
    name: 'Estornar pagamento',
    source: 'OPENAPI',
    pathOrOperation: 'POST /payments/{id}/refund',
    requestShape: 'id (path, obrigatório): string',
    responseShape: '200: Refund',
  });
  contract({
    projectId: pagamentos,
    name: 'Query.paymentStatus',
    kind: 'GRAPHQL',
    source: 'INTROSPECTED',
    pathOrOperation: 'paymentStatus',
    requestShape: '(paymentId: ID!)',
    responseShape: 'PaymentStatus!',
  });

  // Logística.
  contract({
    projectId: logistica,
    name: 'Query.trackShipment',
    kind: 'GRAPHQL',
    source: 'INTROSPECTED',
    pathOrOperation: 'trackShipment',
    requestShape: '(code: String!)',
    responseShape: 'Shipment',
  });
  contract({
    projectId: logistica,
    name: 'Calcular frete',
    pathOrOperation: 'POST /shipping/quote',
    requestShape: '{ "cepDestino": string, "pesoGramas": int }',
    responseShape: '{ "valor": number, "prazoDias": int }',
  });

  // Reads this server's own schema; its address and key are filled in at every start.
  d.syncTargets.push({
    id: store.newId('target'),
    corporationId: corp.id,
    projectId: loja,
    repositoryId: null,
    name: 'Este servidor (dev backend)',
    kind: 'GRAPHQL',
    baseUrl: '',
    graphqlPath: '/graphql',
    openapiPath: null,
    authHeaderName: 'X-Varnholt-Key',
    authHeaderValue: null,
    usesServerKey: true,
    lastSyncedAt: null,
    lastSyncStatus: null,
    lastSyncError: null,
    active: true,
  });
}

// Points the self-reading targets at the address this server listens on now.
function updateSelfTargets(store, baseUrl) {
  for (const t of store.data.syncTargets) {
    if (t.usesServerKey) t.baseUrl = baseUrl;
  }
}

// Tops the first project up to `count` generated REST contracts (tagged, so restarts
// over the same data file do not add them again).
function ensureGeneratedContracts(store, count) {
  const d = store.data;
  const project = d.projects[0];
  if (!project || count <= 0) return 0;
  const have = d.contracts.filter((c) => c.generated).length;
  for (let i = have + 1; i <= count; i++) {
    const n = String(i).padStart(5, '0');
    d.contracts.push({
      id: store.newId('contract'),
      corporationId: project.corporationId,
      projectId: project.id,
      repositoryId: null,
      name: `Operação gerada ${n}`,
      kind: 'REST',
      source: i % 3 === 0 ? 'OPENAPI' : 'MANUAL',
      pathOrOperation: `${['GET', 'POST', 'PUT', 'DELETE'][i % 4]} /generated/${n}/items/{id}`,
      requestShape: `{ "id": string, "page": int, "filtro${n}": string }`,
      responseShape: `{ "items": [Item${n}], "total": int }`,
      active: i % 10 !== 0,
      generated: true,
    });
  }
  return Math.max(0, count - have);
}

// Adds a project of that name with no contracts, unless the data has one of that name already:
// the demo projects all hold contracts, and an import wants a project that starts empty. Off by
// default, so the demo keeps its three projects.
function ensureEmptyProject(store, name) {
  const d = store.data;
  const corp = d.corporations[0];
  if (!name || !corp || d.projects.some((p) => p.name === name)) return null;
  const p = { id: store.newId('proj'), corporationId: corp.id, name };
  d.projects.push(p);
  return p.id;
}

module.exports = { seedDemoData, updateSelfTargets, ensureGeneratedContracts, ensureEmptyProject };
