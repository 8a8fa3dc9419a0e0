#pragma once
// Functions of a shared library resolved on their first call (see lazy_link.cmake).
#include <cstddef>

namespace bc::lazy_link {

struct Symbol {
  const char* name;
  unsigned library;  // index into Group::libraries
};

struct Group {
  static constexpr size_t kMaxLibraries = 8;
  const char* name;
  const char* const* libraries;  // sonames, opened in this order as their functions are first called
  size_t library_count;
  const Symbol* symbols;
  size_t symbol_count;
  void** slots;  // one per symbol: a first-call stub, then the function itself
  void* handles[kMaxLibraries];
};

}  // namespace bc::lazy_link

/// Opens the symbol's library if needed, stores the function in its slot and returns it.
/// A library or function that cannot be found ends the process, as the loader would at start-up.
extern "C" void* bc_lazy_resolve(bc::lazy_link::Group* group, unsigned index);
