'use strict';
// Root resolvers. Every resolver but `login` runs with a session (checked by the server before
// execution) and sees only the data of the session's corporation.

const crypto = require('node:crypto');
const fs = require('node:fs');
const { GraphQLError } = require('graphql');
const { readTargetOperations } = require('./sync');

const fail = (message) => {
  throw new GraphQLError(message);
};

// Public view of a sync target: the auth header never leaves the server.
const targetView = ({ authHeaderName, authHeaderValue, usesServerKey, corporationId, ...visible }) => visible;

function requireText(value, what) {
  const text = typeof value === 'string' ? value.trim() : '';
  if (!text) fail(`${what} é obrigatório`);
  return text;
}

function createRoot({ store, config, sessions, syncTimeoutMs }) {
  // With --secrets-log, a test learns the secrets that went through here, to look for them in the
  // app's files and output afterwards.
  const recordSecret = (secret) => {
    if (config.secretsLog) fs.appendFileSync(config.secretsLog, `${secret}\n`, { mode: 0o600 });
  };
  const d = () => store.data;

  const findProject = (session, projectId) => {
    const p = d().projects.find((x) => x.id === projectId && x.corporationId === session.corporationId);
    if (!p) fail(`Projeto não encontrado: ${projectId}`);
    return p;
  };
  const findContract = (session, id) => {
    const c = d().contracts.find((x) => x.id === id && x.corporationId === session.corporationId);
    if (!c) fail(`Contrato não encontrado: ${id}`);
    return c;
  };
  const findExample = (session, contractId, exampleId) => {
    findContract(session, contractId);
    const e = d().examples.find((x) => x.id === exampleId && x.contractId === contractId);
    if (!e) fail(`Exemplo não encontrado: ${exampleId}`);
    return e;
  };
  const findTarget = (session, id) => {
    const t = d().syncTargets.find((x) => x.id === id && x.corporationId === session.corporationId);
    if (!t) fail(`Alvo de sincronização não encontrado: ${id}`);
    return t;
  };

  const contractFields = (session, input) => {
    if (input.projectId != null) findProject(session, input.projectId);
    return {
      name: requireText(input.name, 'O nome do contrato'),
      kind: input.kind,
      pathOrOperation: input.pathOrOperation ?? null,
      requestShape: input.requestShape ?? null,
      responseShape: input.responseShape ?? null,
      projectId: input.projectId ?? null,
      repositoryId: input.repositoryId ?? null,
      active: input.active,
    };
  };
  const exampleFields = (input) => ({
    name: requireText(input.name, 'O nome do exemplo'),
    requestExample: input.requestExample ?? null,
    responseExample: input.responseExample ?? null,
    statusCode: input.statusCode ?? null,
  });

  // Turns what a target offers into contracts of its project: one contract per operation,
  // matched to earlier runs by the operation's key; contracts of operations that are gone
  // are deactivated.
  const applySync = (target, operations) => {
    const counts = { created: 0, updated: 0, deactivated: 0 };
    const mine = new Map();
    for (const c of d().contracts) if (c.syncTargetId === target.id) mine.set(c.syncKey, c);
    const seen = new Set();
    for (const op of operations) {
      if (seen.has(op.key)) continue;
      seen.add(op.key);
      const fields = {
        projectId: target.projectId,
        name: op.name,
        kind: op.kind,
        source: op.source,
        pathOrOperation: op.pathOrOperation,
        requestShape: op.requestShape,
        responseShape: op.responseShape,
        active: true,
      };
      const existing = mine.get(op.key);
      if (existing) {
        Object.assign(existing, fields);
        counts.updated++;
      } else {
        d().contracts.push({
          id: store.newId('contract'),
          corporationId: target.corporationId,
          repositoryId: target.repositoryId ?? null,
          ...fields,
          syncTargetId: target.id,
          syncKey: op.key,
        });
        counts.created++;
      }
    }
    for (const [key, c] of mine) {
      if (!seen.has(key) && c.active) {
        c.active = false;
        counts.deactivated++;
      }
    }
    return counts;
  };

  return {
    login({ email, password }) {
      const user = d().users[0];
      const emailOk = typeof email === 'string' && email.trim().toLowerCase() === config.email.trim().toLowerCase();
      if (!user || !emailOk || password !== config.password) fail('Credenciais inválidas');
      const token = crypto.randomBytes(24).toString('base64url');
      recordSecret(token);
      sessions.set(token, { userId: user.id, corporationId: user.corporationId });
      return {
        id: user.id,
        token,
        email: config.email,
        corporationId: user.corporationId,
        name: user.name,
        avatarUrl: user.avatarUrl,
      };
    },

    projects(_args, { session }) {
      return d().projects.filter((p) => p.corporationId === session.corporationId);
    },

    contracts({ projectId, global }, { session }) {
      const own = d().contracts.filter((c) => c.corporationId === session.corporationId);
      if (global) return own.filter((c) => c.projectId == null);
      if (projectId != null) {
        findProject(session, projectId);
        return own.filter((c) => c.projectId === projectId);
      }
      return own;
    },

    createContract({ input }, { session }) {
      const c = {
        id: store.newId('contract'),
        corporationId: session.corporationId,
        source: 'MANUAL',
        ...contractFields(session, input),
      };
      d().contracts.push(c);
      store.save();
      return c;
    },

    updateContract({ id, input }, { session }) {
      const c = findContract(session, id);
      Object.assign(c, contractFields(session, input));
      store.save();
      return c;
    },

    deleteContract({ id }, { session }) {
      findContract(session, id);
      d().contracts = d().contracts.filter((c) => c.id !== id);
      d().examples = d().examples.filter((e) => e.contractId !== id);
      store.save();
      return { success: true };
    },

    contractExamples({ contractId }, { session }) {
      findContract(session, contractId);
      return d().examples.filter((e) => e.contractId === contractId);
    },

    createContractExample({ contractId, input }, { session }) {
      findContract(session, contractId);
      const e = { id: store.newId('example'), contractId, ...exampleFields(input) };
      d().examples.push(e);
      store.save();
      return e;
    },

    updateContractExample({ contractId, exampleId, input }, { session }) {
      const e = findExample(session, contractId, exampleId);
      Object.assign(e, exampleFields(input));
      store.save();
      return e;
    },

    deleteContractExample({ contractId, exampleId }, { session }) {
      findExample(session, contractId, exampleId);
      d().examples = d().examples.filter((e) => e.id !== exampleId);
      store.save();
      return { success: true };
    },

    syncTargets({ projectId }, { session }) {
      if (projectId != null) findProject(session, projectId);
      return d()
        .syncTargets.filter(
          (t) => t.corporationId === session.corporationId && (projectId == null || t.projectId === projectId),
        )
        .map(targetView);
    },

    createSyncTarget({ input }, { session }) {
      if (input.projectId != null) findProject(session, input.projectId);
      const baseUrl = requireText(input.baseUrl, 'A URL base');
      let url;
      try {
        url = new URL(baseUrl);
      } catch {
        fail(`URL base inválida: ${baseUrl}`);
      }
      if (url.protocol !== 'http:' && url.protocol !== 'https:') fail(`URL base inválida (use http ou https): ${baseUrl}`);
      const headerName = input.authHeaderName == null ? null : input.authHeaderName.trim() || null;
      if (headerName && !/^[!#$%&'*+.^_`|~0-9A-Za-z-]+$/.test(headerName)) {
        fail(`Nome de cabeçalho inválido: ${headerName}`);
      }
      // The value itself is never echoed back.
      if (headerName && /[\r\n\0]/.test(input.authHeaderValue ?? '')) fail('Valor de cabeçalho inválido');
      if (headerName && input.authHeaderValue) recordSecret(input.authHeaderValue);
      const t = {
        id: store.newId('target'),
        corporationId: session.corporationId,
        projectId: input.projectId ?? null,
        repositoryId: input.repositoryId ?? null,
        name: requireText(input.name, 'O nome do alvo'),
        kind: input.kind,
        baseUrl,
        graphqlPath: input.graphqlPath ?? null,
        openapiPath: input.openapiPath ?? null,
        authHeaderName: headerName,
        authHeaderValue: headerName ? input.authHeaderValue ?? '' : null,
        lastSyncedAt: null,
        lastSyncStatus: null,
        lastSyncError: null,
        active: input.active,
      };
      d().syncTargets.push(t);
      store.save();
      return targetView(t);
    },

    deleteSyncTarget({ id }, { session }) {
      findTarget(session, id);
      d().syncTargets = d().syncTargets.filter((t) => t.id !== id);
      // Contracts it created stay, as contracts of the project no target feeds any more.
      for (const c of d().contracts) {
        if (c.syncTargetId === id) {
          delete c.syncTargetId;
          delete c.syncKey;
        }
      }
      store.save();
      return { success: true };
    },

    async runSync({ syncTargetId }, { session }) {
      const target = findTarget(session, syncTargetId);
      const auth = {
        name: target.authHeaderName,
        value: target.usesServerKey ? config.key : target.authHeaderValue,
      };
      const read = await readTargetOperations(target, auth, { timeoutMs: syncTimeoutMs });
      // The target may have been deleted while its service was being read.
      if (!d().syncTargets.includes(target)) fail(`Alvo de sincronização não encontrado: ${syncTargetId}`);
      const result = read.ok
        ? { ...applySync(target, read.operations), status: 'SUCCESS', error: null }
        : { created: 0, updated: 0, deactivated: 0, status: 'FAILED', error: read.error };
      target.lastSyncedAt = new Date().toISOString();
      target.lastSyncStatus = result.status;
      target.lastSyncError = result.error;
      store.save();
      return result;
    },
  };
}

module.exports = { createRoot };
