// Process-wide values fixed at start-up.
#pragma once
#include <string>

// The work folder (the current directory at start-up), without a trailing "/".
extern std::string workDir;
// Debug mode: fixed at start-up by the command line.
extern bool debugMode;
