'use strict';
// Starts the dev backend as a child process on a free port and talks GraphQL to it the way
// the app does.

const { spawn } = require('node:child_process');
const net = require('node:net');
const path = require('node:path');
const { DOCUMENTS } = require('./app-documents');

const ENTRY = path.join(__dirname, '..');
const FIRST_LINE = /^Varnholt dev backend listening on (http:\/\/127\.0\.0\.1:(\d+))$/;
const DEMO = { key: 'vek-dev-key', email: 'dev@varnholt.test', password: 'vek-dev-password' };

function flagValue(args, flag, fallback) {
  const i = args.indexOf(flag);
  return i >= 0 ? args[i + 1] : fallback;
}

// Resolves once the first stdout line names the port; rejects if the process ends first.
function startBackend(args = []) {
  const child = spawn(process.execPath, [ENTRY, '--port', '0', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error(`dev backend did not start in time\n${stdout}${stderr}`));
    }, 15000);
    child.stderr.on('data', (c) => (stderr += c));
    child.stdout.on('data', (c) => {
      const before = stdout;
      stdout += c;
      if (!before.includes('\n') && stdout.includes('\n')) {
        clearTimeout(timer);
        const first = stdout.slice(0, stdout.indexOf('\n'));
        const m = FIRST_LINE.exec(first);
        if (!m) {
          child.kill();
          reject(new Error(`unexpected first line: ${JSON.stringify(first)}`));
          return;
        }
        const key = flagValue(args, '--key', DEMO.key);
        resolve(
          new Backend({
            child,
            exited,
            baseUrl: m[1],
            port: Number(m[2]),
            key,
            email: flagValue(args, '--email', DEMO.email),
            password: flagValue(args, '--password', DEMO.password),
            output: () => stdout,
          }),
        );
      }
    });
    exited.then(({ code }) => {
      clearTimeout(timer);
      reject(new Error(`dev backend exited with ${code} before listening\n${stderr}`));
    });
  });
}

class Backend {
  constructor(fields) {
    Object.assign(this, fields);
    this.url = `${this.baseUrl}/graphql`;
  }

  // One POST as the app sends it; answers {status, contentType, text, body (parsed JSON or null)}.
  async post(query, variables = {}, { key = this.key, token, corporationId } = {}) {
    const headers = { 'Content-Type': 'application/json', 'X-Varnholt-Key': key };
    if (corporationId !== undefined) headers['X-Corporation-Id'] = corporationId;
    if (token !== undefined) headers['X-Auth-Token'] = token;
    if (key === null) delete headers['X-Varnholt-Key'];
    const res = await fetch(this.url, { method: 'POST', headers, body: JSON.stringify({ query, variables }) });
    const text = await res.text();
    let body = null;
    try {
      body = JSON.parse(text);
    } catch {}
    return { status: res.status, contentType: res.headers.get('content-type'), text, body };
  }

  async login() {
    const res = await this.post(DOCUMENTS.login, { email: this.email, password: this.password });
    if (!res.body || !res.body.data) throw new Error(`login failed: ${res.text}`);
    return res.body.data.login;
  }

  // A client bound to a fresh session: call(name, variables) runs one app document and
  // returns the member of `data`, or throws with the first GraphQL error's message.
  async session() {
    const s = await this.login();
    const call = async (name, variables = {}) => {
      const res = await this.post(DOCUMENTS[name], variables, { token: s.token, corporationId: s.corporationId });
      if (res.status !== 200) throw new Error(`HTTP ${res.status}: ${res.text}`);
      if (res.body.errors) throw new Error(res.body.errors[0].message);
      return res.body.data[name];
    };
    return { ...s, call };
  }

  async stop() {
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill('SIGTERM');
    return this.exited;
  }
}

// A port that nothing listens on (taken from the OS, then released).
function closedPort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.once('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

module.exports = { startBackend, closedPort, DEMO, FIRST_LINE };
