#pragma once

#include "app/shell/command_line.h"

namespace vek::app {

// varnholt-vek import --workspace NOME (--project NOME | --common) ARQUIVO [--dry-run]: reads an
// OpenAPI 3.0/3.1 document, prints what importing it into the scope would do, and (without
// --dry-run) does it, with progress lines and the summary.
Subcommand importCommand();

} // namespace vek::app
