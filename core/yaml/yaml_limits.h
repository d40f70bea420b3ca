#pragma once

#include <QtGlobal>

namespace vek {

// What reading one YAML document may cost, counted as a walk of the document with every alias
// followed where it stands would count it: a small text whose aliases expand to gigabytes (an
// "alias bomb") or nest without end is refused after a bounded amount of work.
struct YamlLimits
{
    qint64 nodes = 20'000'000; // scalars, sequences, mappings and keys visited
    qint64 textBytes = 0;      // bytes of scalar text visited; 0: four times the input's size and 1 KiB
    int depth = 200;           // levels below the root
};

} // namespace vek
