#pragma once

// What the differential fuzzers share: the outcome of one reading (a value, or the failure it
// ended with, by kind and text), and the check that the product's reading and nlohmann's reference
// reading of the same bytes came out the same.

#include "core/failure.h"
#include "fuzz_support.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <typeinfo>

namespace vekfuzz {

template <typename T> struct Outcome
{
    std::optional<T> value;
    QString failure; // kind and text; empty when there is a value

    bool operator==(const Outcome &) const = default;
};

// Runs read(); a vek::Failure becomes the outcome, any other exception goes on to libFuzzer.
template <typename Read> auto outcomeOf(Read read) -> Outcome<decltype(read())>
{
    try {
        return {read(), {}};
    } catch (const vek::Failure &failure) {
        VEK_FUZZ_CHECK(!failure.text().isEmpty());
        return {std::nullopt,
                QString::fromLatin1(typeid(failure).name()) + QStringLiteral(": ") + failure.text()};
    }
}

template <typename T> QByteArray describe(const Outcome<T> &outcome)
{
    return outcome.value ? QByteArrayLiteral("a value") : outcome.failure.toUtf8();
}

// Both readers gave equal values, or failed alike; otherwise a crash naming what was read.
template <typename T> void checkSame(const Outcome<T> &reference, const Outcome<T> &product, const char *what)
{
    if (reference == product)
        return;
    std::fprintf(stderr, "readers differ on %s:\n  nlohmann: %s\n  simdjson: %s\n", what,
                 describe(reference).constData(), describe(product).constData());
    std::abort();
}

} // namespace vekfuzz
