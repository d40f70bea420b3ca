#!/usr/bin/env node
'use strict';
// Varnholt dev backend: a local stand-in for varnholt_bff.
//   node tools/dev-backend [--port N] [--key K] [--email E] [--password P] [--data FILE]
//                          [--extra-contracts N] [--empty-project NAME] [--secrets-log FILE]
//                          [--test-reset] [--help]

const { DEFAULTS } = require('./src/defaults');

const USAGE = `Usage: node tools/dev-backend [options]

Local GraphQL backend for Varnholt Vek (POST <base URL>/graphql), listening on 127.0.0.1.

Options:
  --port N              port to listen on (default ${DEFAULTS.port}; 0 picks a free port)
  --key K               the Varnholt key clients must send in X-Varnholt-Key (default ${DEFAULTS.key})
  --email E             e-mail of the demo user (default ${DEFAULTS.email})
  --password P          password of the demo user (default ${DEFAULTS.password})
  --data FILE           load data from FILE and save every change to it (default: memory only)
  --extra-contracts N   add N generated REST contracts to the first project (for big lists)
  --empty-project NAME  add a project of that name with no contracts (a target for imports)
  --secrets-log FILE    append every session token issued and every sync-target header value
                        received to FILE, one per line (for tests that look for them elsewhere)
  --test-reset          accept POST /__reset, which puts the demo data back as at start and ends
                        every session (lets a test run start one backend and reset it per test)
  --help                show this text

The first line printed is "Varnholt dev backend listening on http://127.0.0.1:<port>".
`;

class UsageError extends Error {}

function parseArgs(argv) {
  const opts = {};
  const flags = {
    '--port': ['port', 'count'],
    '--key': ['key', 'text'],
    '--email': ['email', 'text'],
    '--password': ['password', 'text'],
    '--data': ['dataFile', 'text'],
    '--extra-contracts': ['extraContracts', 'count'],
    '--empty-project': ['emptyProject', 'text'],
    '--secrets-log': ['secretsLog', 'text'],
    '--test-reset': ['testReset', 'switch'],
  };
  for (let i = 0; i < argv.length; i++) {
    let arg = argv[i];
    if (arg === '--help' || arg === '-h') return { help: true };
    let value;
    const eq = arg.indexOf('=');
    if (arg.startsWith('--') && eq > 0) {
      value = arg.slice(eq + 1);
      arg = arg.slice(0, eq);
    }
    const flag = flags[arg];
    if (!flag) throw new UsageError(`unknown option: ${arg}`);
    if (flag[1] === 'switch') {
      if (value !== undefined) throw new UsageError(`${arg} takes no value`);
      opts[flag[0]] = true;
      continue;
    }
    if (value === undefined) {
      if (i + 1 >= argv.length) throw new UsageError(`${arg} needs a value`);
      value = argv[++i];
    }
    const [name, type] = flag;
    if (type === 'count') {
      if (!/^\d+$/.test(value)) throw new UsageError(`${arg} needs a whole number, got "${value}"`);
      value = Number(value);
      if (name === 'port' && value > 65535) throw new UsageError(`${arg} must be at most 65535`);
    } else if (value === '') {
      throw new UsageError(`${arg} must not be empty`);
    }
    opts[name] = value;
  }
  return opts;
}

async function main() {
  let opts;
  try {
    opts = parseArgs(process.argv.slice(2));
  } catch (err) {
    if (!(err instanceof UsageError)) throw err;
    process.stderr.write(`error: ${err.message}\n\n${USAGE}`);
    process.exit(2);
  }
  if (opts.help) {
    process.stdout.write(USAGE);
    return;
  }

  let backend;
  let address;
  try {
    // Loaded only now, so that --help and flag errors answer at once.
    const { createBackend } = require('./src/server');
    backend = createBackend(opts);
    address = await backend.listen();
  } catch (err) {
    process.stderr.write(`error: ${err.code === 'EADDRINUSE' ? `port ${opts.port ?? DEFAULTS.port} is in use` : err.message}\n`);
    process.exit(1);
  }
  const { config } = backend;
  // These are demo sign-in values: printing them is the point.
  const lines = [
    `Varnholt dev backend listening on ${address.baseUrl}`,
    `  Base URL:  ${address.baseUrl}   (the app adds /graphql)`,
    `  Key:       ${config.key}`,
    `  E-mail:    ${config.email}`,
    `  Password:  ${config.password}`,
    `  Data:      ${config.dataFile ? config.dataFile : 'in memory (lost on exit)'}`,
  ];
  if (backend.generated) lines.push(`  Generated: ${backend.generated} extra contracts in the first project`);
  process.stdout.write(lines.join('\n') + '\n');

  const stop = () => backend.close().then(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

main();
