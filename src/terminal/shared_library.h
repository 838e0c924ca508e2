#pragma once
#include <string>

// A shared library loaded when it is first needed rather than at every
// start: the terminal-picture library (and the libraries it pulls in) costs
// a run that never draws in the terminal more time to load and set up than
// converting a small archive takes. A loaded library stays loaded for the
// rest of the run.

// The library of that name (its soname, "libchafa.so.0"), or nullptr with
// why it could not be loaded in why.
void* LoadSharedLibrary(const char* soname, std::string& why);
// One of its functions by name, or nullptr (why then says so).
void* SharedLibraryFunction(void* library, const char* name, std::string& why);
