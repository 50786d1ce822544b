// The launcher's entry point, shared by the Windows and Linux program mains:
// parses the command line, resolves the root and settings and runs one mode.
// Returns the process exit code.
#pragma once

namespace dl {

int RunLauncher();

}  // namespace dl
