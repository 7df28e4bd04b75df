#pragma once
#include <string>
#include <vector>

namespace wobble {
/// Parses the command line and runs what it asks; returns the process exit code.
int runCli(const std::vector<std::string>& args);
}  // namespace wobble
