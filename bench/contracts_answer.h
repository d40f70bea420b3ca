#pragma once

#include <QByteArray>

namespace vek::bench {

// A getContracts answer shaped like the backend's: a mix of REST and GraphQL, every source,
// optional members present and null, non-ASCII names. Written one contract at a time, so that
// making it raises the peak memory no higher than the bytes themselves.
QByteArray contractsAnswer(int count);

} // namespace vek::bench
