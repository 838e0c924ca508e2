#include "terminal/shared_library.h"

#include <dlfcn.h>

namespace {

std::string LastLoaderError(const char* fallback) {
  const char* error = dlerror();
  return error != nullptr ? error : fallback;
}

}  // namespace

void* LoadSharedLibrary(const char* soname, std::string& why) {
  // Every function is resolved at once, so a library that lacks one is
  // refused here rather than failing at a call.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) why = LastLoaderError("it cannot be loaded");
  return library;
}

void* SharedLibraryFunction(void* library, const char* name, std::string& why) {
  dlerror();
  void* function = dlsym(library, name);
  if (function == nullptr) why = LastLoaderError((std::string(name) + " is missing").c_str());
  return function;
}
