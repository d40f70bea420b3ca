'use strict';
// node validate.js FILE...: validates each OpenAPI document with two standard tools: the schema
// of its OpenAPI version through @apidevtools/swagger-parser, then `redocly lint` with
// redocly.yaml beside this file (the path parameter rules swagger-parser leaves out for
// OpenAPI 3). Prints "ok FILE" or "invalid FILE: reason" per file; the exit status is the number
// of invalid files.
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const SwaggerParser = require('@apidevtools/swagger-parser');

const redocly = path.join(__dirname, 'node_modules', '.bin', 'redocly');
const config = path.join(__dirname, 'redocly.yaml');

async function main() {
  let invalid = 0;
  for (const file of process.argv.slice(2)) {
    try {
      await SwaggerParser.validate(file);
    } catch (err) {
      invalid++;
      console.log(`invalid ${file}: ${err.message}`);
      continue;
    }
    const lint = spawnSync(redocly, ['lint', '--config', config, '--format', 'stylish', file], {
      encoding: 'utf8',
      env: { ...process.env, REDOCLY_TELEMETRY: 'off', REDOCLY_SUPPRESS_UPDATE_NOTICE: 'true' },
    });
    if (lint.status !== 0) {
      invalid++;
      console.log(`invalid ${file}: redocly lint:\n${lint.stdout}${lint.stderr}`);
      continue;
    }
    console.log(`ok ${file}`);
  }
  process.exitCode = Math.min(invalid, 100);
}

main();
