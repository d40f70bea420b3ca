#pragma once

#include "backend/records/contract_with_examples.h"

#include <QList>

// Contracts of every kind the demo data, the two kinds of sync and hand editing produce, with the
// edges an OpenAPI document has to carry: shapes in light notation, JSON Schema, sample JSON and
// prose; GraphQL contracts; REST paths that do not read as a method and path; two contracts of one
// method and path; examples with and without status, out-of-range status, bodies that are JSON
// with odd spacing, JSON strings, plain and multi-line text, repeated names. No ids.
QList<vek::ContractWithExamples> openapiFixture();
