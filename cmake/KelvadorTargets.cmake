# Each library exposes only its own folder, under the name its files are included by
# ("core/Tween.h"), so a header is found only by targets that link the library which owns it.
# The include root is a folder in the build tree holding one link to the library's folder.
# kv_expose_folder(target name [folder]): the folder defaults to the current source folder.
function(kv_expose_folder target name)
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 2)
    set(folder ${ARGV2})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  set(current "")
  if(IS_SYMLINK ${root}/${name})
    file(READ_SYMLINK ${root}/${name} current)
  endif()
  if(NOT current STREQUAL folder)
    file(REMOVE ${root}/${name})
    file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# Precompiled headers: the standard library's headers that most files include are parsed once
# per build instead of once per batch. A precompiled header serves only units compiled with the
# flags it was made with, so there are two, each made by a carrier target of its own and reused
# by the others: one for the libraries, programs, fuzz targets and benchmarks, one for the test
# suites' own code (compiled without optimisation), with GoogleTest. Every file keeps its own
# includes; the header only makes them cheaper.
set(KELVADOR_PCH_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <deque> <functional> <limits> <map> <memory> <mutex> <optional> <set> <sstream>
  <string> <utility> <vector>)

# kv_pch_carrier(name HEADER...): an object library whose one empty unit makes the header.
function(kv_pch_carrier name)
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Makes the precompiled header that other targets reuse.\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

# kv_reuse_pch(target carrier): a file with compile options of its own (an instruction set, an
# optimisation level) cannot use a header made without them, so it parses its headers itself.
function(kv_reuse_pch target carrier)
  if(NOT KELVADOR_PCH)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${carrier})
  get_target_property(folder ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
    get_source_file_property(options ${source} DIRECTORY ${folder} COMPILE_OPTIONS)
    if(options)
      set_source_files_properties(${source} DIRECTORY ${folder} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# kv_reuse_code_pch(folder...): every target that compiles code in these folders and their
# subfolders, and has no precompiled header of its own yet, reuses the code's header.
function(kv_reuse_code_pch)
  if(NOT KELVADOR_PCH)
    return()
  endif()
  foreach(folder ${ARGN})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
      get_target_property(own ${target} PRECOMPILE_HEADERS)
      if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" AND NOT reused AND NOT own)
        kv_reuse_pch(${target} kv_pch_code)
      endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    kv_reuse_code_pch(${subfolders})
  endforeach()
endfunction()
