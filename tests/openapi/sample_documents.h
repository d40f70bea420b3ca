#pragma once

#include <QByteArray>

// Documents of other tools for the reading tests, kept out of files moc reads: its tokenizer
// takes the '#' of a "$ref" inside a raw string for a directive.

// A schema whose member refers to the schema itself, used by a request and a response.
QByteArray recursiveDocument();
// Request examples and per-status response examples to pair by name, one through a $ref, and a
// lone `example`.
QByteArray paymentsDocument();

// A document with one part of every kind the reader leaves out (references external, dangling or
// in a path item, body, response, schema and example; paths and operations that are not objects;
// invalid paths; names too long; x-vek-contracts entries without a name), for the exact lines.
QByteArray everyLeftOutPartDocument();
// `length` schemas, each only a `$ref` to the next; the last one an object, or with `closed` a
// `$ref` back to the first. An operation's request and response use the first.
QByteArray referenceChainDocument(int length, bool closed);
// One operation with `count` request examples, each a `$ref` to its own entry under
// components/examples, as many response examples of the same keys, and an `x-vek-examples`
// order naming them last to first. JSON.
QByteArray manyExamplesDocument(int count);
