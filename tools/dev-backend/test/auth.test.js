'use strict';
// Key check, sign-in, session check and malformed requests.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startBackend } = require('../test-support/backend');
const { DOCUMENTS, FIELDS } = require('../test-support/app-documents');

const INTROSPECTION = '{ __schema { queryType { name } } __type(name: "Contract") { name } __typename }';

describe('access control', () => {
  let backend;
  before(async () => {
    backend = await startBackend();
  });
  after(() => backend.stop());

  it('answers 401 in plain text to a missing or wrong key, whatever the document', async () => {
    const cases = [
      { key: null, query: DOCUMENTS.login, variables: { email: backend.email, password: backend.password } },
      { key: '', query: DOCUMENTS.login, variables: { email: backend.email, password: backend.password } },
      { key: 'vek-dev-ke', query: INTROSPECTION },
      { key: 'VEK-DEV-KEY', query: DOCUMENTS.projects },
    ];
    for (const c of cases) {
      const res = await backend.post(c.query, c.variables, { key: c.key });
      assert.equal(res.status, 401, `key ${JSON.stringify(c.key)}`);
      assert.match(res.contentType, /^text\/plain/);
      assert.equal(res.text, 'invalid Varnholt key');
    }
  });

  it('signs in with the demo values and issues a new token per sign-in', async () => {
    const a = await backend.login();
    const b = await backend.login();
    assert.deepEqual(Object.keys(a), FIELDS.session);
    assert.equal(a.email, backend.email);
    assert.equal(a.name, 'Ana Demo');
    assert.ok(a.corporationId);
    assert.ok(a.token.length >= 20);
    assert.notEqual(a.token, b.token);
  });

  it('refuses wrong credentials with a GraphQL error in Portuguese', async () => {
    const cases = [
      { email: backend.email, password: 'errada' },
      { email: backend.email, password: ` ${backend.password}` },
      { email: 'outra@varnholt.test', password: backend.password },
      { email: null, password: backend.password },
    ];
    for (const variables of cases) {
      const res = await backend.post(DOCUMENTS.login, variables);
      assert.equal(res.status, 200);
      assert.equal(res.body.data, null);
      assert.equal(res.body.errors[0].message, 'Credenciais inválidas', JSON.stringify(variables));
    }
  });

  it('needs a session it issued for everything but login and introspection', async () => {
    const session = await backend.login();
    for (const token of [undefined, '', 'token-inventado', session.token.slice(1)]) {
      const res = await backend.post(DOCUMENTS.projects, {}, { token });
      assert.equal(res.status, 200);
      assert.equal(res.body.data, null, `token ${JSON.stringify(token)}`);
      assert.match(res.body.errors[0].message, /Sessão inválida/);
    }
    // Introspection alone is open; mixed with a data field it is not.
    const open = await backend.post(INTROSPECTION);
    assert.equal(open.body.data.__schema.queryType.name, 'Query');
    const mixed = await backend.post('{ __typename projects { id } }');
    assert.equal(mixed.body.data, null);

    const ok = await backend.post(DOCUMENTS.projects, {}, { token: session.token });
    assert.equal(ok.body.data.projects.length, 3);
  });

  it('checks X-Corporation-Id against the session when it is sent', async () => {
    const s = await backend.login();
    const wrong = await backend.post(DOCUMENTS.projects, {}, { token: s.token, corporationId: 'corp-outra' });
    assert.equal(wrong.body.data, null);
    assert.match(wrong.body.errors[0].message, /X-Corporation-Id/);
    const right = await backend.post(DOCUMENTS.projects, {}, { token: s.token, corporationId: s.corporationId });
    assert.equal(right.body.errors, undefined);
  });

  it('answers documents that do not fit the schema with the standard errors and status 200', async () => {
    const { token } = await backend.login();
    const cases = [
      ['syntax error', '{ projects { id ', /Syntax Error/],
      ['unknown field', '{ projects { id nome } }', /Cannot query field "nome" on type "Project"/],
      ['wrong variable type', 'query($p: String) { contracts(projectId: $p) { id } }', /Variable "\$p" of type "String" used in position expecting type "ID"/],
      ['unknown enum value', 'mutation { createContract(input: {name: "x", kind: SOAP, active: true}) { id } }', /SOAP/],
      ['missing required input field', 'mutation { createContract(input: {name: "x", active: true}) { id } }', /kind/],
    ];
    for (const [what, query, message] of cases) {
      const res = await backend.post(query, {}, { token });
      assert.equal(res.status, 200, what);
      assert.equal(res.body.data, undefined, what);
      assert.match(res.body.errors[0].message, message, what);
    }
    // Variables are checked too: a required one sent as null.
    const res = await backend.post(DOCUMENTS.deleteContract, { id: null }, { token });
    assert.match(res.body.errors[0].message, /Variable "\$id" of non-null type "ID!" must not be null/);
  });

  it('answers 400 in plain text to a body that is not a GraphQL request', async () => {
    for (const body of ['não é json', '[]', '{"variables": {}}', '{"query": "{ __typename }", "variables": [1]}']) {
      const res = await fetch(backend.url, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Varnholt-Key': backend.key },
        body,
      });
      assert.equal(res.status, 400, body);
      assert.match(res.headers.get('content-type'), /^text\/plain/);
    }
  });
});
