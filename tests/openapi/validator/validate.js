'use strict';
// node validate.js FILE...: validates each OpenAPI document with @apidevtools/swagger-parser
// (schema of the OpenAPI version, then its own checks: path parameters declared, no duplicate
// parameters or operation ids). Prints "ok FILE" or "invalid FILE: reason" per file; the exit
// status is the number of invalid files.
const SwaggerParser = require('@apidevtools/swagger-parser');

async function main() {
  let invalid = 0;
  for (const file of process.argv.slice(2)) {
    try {
      await SwaggerParser.validate(file);
      console.log(`ok ${file}`);
    } catch (err) {
      invalid++;
      console.log(`invalid ${file}: ${err.message}`);
    }
  }
  process.exitCode = Math.min(invalid, 100);
}

main();
