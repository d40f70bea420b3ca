'use strict';
// Reading a sync target's service description: a GraphQL schema by introspection, or an
// OpenAPI document in JSON. Produces the list of operations the target offers; turning them
// into contracts is done by the resolvers. Failures come back as readable Portuguese texts,
// never with the auth header's value in them.

const http = require('node:http');
const https = require('node:https');
const { getIntrospectionQuery, buildClientSchema, astFromValue, print } = require('graphql');

const DEFAULT_TIMEOUT_MS = 15000;
const MAX_RESPONSE_BYTES = 20 * 1024 * 1024;
const HTTP_METHODS = ['get', 'put', 'post', 'delete', 'options', 'head', 'patch', 'trace'];

class SyncFailure extends Error {}

// base "http://h:1/" + path "/graphql" -> "http://h:1/graphql"
function joinUrl(baseUrl, path) {
  const base = String(baseUrl || '').trim();
  let url;
  try {
    url = new URL(path ? base.replace(/\/+$/, '') + '/' + String(path).trim().replace(/^\/+/, '') : base);
  } catch {
    throw new SyncFailure(`URL inválida: ${base}${path || ''}`);
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') {
    throw new SyncFailure(`URL inválida (use http ou https): ${url.href}`);
  }
  return url;
}

function request(url, { method, headers, body, timeoutMs }) {
  return new Promise((resolve, reject) => {
    const lib = url.protocol === 'https:' ? https : http;
    let req;
    try {
      req = lib.request(url, { method, headers });
    } catch (err) {
      // Invalid header names or values are refused before anything is sent.
      reject(new SyncFailure(`Cabeçalho de autenticação inválido (${err.code || 'erro'})`));
      return;
    }
    req.setTimeout(timeoutMs, () => req.destroy(Object.assign(new Error('timeout'), { code: 'ETIMEDOUT' })));
    req.on('error', (err) => {
      const why = err.code === 'ETIMEDOUT' ? `tempo esgotado após ${timeoutMs / 1000} s` : err.code || err.message;
      reject(new SyncFailure(`Não foi possível acessar ${url.href}: ${why}`));
    });
    req.on('response', (res) => {
      const chunks = [];
      let size = 0;
      res.on('data', (c) => {
        size += c.length;
        if (size > MAX_RESPONSE_BYTES) {
          req.destroy(new Error('resposta grande demais'));
          return;
        }
        chunks.push(c);
      });
      res.on('end', () =>
        resolve({ status: res.statusCode, contentType: res.headers['content-type'] || '', text: Buffer.concat(chunks).toString('utf8') }),
      );
      res.on('error', reject);
    });
    req.end(body);
  });
}

function authHeaders(auth) {
  const name = auth && auth.name ? String(auth.name).trim() : '';
  return name ? { [name]: auth.value == null ? '' : String(auth.value) } : {};
}

function snippet(text) {
  const s = String(text).replace(/\s+/g, ' ').trim();
  return s.length > 200 ? s.slice(0, 200) + '…' : s;
}

async function fetchJson(url, options) {
  const res = await request(url, options);
  if (res.status < 200 || res.status > 299) {
    throw new SyncFailure(`${url.href} respondeu HTTP ${res.status}${res.text.trim() ? ': ' + snippet(res.text) : ''}`);
  }
  try {
    return JSON.parse(res.text);
  } catch {
    throw new SyncFailure(`A resposta de ${url.href} não é JSON${res.contentType ? ` (${res.contentType})` : ''}`);
  }
}

function renderArgs(args) {
  if (!args.length) return null;
  const parts = args.map((a) => {
    let text = `${a.name}: ${a.type}`;
    if (a.defaultValue !== undefined) {
      const ast = astFromValue(a.defaultValue, a.type);
      if (ast) text += ` = ${print(ast)}`;
    }
    return text;
  });
  return `(${parts.join(', ')})`;
}

