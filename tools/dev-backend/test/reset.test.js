'use strict';
// POST /__reset, which lets a test run share one server: only with --test-reset, and afterwards
// nothing of what came before is visible.

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { startBackend } = require('../test-support/backend');
const { DOCUMENTS, contractInput, exampleInput, syncTargetInput } = require('../test-support/app-documents');

const reset = (backend, method = 'POST') => fetch(`${backend.baseUrl}/__reset`, { method });

// Everything a session of the demo user can read.
async function everything(api) {
  const projects = await api.call('projects');
  const contracts = await api.call('contracts', { projectId: null, global: false });
  const examples = {};
  for (const c of contracts) examples[c.id] = await api.call('contractExamples', { contractId: c.id });
  const targets = {};
  for (const p of projects) targets[p.id] = await api.call('syncTargets', { projectId: p.id });
  return { projects, contracts, examples, targets };
}

describe('reset between tests', () => {
  it('is not there without --test-reset', async () => {
    const backend = await startBackend();
    try {
      const api = await backend.session();
      const before = await everything(api);
      await api.call('createContract', { input: contractInput({ name: 'Fica' }) });
      assert.equal((await reset(backend)).status, 404);
      const after = await everything(api);
      assert.equal(after.contracts.length, before.contracts.length + 1, 'the data stays');
    } finally {
      await backend.stop();
    }
  });

  it('puts back the data of the start, ids included, and ends every session', async () => {
    const backend = await startBackend(['--test-reset', '--extra-contracts', '3']);
    try {
      let api = await backend.session();
      const atStart = await everything(api);
      const [project] = atStart.projects;

      // Changes of every kind: new, changed and deleted records, a run of the self target.
      const created = await api.call('createContract', { input: contractInput({ name: 'Nova', projectId: project.id }) });
      await api.call('createContractExample', { contractId: created.id, input: exampleInput() });
      const first = atStart.contracts[0];
      await api.call('updateContract', { id: first.id, input: contractInput({ name: 'Mudado', projectId: first.projectId }) });
      await api.call('deleteContract', { id: atStart.contracts[1].id });
      await api.call('createSyncTarget', { input: syncTargetInput({ projectId: project.id, authHeaderValue: 'x' }) });
      const [self] = atStart.targets[project.id];
      assert.equal((await api.call('runSync', { syncTargetId: self.id })).status, 'SUCCESS');
      assert.notDeepEqual(await everything(api), atStart);

      assert.equal((await reset(backend, 'GET')).status, 405);
      const answer = await reset(backend);
      assert.equal(answer.status, 204);

      // The old session is gone; a new one sees the start again, and new ids start over too.
      const stale = await backend.post(DOCUMENTS.projects, {}, { token: api.token, corporationId: api.corporationId });
      assert.equal(stale.body.data, null);
      assert.match(stale.body.errors[0].message, /Sessão inválida/);
      api = await backend.session();
      assert.deepEqual(await everything(api), atStart);
      const again = await api.call('createContract', { input: contractInput({ name: 'Nova', projectId: project.id }) });
      assert.equal(again.id, created.id);
    } finally {
      await backend.stop();
    }
  });

  it('keeps an empty project asked for with --empty-project empty after a reset', async () => {
    const backend = await startBackend(['--test-reset', '--empty-project', 'Importação']);
    try {
      let api = await backend.session();
      const projects = await api.call('projects');
      assert.deepEqual(projects.map((p) => p.name), ['Loja Online', 'Pagamentos', 'Logística', 'Importação']);
      const empty = projects[3];
      assert.deepEqual(await api.call('contracts', { projectId: empty.id, global: false }), []);
      await api.call('createContract', { input: contractInput({ name: 'Importado', projectId: empty.id }) });
      assert.equal((await reset(backend)).status, 204);
      api = await backend.session();
      assert.deepEqual(await api.call('projects'), projects);
      assert.deepEqual(await api.call('contracts', { projectId: empty.id, global: false }), []);
    } finally {
      await backend.stop();
    }
  });
});
