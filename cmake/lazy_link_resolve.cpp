/*
 * Finds one function of a shared library, opening the library if its handle is still empty, and
 * publishes the address in the group's slot.
 */
#include "lazy_link_resolve.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C" void* bc_lazy_resolve(bc::lazy_link::Group* group, unsigned index) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const bc::lazy_link::Symbol& symbol = group->symbols[index];
  // A reference into the group, so a handle opened here also serves the library's later symbols.
  void*& handle = group->handles[symbol.library];
  if (!handle) {
    handle = dlopen(group->libraries[symbol.library], RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
      std::fprintf(stderr, "bonecrash: cannot open %s (needed for %s): %s\n", group->libraries[symbol.library],
                   symbol.name, dlerror());
      std::abort();
    }
  }
  void* function = dlsym(handle, symbol.name);
  if (!function) {
    std::fprintf(stderr, "bonecrash: %s has no function %s: %s\n", group->libraries[symbol.library], symbol.name,
                 dlerror());
    std::abort();
  }
  // Stored atomically because other threads may read the slot without holding the mutex.
  __atomic_store_n(&group->slots[index], function, __ATOMIC_RELEASE);
  return function;
}
