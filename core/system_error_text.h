#pragma once

#include <QString>

namespace vek {

// What a failed system call's errno means, in Portuguese and in lower case, to follow a colon in
// a message ("Não foi possível gravar /x.yaml: o disco está cheio."). The system's own words
// (strerror) are English whatever the user reads.
QString systemErrorText(int errorNumber);

} // namespace vek