async function readGraphqlOperations(target, auth, timeoutMs) {
  const url = joinUrl(target.baseUrl, target.graphqlPath || '/graphql');
  const json = await fetchJson(url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json', ...authHeaders(auth) },
    body: JSON.stringify({ query: getIntrospectionQuery(), operationName: 'IntrospectionQuery', variables: {} }),
    timeoutMs,
  });
  const schemaJson = json && typeof json === 'object' && json.data && json.data.__schema ? json.data : null;
  if (!schemaJson) {
    const firstError = json && Array.isArray(json.errors) && json.errors[0] && json.errors[0].message;
    throw new SyncFailure(
      firstError
        ? `${url.href} recusou a introspecção: ${snippet(firstError)}`
        : `A resposta de ${url.href} não traz um esquema GraphQL`,
    );
  }
  let schema;
  try {
    schema = buildClientSchema(schemaJson);
  } catch (err) {
    throw new SyncFailure(`Esquema GraphQL inválido em ${url.href}: ${snippet(err.message)}`);
  }
  const ops = [];
  for (const [label, type] of [['Query', schema.getQueryType()], ['Mutation', schema.getMutationType()]]) {
    if (!type) continue;
    for (const field of Object.values(type.getFields())) {
      if (field.name.startsWith('__')) continue;
      ops.push({
        key: `${label}.${field.name}`,
        name: `${label}.${field.name}`,
        kind: 'GRAPHQL',
        source: 'INTROSPECTED',
        pathOrOperation: field.name,
        requestShape: renderArgs(field.args),
        responseShape: String(field.type),
      });
    }
  }
  return ops;
}

function schemaText(schema) {
  if (!schema || typeof schema !== 'object') return 'any';
  if (typeof schema.$ref === 'string') return schema.$ref.split('/').pop();
  if (schema.type === 'array') return `[${schemaText(schema.items)}]`;
  if (typeof schema.type === 'string') return schema.format ? `${schema.type} (${schema.format})` : schema.type;
  return 'object';
}

function firstContent(content) {
  const entries = content && typeof content === 'object' ? Object.entries(content) : [];
  return entries.length ? { type: entries[0][0], schema: entries[0][1] && entries[0][1].schema } : null;
}

function openapiOperation(path, method, op, pathParams) {
  const key = `${method.toUpperCase()} ${path}`;
  const params = [...(pathParams || []), ...(Array.isArray(op.parameters) ? op.parameters : [])].filter(
    (p) => p && typeof p.name === 'string',
  );
  const request = params.map(
    (p) => `${p.name} (${p.in || '?'}${p.required ? ', obrigatório' : ''}): ${schemaText(p.schema || p)}`,
  );
  const body = op.requestBody && firstContent(op.requestBody.content);
  if (body) request.push(`corpo ${body.type}: ${schemaText(body.schema)}`);
  const responses = op.responses && typeof op.responses === 'object' ? Object.entries(op.responses) : [];
  const response = responses.map(([code, r]) => {
    const content = r && (firstContent(r.content) || (r.schema ? { schema: r.schema } : null));
    return `${code}: ${content ? schemaText(content.schema) : (r && r.description) || ''}`.trim();
  });
  return {
    key,
    name: (typeof op.summary === 'string' && op.summary.trim()) || (typeof op.operationId === 'string' && op.operationId) || key,
    kind: 'REST',
    source: 'OPENAPI',
    pathOrOperation: key,
    requestShape: request.length ? request.join('\n') : null,
    responseShape: response.length ? response.join('\n') : null,
  };
}

async function readOpenapiOperations(target, auth, timeoutMs) {
  const url = joinUrl(target.baseUrl, target.openapiPath || '/openapi.json');
  const doc = await fetchJson(url, {
    method: 'GET',
    headers: { Accept: 'application/json', ...authHeaders(auth) },
    timeoutMs,
  });
  if (!doc || typeof doc !== 'object' || (!doc.openapi && !doc.swagger) || !doc.paths || typeof doc.paths !== 'object') {
    throw new SyncFailure(`${url.href} não é um documento OpenAPI em JSON`);
  }
  const ops = [];
  for (const [path, item] of Object.entries(doc.paths)) {
    if (!item || typeof item !== 'object') continue;
    for (const method of HTTP_METHODS) {
      if (item[method] && typeof item[method] === 'object') ops.push(openapiOperation(path, method, item[method], item.parameters));
    }
  }
  return ops;
}

// -> { ok: true, operations } or { ok: false, error }
async function readTargetOperations(target, auth, { timeoutMs = DEFAULT_TIMEOUT_MS } = {}) {
  try {
    const read = target.kind === 'REST_OPENAPI' ? readOpenapiOperations : readGraphqlOperations;
    return { ok: true, operations: await read(target, auth, timeoutMs) };
  } catch (err) {
    if (err instanceof SyncFailure) return { ok: false, error: err.message };
    return { ok: false, error: `Falha inesperada na sincronização: ${err.message}` };
  }
}

module.exports = { readTargetOperations, joinUrl };
