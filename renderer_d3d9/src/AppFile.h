// Where the renderer finds the files the executable names: the application folder.
#pragma once

#include <string>

// A relative name joined to the application folder (the executable's, or its parent for a
// Release build), so that the current folder of the process never matters; an absolute
// name or an empty one is returned as it is.
std::string ApplicationFile(const std::string& name);
