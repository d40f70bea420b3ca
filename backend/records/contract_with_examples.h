#pragma once

#include "backend/records/contract.h"
#include "backend/records/contract_example.h"

#include <QList>

namespace vek {

// A contract with its examples, in the backend's order: how a scope travels from the backend to
// an export, an import's comparison and the mock server.
struct ContractWithExamples
{
    Contract contract;
    QList<ContractExample> examples;

    bool operator==(const ContractWithExamples &) const = default;
};

} // namespace vek
