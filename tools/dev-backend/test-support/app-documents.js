'use strict';
// The GraphQL documents Varnholt Vek sends, character for character as the app writes them
// (white space collapsed). The tests run each of them against the server.

const CONTRACT_FIELDS = 'id corporationId projectId repositoryId name kind source pathOrOperation requestShape responseShape active';
const EXAMPLE_FIELDS = 'id contractId name requestExample responseExample statusCode';
const TARGET_FIELDS =
  'id projectId repositoryId name kind baseUrl graphqlPath openapiPath lastSyncedAt lastSyncStatus lastSyncError active';

const DOCUMENTS = {
  login:
    'mutation Login($email: String, $password: String!) { login(email: $email, password: $password) { id token email corporationId name avatarUrl } }',
  projects: 'query { projects { id name } }',
  contracts: `query($projectId: ID, $global: Boolean) { contracts(projectId: $projectId, global: $global) { ${CONTRACT_FIELDS} } }`,
  createContract: `mutation CreateContract($input: ContractInput!) { createContract(input: $input) { ${CONTRACT_FIELDS} } }`,
  updateContract: `mutation UpdateContract($id: ID!, $input: ContractInput!) { updateContract(id: $id, input: $input) { ${CONTRACT_FIELDS} } }`,
  deleteContract: 'mutation DeleteContract($id: ID!) { deleteContract(id: $id) { success } }',
  contractExamples: `query ContractExamples($contractId: ID!) { contractExamples(contractId: $contractId) { ${EXAMPLE_FIELDS} } }`,
  createContractExample: `mutation CreateContractExample($contractId: ID!, $input: ContractExampleInput!) { createContractExample(contractId: $contractId, input: $input) { ${EXAMPLE_FIELDS} } }`,
  updateContractExample: `mutation UpdateContractExample($contractId: ID!, $exampleId: ID!, $input: ContractExampleInput!) { updateContractExample(contractId: $contractId, exampleId: $exampleId, input: $input) { ${EXAMPLE_FIELDS} } }`,
  deleteContractExample:
    'mutation DeleteContractExample($contractId: ID!, $exampleId: ID!) { deleteContractExample(contractId: $contractId, exampleId: $exampleId) { success } }',
  syncTargets: `query($projectId: ID) { syncTargets(projectId: $projectId) { ${TARGET_FIELDS} } }`,
  createSyncTarget: `mutation CreateSyncTarget($input: SyncTargetInput!) { createSyncTarget(input: $input) { ${TARGET_FIELDS} } }`,
  deleteSyncTarget: 'mutation DeleteSyncTarget($id: ID!) { deleteSyncTarget(id: $id) { success } }',
  runSync:
    'mutation RunSync($syncTargetId: ID!) { runSync(syncTargetId: $syncTargetId) { created updated deactivated status error } }',
};

const FIELDS = {
  contract: CONTRACT_FIELDS.split(' '),
  example: EXAMPLE_FIELDS.split(' '),
  target: TARGET_FIELDS.split(' '),
  session: ['id', 'token', 'email', 'corporationId', 'name', 'avatarUrl'],
  syncResult: ['created', 'updated', 'deactivated', 'status', 'error'],
};

// Inputs in the member order the app sends them, every member present.
const contractInput = (overrides = {}) => ({
  name: 'Contrato de teste',
  kind: 'REST',
  pathOrOperation: null,
  requestShape: null,
  responseShape: null,
  projectId: null,
  repositoryId: null,
  active: true,
  ...overrides,
});
const exampleInput = (overrides = {}) => ({
  name: 'Exemplo de teste',
  requestExample: null,
  responseExample: null,
  statusCode: null,
  ...overrides,
});
const syncTargetInput = (overrides = {}) => ({
  projectId: null,
  repositoryId: null,
  name: 'Alvo de teste',
  kind: 'GRAPHQL',
  baseUrl: 'http://127.0.0.1:9',
  graphqlPath: '/graphql',
  openapiPath: null,
  authHeaderName: null,
  authHeaderValue: null,
  active: true,
  ...overrides,
});

module.exports = { DOCUMENTS, FIELDS, contractInput, exampleInput, syncTargetInput };
