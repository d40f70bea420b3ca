#pragma once

#include <QByteArray>

namespace vek::bench {

// A getContracts answer shaped like the backend's: a mix of REST and GraphQL, every source,
// optional members present and null, non-ASCII names. Written one contract at a time, so that
// making it raises the peak memory no higher than the bytes themselves. The request and response
// shapes repeat from contract to contract, as they do where many operations share their types;
// with distinctShapes every contract has shapes of its own (the same lengths, give or take a digit).
QByteArray contractsAnswer(int count, bool distinctShapes = false);

} // namespace vek::bench
