#pragma once

#include "app/shell/command_line.h"

namespace vek::app {

// varnholt-vek mock --workspace NOME (--project NOME | --common) [--port N] [--host 127.0.0.1|::1]:
// serves the scope's examples on this computer, prints the address and a line per request, and
// stops on Ctrl+C or SIGTERM.
Subcommand mockCommand();

} // namespace vek::app
