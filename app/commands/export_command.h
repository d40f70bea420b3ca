#pragma once

#include "app/shell/command_line.h"

namespace vek::app {

// varnholt-vek export --workspace NOME (--project NOME | --common) --out ARQUIVO: one OpenAPI 3.1
// document of the scope, YAML or (for a name ending in .json) JSON, written atomically; prints the
// export summary.
Subcommand exportCommand();

} // namespace vek::app
