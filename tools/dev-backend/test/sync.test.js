'use strict';
// runSync against this server itself, against a small GraphQL service whose schema the test
// changes between runs, and against targets that cannot be read.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { buildSchema, graphqlSync } = require('graphql');
const { startBackend, closedPort } = require('../test-support/backend');
const { syncTargetInput } = require('../test-support/app-documents');

// A GraphQL service on 127.0.0.1 that serves `state.sdl`, wants `Authorization: Bearer s3cr3t`,
// and answers HTML instead when `state.html` is set.
function startFakeService(state) {
  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (c) => (body += c));
    req.on('end', () => {
      if (state.html) {
        res.writeHead(200, { 'Content-Type': 'text/html' });
        res.end('<html><body>não sou GraphQL</body></html>');
      } else if (req.headers.authorization !== 'Bearer s3cr3t') {
        res.writeHead(401, { 'Content-Type': 'text/plain' });
        res.end('sem autorização');
      } else {
        const { query } = JSON.parse(body);
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify(graphqlSync({ schema: buildSchema(state.sdl), source: query })));
      }
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

describe('runSync', () => {
  let backend;
  let api;
  let project;
  before(async () => {
    backend = await startBackend();
    api = await backend.session();
    [project] = await api.call('projects');
  });
  after(() => backend.stop());

  const contractsOf = async (projectId) => api.call('contracts', { projectId, global: false });

  it('reads this server through the demo target, creating first and updating after', async () => {
    const [target] = await api.call('syncTargets', { projectId: project.id });
    assert.equal(target.baseUrl, backend.baseUrl);
    assert.equal(target.graphqlPath, '/graphql');
    assert.equal(target.lastSyncedAt, null);

    const own = buildSchema(fs.readFileSync(path.join(__dirname, '..', 'schema.graphql'), 'utf8'));
    const operations = Object.keys(own.getQueryType().getFields()).length + Object.keys(own.getMutationType().getFields()).length;

    const first = await api.call('runSync', { syncTargetId: target.id });
    assert.deepEqual(first, { created: operations, updated: 0, deactivated: 0, status: 'SUCCESS', error: null });
    const second = await api.call('runSync', { syncTargetId: target.id });
    assert.deepEqual(second, { created: 0, updated: operations, deactivated: 0, status: 'SUCCESS', error: null });

    const synced = (await contractsOf(project.id)).filter((c) => c.source === 'INTROSPECTED');
    assert.equal(synced.length, operations);
    const byOperation = Object.fromEntries(synced.map((c) => [c.pathOrOperation, c]));
    assert.deepEqual(
      [byOperation.contracts, byOperation.projects].map(({ kind, projectId, requestShape, responseShape, active }) => ({ kind, projectId, requestShape, responseShape, active })),
      [
        { kind: 'GRAPHQL', projectId: project.id, requestShape: '(projectId: ID, global: Boolean)', responseShape: '[Contract!]!', active: true },
        { kind: 'GRAPHQL', projectId: project.id, requestShape: null, responseShape: '[Project!]!', active: true },
      ],
    );
    assert.equal(byOperation.login.requestShape, '(email: String, password: String!)');

    const [after] = await api.call('syncTargets', { projectId: project.id });
    assert.equal(after.lastSyncStatus, 'SUCCESS');
    assert.equal(after.lastSyncError, null);
    assert.ok(!Number.isNaN(Date.parse(after.lastSyncedAt)) && after.lastSyncedAt.endsWith('Z'));
  });

  it('deactivates contracts of operations that are gone and brings them back', async () => {
    const state = { sdl: 'type Query { pedidos(status: String = "ABERTO", first: Int): [String!]! cliente(id: ID!): String } type Mutation { pagar(id: ID!): Boolean }' };
    const service = await startFakeService(state);
    const [, second] = await api.call('projects');
    try {
      const target = await api.call('createSyncTarget', {
        input: syncTargetInput({
          projectId: second.id,
          baseUrl: `http://127.0.0.1:${service.address().port}/`,
          graphqlPath: 'graphql',
          authHeaderName: 'Authorization',
          authHeaderValue: 'Bearer s3cr3t',
        }),
      });
      const run = () => api.call('runSync', { syncTargetId: target.id });
      const names = ['Query.pedidos', 'Query.cliente', 'Mutation.pagar'];
      const active = async () =>
        (await contractsOf(second.id)).filter((c) => names.includes(c.name) && c.active).map((c) => c.name).sort();

      assert.deepEqual(await run(), { created: 3, updated: 0, deactivated: 0, status: 'SUCCESS', error: null });
      const pedidos = (await contractsOf(second.id)).find((c) => c.name === 'Query.pedidos');
      assert.equal(pedidos.requestShape, '(status: String = "ABERTO", first: Int)');

      state.sdl = 'type Query { pedidos(status: String = "ABERTO", first: Int): [String!]! }';
      assert.deepEqual(await run(), { created: 0, updated: 1, deactivated: 2, status: 'SUCCESS', error: null });
      assert.deepEqual(await active(), ['Query.pedidos']);
      // Already inactive contracts are not counted again.
      assert.deepEqual(await run(), { created: 0, updated: 1, deactivated: 0, status: 'SUCCESS', error: null });

      state.sdl = 'type Query { pedidos: [String!]! cliente(id: ID!): String }';
      assert.deepEqual(await run(), { created: 0, updated: 2, deactivated: 0, status: 'SUCCESS', error: null });
      assert.deepEqual(await active(), ['Query.cliente', 'Query.pedidos']);
    } finally {
      service.close();
    }
  });

  it('reports a target it cannot read as FAILED, on the result and on the target', async () => {
    const state = { sdl: 'type Query { ok: Boolean }' };
    const service = await startFakeService(state);
    const servicePort = service.address().port;
    const cases = [
      { what: 'nothing listening', baseUrl: `http://127.0.0.1:${await closedPort()}`, error: /^Não foi possível acessar http:\/\/127\.0\.0\.1:\d+\/graphql: ECONNREFUSED$/ },
      { what: 'wrong auth header', baseUrl: `http://127.0.0.1:${servicePort}`, header: 'Bearer errado', error: /respondeu HTTP 401: sem autorização/ },
      { what: 'not GraphQL', baseUrl: `http://127.0.0.1:${servicePort}`, html: true, error: /não é JSON \(text\/html\)/ },
      { what: 'a REST path', baseUrl: backend.baseUrl, graphqlPath: '/openapi.json', error: /respondeu HTTP 404/ },
    ];
    try {
      for (const c of cases) {
        state.html = Boolean(c.html);
        const target = await api.call('createSyncTarget', {
          input: syncTargetInput({
            projectId: project.id,
            name: c.what,
            baseUrl: c.baseUrl,
            graphqlPath: c.graphqlPath ?? '/graphql',
            authHeaderName: c.header ? 'Authorization' : null,
            authHeaderValue: c.header ?? null,
          }),
        });
        const result = await api.call('runSync', { syncTargetId: target.id });
        assert.equal(result.status, 'FAILED', c.what);
        assert.deepEqual([result.created, result.updated, result.deactivated], [0, 0, 0], c.what);
        assert.match(result.error, c.error, c.what);
        assert.ok(!result.error.includes('errado'), 'the header value stays out of the error');
        const saved = (await api.call('syncTargets', { projectId: project.id })).find((t) => t.id === target.id);
        assert.equal(saved.lastSyncStatus, 'FAILED');
        assert.equal(saved.lastSyncError, result.error);
        assert.ok(saved.lastSyncedAt);
      }
    } finally {
      service.close();
    }
  });

  it('reads an OpenAPI document into REST contracts', async () => {
    const [, , third] = await api.call('projects');
    const target = await api.call('createSyncTarget', {
      input: syncTargetInput({ projectId: third.id, kind: 'REST_OPENAPI', baseUrl: backend.baseUrl, graphqlPath: null, openapiPath: '/openapi.json' }),
    });
    const result = await api.call('runSync', { syncTargetId: target.id });
    assert.deepEqual(result, { created: 4, updated: 0, deactivated: 0, status: 'SUCCESS', error: null });
    const item = (await contractsOf(third.id)).find((c) => c.pathOrOperation === 'GET /catalog/items/{sku}');
    assert.deepEqual(
      { name: item.name, kind: item.kind, source: item.source, requestShape: item.requestShape, responseShape: item.responseShape },
      { name: 'Buscar item por SKU', kind: 'REST', source: 'OPENAPI', requestShape: 'sku (path, obrigatório): string', responseShape: '200: Item\n404: Item inexistente' },
    );
  });
});
