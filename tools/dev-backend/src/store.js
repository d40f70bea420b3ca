'use strict';
// In-memory data of the dev backend, optionally mirrored to a JSON file.
// Each save writes a temporary file beside the target and renames it over the target,
// so a crash never leaves a half-written data file behind.

const fs = require('node:fs');
const path = require('node:path');

const FORMAT_VERSION = 1;

class Store {
  constructor(data, file) {
    this.data = data;
    this.file = file || null;
  }

  // Opens the data file when there is one, otherwise starts from `seed()`.
  // A file that exists but cannot be read is an error: it is never overwritten.
  static open({ file, seed }) {
    if (file && fs.existsSync(file)) {
      let data;
      try {
        data = JSON.parse(fs.readFileSync(file, 'utf8'));
      } catch (err) {
        throw new Error(`cannot read data file ${file}: ${err.message}`);
      }
      if (!data || data.version !== FORMAT_VERSION || !data.nextIds || !Array.isArray(data.contracts)) {
        throw new Error(`data file ${file} is not a Varnholt dev backend data file (version ${FORMAT_VERSION})`);
      }
      return new Store(data, file);
    }
    const store = new Store(null, file);
    store.reset(seed);
    return store;
  }

  // Starts over from `seed()`, ids included, as a first start without a data file would.
  reset(seed) {
    this.data = { version: FORMAT_VERSION, nextIds: {}, ...emptyCollections() };
    seed(this);
  }

  // Ids are opaque texts to clients; a counter per kind keeps them short and readable.
  newId(prefix) {
    const next = this.data.nextIds;
    next[prefix] = (next[prefix] || 0) + 1;
    return `${prefix}-${next[prefix]}`;
  }

  // Persists the current data when a data file is configured.
  save() {
    if (!this.file) return;
    const dir = path.dirname(path.resolve(this.file));
    fs.mkdirSync(dir, { recursive: true });
    const tmp = path.join(dir, `.${path.basename(this.file)}.${process.pid}.tmp`);
    // Mode 0600: the file holds the auth header values of sync targets.
    fs.writeFileSync(tmp, JSON.stringify(this.data, null, 2) + '\n', { mode: 0o600 });
    fs.renameSync(tmp, this.file);
  }
}

function emptyCollections() {
  return { corporations: [], users: [], projects: [], contracts: [], examples: [], syncTargets: [] };
}

module.exports = { Store };
