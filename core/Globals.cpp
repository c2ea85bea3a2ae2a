/*
 * Defines the storage of the two process-wide values declared in the header.
 */
#include "core/Globals.h"

std::string workDir;
bool debugMode = false;
