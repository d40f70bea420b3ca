#pragma once

#include <QString>

#include <exception>

namespace vek::app {

// The text a screen shows for a failure: the text form of a backend client or workspace store
// failure, and for anything else that still reaches a screen its what(), so that no failure ends
// unseen.
QString failureText(const std::exception &error);

} // namespace vek::app
