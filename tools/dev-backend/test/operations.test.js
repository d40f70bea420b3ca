'use strict';
// The app's documents against the demo data: scoping of contracts, a full round of changes,
// and the errors for ids that do not exist.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startBackend } = require('../test-support/backend');
const { FIELDS, contractInput, exampleInput, syncTargetInput } = require('../test-support/app-documents');

describe('contracts, examples and sync targets', () => {
  let backend;
  let api;
  let projects;
  before(async () => {
    backend = await startBackend();
    api = await backend.session();
    projects = await api.call('projects');
  });
  after(() => backend.stop());

  it('scopes contracts by global, by project, or not at all', async () => {
    const all = await api.call('contracts', { projectId: null, global: false });
    const common = await api.call('contracts', { projectId: null, global: true });
    // A projectId sent beside global true is ignored.
    assert.deepEqual(await api.call('contracts', { projectId: projects[0].id, global: true }), common);

    assert.ok(common.length > 0);
    assert.ok(common.every((c) => c.projectId === null));
    let seen = common.length;
    for (const p of projects) {
      const own = await api.call('contracts', { projectId: p.id, global: false });
      assert.ok(own.length > 0, p.name);
      assert.ok(own.every((c) => c.projectId === p.id), p.name);
      seen += own.length;
    }
    assert.equal(all.length, seen);
    assert.ok(all.every((c) => c.corporationId === api.corporationId));
    assert.deepEqual(Object.keys(all[0]), FIELDS.contract);

    // The demo data shows every kind and source, and contracts without path or shapes.
    const has = (pred) => all.some(pred);
    for (const kind of ['REST', 'GRAPHQL']) assert.ok(has((c) => c.kind === kind), kind);
    for (const source of ['MANUAL', 'INTROSPECTED', 'OPENAPI']) assert.ok(has((c) => c.source === source), source);
    assert.ok(has((c) => c.pathOrOperation === 'GET /orders/{id}'));
    assert.ok(has((c) => c.pathOrOperation === null && c.requestShape === null && c.responseShape === null));
    assert.ok(has((c) => !c.active));

    await assert.rejects(api.call('contracts', { projectId: 'proj-999', global: false }), /Projeto não encontrado/);
  });

  it('creates, updates and deletes contracts and their examples', async () => {
    const project = projects[1].id;
    const created = await api.call('createContract', {
      input: contractInput({ name: 'Consultar saldo', pathOrOperation: 'GET /saldo/{conta}', projectId: project }),
    });
    assert.deepEqual(Object.keys(created), FIELDS.contract);
    assert.equal(created.source, 'MANUAL');
    assert.equal(created.corporationId, api.corporationId);
    assert.equal(created.projectId, project);

    // Moving it to the common scope with null shapes, kind changed, deactivated.
    const updated = await api.call('updateContract', {
      id: created.id,
      input: contractInput({ name: 'Consultar saldo v2', kind: 'GRAPHQL', pathOrOperation: 'saldo', active: false }),
    });
    assert.deepEqual(updated, {
      ...created,
      name: 'Consultar saldo v2',
      kind: 'GRAPHQL',
      pathOrOperation: 'saldo',
      projectId: null,
      active: false,
    });
    const common = await api.call('contracts', { projectId: null, global: true });
    assert.ok(common.some((c) => c.id === created.id));

    const withStatus = await api.call('createContractExample', {
      contractId: created.id,
      input: exampleInput({ name: 'Saldo positivo', requestExample: '{}', responseExample: '{"saldo": 10}', statusCode: 200 }),
    });
    const withoutStatus = await api.call('createContractExample', { contractId: created.id, input: exampleInput() });
    assert.deepEqual(Object.keys(withStatus), FIELDS.example);
    assert.equal(withStatus.contractId, created.id);
    assert.equal(withoutStatus.statusCode, null);

    const changed = await api.call('updateContractExample', {
      contractId: created.id,
      exampleId: withStatus.id,
      input: exampleInput({ name: 'Conta bloqueada', responseExample: '{"erro": "bloqueada"}', statusCode: 423 }),
    });
    assert.deepEqual(changed, {
      id: withStatus.id,
      contractId: created.id,
      name: 'Conta bloqueada',
      requestExample: null,
      responseExample: '{"erro": "bloqueada"}',
      statusCode: 423,
    });

    assert.deepEqual(await api.call('deleteContractExample', { contractId: created.id, exampleId: withoutStatus.id }), {
      success: true,
    });
    assert.deepEqual(await api.call('contractExamples', { contractId: created.id }), [changed]);

    assert.deepEqual(await api.call('deleteContract', { id: created.id }), { success: true });
    const all = await api.call('contracts', { projectId: null, global: false });
    assert.ok(!all.some((c) => c.id === created.id));
    await assert.rejects(api.call('contractExamples', { contractId: created.id }), /Contrato não encontrado/);
  });

  it('refuses ids that do not exist, examples of another contract and blank names', async () => {
    const [a, b] = await api.call('contracts', { projectId: null, global: true });
    const examplesOfA = await api.call('contractExamples', { contractId: a.id });
    const [exampleOfA] = examplesOfA;
    assert.ok(exampleOfA, 'the first common contract has examples');
    const cases = [
      ['updateContract', { id: 'contract-999', input: contractInput() }, /Contrato não encontrado/],
      ['deleteContract', { id: 'contract-999' }, /Contrato não encontrado/],
      ['createContract', { input: contractInput({ projectId: 'proj-999' }) }, /Projeto não encontrado/],
      ['createContract', { input: contractInput({ name: '   ' }) }, /obrigatório/],
      ['createContractExample', { contractId: 'contract-999', input: exampleInput() }, /Contrato não encontrado/],
      ['updateContractExample', { contractId: b.id, exampleId: exampleOfA.id, input: exampleInput() }, /Exemplo não encontrado/],
      ['deleteContractExample', { contractId: a.id, exampleId: 'example-999' }, /Exemplo não encontrado/],
      ['deleteSyncTarget', { id: 'target-999' }, /Alvo de sincronização não encontrado/],
      ['runSync', { syncTargetId: 'target-999' }, /Alvo de sincronização não encontrado/],
      ['syncTargets', { projectId: 'proj-999' }, /Projeto não encontrado/],
      ['createSyncTarget', { input: syncTargetInput({ baseUrl: 'ftp://x' }) }, /URL base inválida/],
      ['createSyncTarget', { input: syncTargetInput({ authHeaderName: 'X-A', authHeaderValue: 'a\r\nX-B: b' }) }, /Valor de cabeçalho inválido/],
    ];
    for (const [op, variables, message] of cases) {
      await assert.rejects(api.call(op, variables), message, `${op} ${JSON.stringify(variables)}`);
    }
    // Nothing of the failed calls stuck.
    assert.deepEqual(await api.call('contractExamples', { contractId: a.id }), examplesOfA);
  });

  it('keeps a sync target\'s auth header to itself', async () => {
    const project = projects[2].id;
    const secret = 'Bearer segredo-que-nao-volta';
    const created = await api.call('createSyncTarget', {
      input: syncTargetInput({ projectId: project, kind: 'REST_OPENAPI', openapiPath: '/openapi.json', graphqlPath: null, authHeaderName: 'Authorization', authHeaderValue: secret }),
    });
    assert.deepEqual(Object.keys(created), FIELDS.target);
    assert.equal(created.kind, 'REST_OPENAPI');
    assert.equal(created.lastSyncStatus, null);

    const res = await backend.post(
      'query($projectId: ID) { syncTargets(projectId: $projectId) { id name } }',
      { projectId: project },
      { token: api.token },
    );
    assert.ok(!res.text.includes('segredo'));
    const listed = await api.call('syncTargets', { projectId: project });
    assert.deepEqual(listed, [created]);

    assert.deepEqual(await api.call('deleteSyncTarget', { id: created.id }), { success: true });
    assert.deepEqual(await api.call('syncTargets', { projectId: project }), []);
  });
});
