#pragma once

#include "backend/records/contract_with_examples.h"
#include "openapi/imported_contract.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What the round trip must keep of a contract and its examples, as one line of JSON: every field
// the ContractInput and ContractExampleInput carry, none of the ids or the project.
QString contentOf(const vek::Contract &contract, const QList<vek::ContractExample> &examples);
// The contents of a list, sorted, so lists in any order compare equal when they hold the same.
QStringList contentsOf(const QList<vek::ContractWithExamples> &contracts);
QStringList contentsOf(const QList<vek::openapi::ImportedContract> &contracts);

// An exported document with the ids and the `info` block blanked out, YAML or JSON.
QByteArray withoutIdsAndInfo(const QByteArray &document);
