'use strict';
// Start-up output, flags, and the data file across restarts.

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startBackend, FIRST_LINE } = require('../test-support/backend');
const { contractInput, syncTargetInput } = require('../test-support/app-documents');

const ENTRY = path.join(__dirname, '..');
const tempDir = () => fs.mkdtempSync(path.join(os.tmpdir(), 'vek-dev-backend-'));

describe('command line', () => {
  it('prints the address first, then the sign-in values, and honours them', async () => {
    const args = ['--key', 'chave-x', '--email', 'qa@varnholt.test', '--password', 'senha y'];
    const backend = await startBackend(args);
    try {
      const lines = backend.output().trimEnd().split('\n');
      assert.match(lines[0], FIRST_LINE);
      const rest = lines.slice(1).join('\n');
      for (const value of [backend.baseUrl, 'chave-x', 'qa@varnholt.test', 'senha y']) assert.ok(rest.includes(value), value);

      const session = await backend.login();
      assert.equal(session.email, 'qa@varnholt.test');
      assert.equal((await backend.post('{ __typename }', {}, { key: 'vek-dev-key' })).status, 401);
    } finally {
      await backend.stop();
    }
    assert.equal(backend.output().trimEnd().split('\n').length, 6, 'nothing is printed per request');
  });

  it('shows the usage with --help and refuses unknown or malformed flags', () => {
    const help = spawnSync(process.execPath, [ENTRY, '--help'], { encoding: 'utf8' });
    assert.equal(help.status, 0);
    assert.match(help.stdout, /--extra-contracts N/);
    for (const args of [['--verbose'], ['--port', 'abc'], ['--port', '70000'], ['--key', ''], ['--data'], ['--test-reset=yes']]) {
      const run = spawnSync(process.execPath, [ENTRY, ...args], { encoding: 'utf8' });
      assert.equal(run.status, 2, args.join(' '));
      assert.match(run.stderr, /^error: /, args.join(' '));
    }
  });

  it('keeps changes in the data file across a restart on another port and key', async () => {
    const dir = tempDir();
    const file = path.join(dir, 'dados', 'backend.json');
    let backend = await startBackend(['--data', file]);
    let created;
    try {
      const api = await backend.session();
      const [project] = await api.call('projects');
      created = await api.call('createContract', { input: contractInput({ name: 'Persistente', projectId: project.id }) });
      await api.call('createSyncTarget', {
        input: syncTargetInput({ projectId: project.id, authHeaderName: 'Authorization', authHeaderValue: 'Bearer guardado' }),
      });
    } finally {
      await backend.stop();
    }
    assert.deepEqual(fs.readdirSync(path.dirname(file)), ['backend.json'], 'no temporary file left behind');
    assert.equal(fs.statSync(file).mode & 0o077, 0, 'the file is readable by its owner only');

    backend = await startBackend(['--data', file, '--key', 'outra-chave']);
    try {
      const api = await backend.session();
      const all = await api.call('contracts', { projectId: null, global: false });
      assert.deepEqual(all.find((c) => c.id === created.id), created);
      // New ids do not collide with stored ones.
      const next = await api.call('createContract', { input: contractInput() });
      assert.ok(!all.some((c) => c.id === next.id));

      // The self target follows the new address and key.
      const [project] = await api.call('projects');
      const [self] = await api.call('syncTargets', { projectId: project.id });
      assert.equal(self.baseUrl, backend.baseUrl);
      assert.equal((await api.call('runSync', { syncTargetId: self.id })).status, 'SUCCESS');
    } finally {
      await backend.stop();
    }
    fs.rmSync(dir, { recursive: true, force: true });
  });

  it('refuses a data file it cannot read and leaves it as it is', () => {
    const dir = tempDir();
    const file = path.join(dir, 'estragado.json');
    fs.writeFileSync(file, '{"version": 1, "contr');
    const run = spawnSync(process.execPath, [ENTRY, '--port', '0', '--data', file], { encoding: 'utf8', timeout: 10000 });
    assert.equal(run.status, 1);
    assert.match(run.stderr, /cannot read data file/);
    assert.equal(fs.readFileSync(file, 'utf8'), '{"version": 1, "contr');
    fs.rmSync(dir, { recursive: true, force: true });
  });

  it('adds generated contracts to the first project once, even over a data file', async () => {
    const dir = tempDir();
    const file = path.join(dir, 'grande.json');
    const countFirstProject = async (args) => {
      const backend = await startBackend(args);
      try {
        const api = await backend.session();
        const [project] = await api.call('projects');
        return (await api.call('contracts', { projectId: project.id, global: false })).length;
      } finally {
        await backend.stop();
      }
    };
    const plain = await countFirstProject([]);
    assert.equal(await countFirstProject(['--extra-contracts', '2000']), plain + 2000);
    assert.equal(await countFirstProject(['--data', file, '--extra-contracts', '300']), plain + 300);
    assert.equal(await countFirstProject(['--data', file, '--extra-contracts', '300']), plain + 300);
    fs.rmSync(dir, { recursive: true, force: true });
  });

  it('records issued tokens and received header values with --secrets-log, and nothing else', async () => {
    const dir = tempDir();
    const file = path.join(dir, 'secrets');
    const backend = await startBackend(['--secrets-log', file]);
    try {
      const first = await backend.login();
      const api = await backend.session();
      await api.call('createSyncTarget', {
        input: syncTargetInput({ authHeaderName: 'X-Api-Key', authHeaderValue: 'valor-secreto-1' }),
      });
      await api.call('createSyncTarget', { input: syncTargetInput() });
      const lines = fs.readFileSync(file, 'utf8').trimEnd().split('\n');
      assert.equal(lines.length, 3);
      assert.equal(lines[0], first.token);
      assert.equal(lines[2], 'valor-secreto-1');
      assert.equal(fs.statSync(file).mode & 0o777, 0o600);
    } finally {
      await backend.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
