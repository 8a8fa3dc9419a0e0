# Libraries opened on their first call rather than at start-up.
#
# FFmpeg, curl, SDL_mixer and SDL_image bring about 130 more shared objects into the process;
# loading and relocating them was most of a short headless run's wall time, and most runs never
# export a video, fetch a URL, play a sound or decode a picture. For each such library this
# writes, at configure time, one x86-64 entry per exported function: a jump through a slot that
# first points at a resolver, which opens the library (dlopen) and fills the slot (dlsym).
# Code keeps calling the library's own functions by name; only the linking changes.
# Data symbols cannot be deferred: using one fails at link time, so such a library stays linked
# the ordinary way. Other architectures link everything the ordinary way.

set(BONECRASH_LAZY_LINK_DIR ${CMAKE_CURRENT_LIST_DIR})
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  enable_language(ASM)
endif()

# bonecrash_lazy_library(NAME IMPORTED_TARGET LIBRARY_PATHS...): an INTERFACE target NAME with
# the imported target's headers and definitions, whose functions resolve on first call.
function(bonecrash_lazy_library name imported)
  set(paths ${ARGN})
  list(LENGTH paths n)
  if(n EQUAL 0 OR n GREATER 8)
    message(FATAL_ERROR "lazy link: ${name} needs 1 to 8 libraries, not ${n}")
  endif()
  if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64" OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${imported})
    return()
  endif()
  find_program(BONECRASH_NM nm REQUIRED)
  find_program(BONECRASH_OBJDUMP objdump REQUIRED)

  set(sonames "")
  set(entries "")      # asm: the functions
  set(stubs "")        # asm: the first-call stubs
  set(slots "")        # asm: the slot table
  set(names "")        # C++: name and library of each slot
  set(index 0)
  set(lib 0)
  set(seen "")         # a name two libraries export goes to the first, as the loader would
  foreach(path IN LISTS paths)
    execute_process(COMMAND ${BONECRASH_OBJDUMP} -p ${path} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
    string(REGEX MATCH "SONAME +([^\n ]+)" _ "${dump}")
    if(NOT rc EQUAL 0 OR NOT CMAKE_MATCH_1)
      message(FATAL_ERROR "lazy link: no SONAME in ${path}")
    endif()
    string(APPEND sonames "    \"${CMAKE_MATCH_1}\",\n")
    get_filename_component(real ${path} REALPATH)
    set_property(GLOBAL APPEND PROPERTY BONECRASH_LAZY_LIBRARY_FILES ${real})
    execute_process(COMMAND ${BONECRASH_NM} -D --defined-only -P ${path} OUTPUT_VARIABLE syms RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "lazy link: nm cannot read ${path}")
    endif()
    string(REPLACE "\n" ";" lines "${syms}")
    foreach(line IN LISTS lines)
      # "name[@@VERSION] T address size": functions only, each name once.
      if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(@@?[A-Za-z0-9_.]+)? [TW] ")
        continue()
      endif()
      set(sym ${CMAKE_MATCH_1})
      if(sym IN_LIST seen OR sym MATCHES "^_(init|fini)$")
        continue()
      endif()
      list(APPEND seen ${sym})
      string(APPEND entries "  .globl ${sym}\n  .hidden ${sym}\n  .type ${sym}, @function\n${sym}:\n  jmp *bc_lazy_slots_${name}+${index}*8(%rip)\n")
      string(APPEND stubs "bc_lazy_first_${name}_${index}:\n  movl $${index}, %r11d\n  jmp bc_lazy_enter_${name}\n")
      string(APPEND slots "  .quad bc_lazy_first_${name}_${index}\n")
      string(APPEND names "    {\"${sym}\", ${lib}},\n")
      math(EXPR index "${index} + 1")
    endforeach()
    math(EXPR lib "${lib} + 1")
  endforeach()

  set(out ${CMAKE_BINARY_DIR}/lazy_link/${name})
  file(MAKE_DIRECTORY ${out})
  set_source_files_properties(${out}/stubs.S PROPERTIES LANGUAGE ASM)
  set(count ${index})
  configure_file(${BONECRASH_LAZY_LINK_DIR}/lazy_link_stubs.S.in ${out}/stubs.S @ONLY)
  configure_file(${BONECRASH_LAZY_LINK_DIR}/lazy_link_table.cpp.in ${out}/table.cpp @ONLY)
  if(NOT TARGET bonecrash_lazy_resolve)
    add_library(bonecrash_lazy_resolve STATIC ${BONECRASH_LAZY_LINK_DIR}/lazy_link_resolve.cpp)
    target_include_directories(bonecrash_lazy_resolve PUBLIC ${BONECRASH_LAZY_LINK_DIR})
    target_link_libraries(bonecrash_lazy_resolve PUBLIC ${CMAKE_DL_LIBS} Threads::Threads)
  endif()
  add_library(${name}_stubs STATIC ${out}/stubs.S ${out}/table.cpp)
  target_link_libraries(${name}_stubs PUBLIC bonecrash_lazy_resolve)
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${imported},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(${name} INTERFACE $<TARGET_PROPERTY:${imported},INTERFACE_COMPILE_OPTIONS>)
  target_link_libraries(${name} INTERFACE ${name}_stubs)
endfunction()
