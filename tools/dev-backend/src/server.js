'use strict';
// HTTP front of the dev backend: POST /graphql with {"query", "variables", "operationName"}.
//
//   wrong or missing X-Varnholt-Key      -> HTTP 401, plain text
//   body that is not a JSON request      -> HTTP 400, plain text
//   syntax or validation errors          -> HTTP 200, {"errors": [...]}
//   no valid session (X-Auth-Token)      -> HTTP 200, {"errors": [...], "data": null}
//   everything else                      -> HTTP 200, the execution result
//
// `login` and pure introspection documents need no session. GET /openapi.json serves a small
// OpenAPI document so that REST_OPENAPI targets can be tried against this server too. With
// --test-reset, POST /__reset puts the data back as at start and ends every session, so that a
// test run can share one server between its tests without one seeing another's changes.

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const crypto = require('node:crypto');
const { buildSchema, parse, validate, execute, getOperationAST, Kind, GraphQLError } = require('graphql');
const { Store } = require('./store');
const { seedDemoData, updateSelfTargets, ensureGeneratedContracts, ensureEmptyProject } = require('./demo-data');
const { createRoot } = require('./resolvers');
const openapiDocument = require('./openapi-demo.json');
const { DEFAULTS } = require('./defaults');

const SCHEMA_FILE = path.join(__dirname, '..', 'schema.graphql');
const MAX_BODY_BYTES = 10 * 1024 * 1024;
const INTROSPECTION_FIELDS = new Set(['__schema', '__type', '__typename']);


function loadSchema() {
  return buildSchema(fs.readFileSync(SCHEMA_FILE, 'utf8'));
}

// Names of the top-level fields of an operation, looking through fragments.
function rootFieldNames(selectionSet, fragments, names = new Set()) {
  for (const sel of selectionSet.selections) {
    if (sel.kind === Kind.FIELD) names.add(sel.name.value);
    else if (sel.kind === Kind.INLINE_FRAGMENT) rootFieldNames(sel.selectionSet, fragments, names);
    else if (sel.kind === Kind.FRAGMENT_SPREAD && fragments[sel.name.value]) {
      rootFieldNames(fragments[sel.name.value].selectionSet, fragments, names);
    }
  }
  return names;
}

function needsSession(document, operation) {
  const fragments = {};
  for (const def of document.definitions) if (def.kind === Kind.FRAGMENT_DEFINITION) fragments[def.name.value] = def;
  const names = [...rootFieldNames(operation.selectionSet, fragments)];
  if (names.every((n) => INTROSPECTION_FIELDS.has(n))) return false;
  if (operation.operation === 'mutation' && names.every((n) => n === 'login' || n === '__typename')) return false;
  return true;
}

// Constant-time comparison of two texts.
function sameText(a, b) {
  const ha = crypto.createHash('sha256').update(String(a)).digest();
  const hb = crypto.createHash('sha256').update(String(b)).digest();
  return crypto.timingSafeEqual(ha, hb);
}

function sendText(res, status, text, headers = {}) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...headers });
  res.end(text);
}

function sendJson(res, status, value) {
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8' });
  res.end(JSON.stringify(value));
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size > MAX_BODY_BYTES) {
        reject(Object.assign(new Error('request body too large'), { status: 413 }));
        req.destroy();
        return;
      }
      chunks.push(c);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

// Builds a backend; `listen()` starts it and resolves with its base URL.
function createBackend(options = {}) {
  const config = { ...DEFAULTS, ...options };
  const schema = loadSchema();
  const store = Store.open({ file: config.dataFile, seed: seedDemoData });
  const generated = ensureGeneratedContracts(store, config.extraContracts);
  ensureEmptyProject(store, config.emptyProject);
  const sessions = new Map();
  const rootValue = createRoot({ store, config, sessions, syncTimeoutMs: config.syncTimeoutMs });
  let baseUrl = null; // known once listening

  // The data as a start over no data file leaves it (the data file, if any, is rewritten).
  function resetToStart() {
    store.reset(seedDemoData);
    ensureGeneratedContracts(store, config.extraContracts);
    ensureEmptyProject(store, config.emptyProject);
    updateSelfTargets(store, baseUrl);
    sessions.clear();
    store.save();
  }

  async function handleGraphql(req, res) {
    if (!sameText(req.headers['x-varnholt-key'] ?? '', config.key)) {
      sendText(res, 401, 'invalid Varnholt key');
      return;
    }
    let body;
    try {
      body = JSON.parse(await readBody(req));
    } catch (err) {
      if (err.status) sendText(res, err.status, err.message);
      else sendText(res, 400, 'request body is not valid JSON');
      return;
    }
    const { query, variables, operationName } = body && typeof body === 'object' ? body : {};
    if (typeof query !== 'string') {
      sendText(res, 400, 'request body must be a JSON object with a "query" string');
      return;
    }
    if (variables != null && (typeof variables !== 'object' || Array.isArray(variables))) {
      sendText(res, 400, '"variables" must be a JSON object');
      return;
    }
    if (operationName != null && typeof operationName !== 'string') {
      sendText(res, 400, '"operationName" must be a string');
      return;
    }

    let document;
    try {
      document = parse(query);
    } catch (err) {
      if (!(err instanceof GraphQLError)) throw err;
      sendJson(res, 200, { errors: [err] });
      return;
    }
    const validationErrors = validate(schema, document);
    if (validationErrors.length) {
      sendJson(res, 200, { errors: validationErrors });
      return;
    }

    let session = null;
    const operation = getOperationAST(document, operationName);
    if (operation && needsSession(document, operation)) {
      session = sessions.get(req.headers['x-auth-token'] ?? '') || null;
      if (!session) {
        sendJson(res, 200, { errors: [{ message: 'Sessão inválida ou expirada: faça login novamente' }], data: null });
        return;
      }
      const corporationId = req.headers['x-corporation-id'];
      if (corporationId !== undefined && corporationId !== session.corporationId) {
        sendJson(res, 200, { errors: [{ message: 'X-Corporation-Id não corresponde à sessão' }], data: null });
        return;
      }
    }

    const result = await execute({
      schema,
      document,
      rootValue,
      contextValue: { session },
      variableValues: variables || {},
      operationName: operationName || undefined,
    });
    sendJson(res, 200, result);
  }

  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    let handled;
    if (url.pathname === '/graphql') {
      if (req.method !== 'POST') {
        sendText(res, 405, 'use POST /graphql', { Allow: 'POST' });
        return;
      }
      handled = handleGraphql(req, res);
    } else if (url.pathname === '/openapi.json' && (req.method === 'GET' || req.method === 'HEAD')) {
      sendJson(res, 200, openapiDocument);
      return;
    } else if (url.pathname === '/__reset' && config.testReset) {
      if (req.method !== 'POST') {
        sendText(res, 405, 'use POST /__reset', { Allow: 'POST' });
        return;
      }
      resetToStart();
      res.writeHead(204);
      res.end();
      return;
    } else {
      sendText(res, 404, 'not found: the GraphQL endpoint is POST /graphql');
      return;
    }
    handled.catch((err) => {
      if (!res.headersSent) sendText(res, 500, `internal error: ${err.message}`);
      else res.destroy();
    });
  });

  return {
    config,
    store,
    generated,
    listen() {
      return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(config.port, config.host, () => {
          server.off('error', reject);
          const { port } = server.address();
          baseUrl = `http://${config.host}:${port}`;
          updateSelfTargets(store, baseUrl);
          store.save();
          resolve({ port, baseUrl });
        });
      });
    },
    close() {
      return new Promise((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections?.();
      });
    },
  };
}

module.exports = { createBackend };
