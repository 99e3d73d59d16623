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
