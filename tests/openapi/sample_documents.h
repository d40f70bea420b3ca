#pragma once

#include <QByteArray>

// Documents of other tools for the reading tests, kept out of files moc reads: its tokenizer
// takes the '#' of a "$ref" inside a raw string for a directive.

// A schema whose member refers to the schema itself, used by a request and a response.
QByteArray recursiveDocument();
// Request examples and per-status response examples to pair by name, one through a $ref, and a
// lone `example`.
QByteArray paymentsDocument();
