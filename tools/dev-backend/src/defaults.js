'use strict';
// Settings the backend starts with unless a flag says otherwise.

const DEFAULTS = {
  host: '127.0.0.1',
  port: 4000,
  key: 'vek-dev-key',
  email: 'dev@varnholt.test',
  password: 'vek-dev-password',
  dataFile: null,
  extraContracts: 0,
  emptyProject: null,
  secretsLog: null,
  testReset: false,
  syncTimeoutMs: 15000,
};

module.exports = { DEFAULTS };
