#pragma once

#include <string>
#include <vector>

// Starts program with args (argv[1..]) via posix_spawn, never through a shell; the child inherits the
// environment and current directory, no stdio redirection. The child is reaped in the background.
// False when it cannot start (missing, not executable).
bool StartProcess(const std::string& program, const std::vector<std::string>& args);
