# Brings a folder of the build up to date with its source folder file by file: a file new or
# changed in the source (its time stamp differs) is copied, one deleted from the source is
# removed, and the others are left as they are, so large content does not slow every build.
# Files the build makes in the folder itself never came from the source and are kept.
#
#   cmake -DSOURCE=dir -DDESTINATION=dir -DMANIFEST=file -P SyncFolder.cmake
# MANIFEST lists the files copied last time, so that deletions can be told from made files.
foreach(var SOURCE DESTINATION MANIFEST)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "SyncFolder.cmake needs -D${var}=...")
  endif()
endforeach()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE} ${SOURCE}/*)

if(EXISTS ${MANIFEST})
  file(STRINGS ${MANIFEST} gone)
  if(gone AND files)
    list(REMOVE_ITEM gone ${files})
  endif()
  foreach(name IN LISTS gone)
    if(name)
      file(REMOVE ${DESTINATION}/${name})
    endif()
  endforeach()
endif()

# file(COPY) keeps time stamps and skips a file whose copy has the same one.
file(MAKE_DIRECTORY ${DESTINATION})
file(COPY ${SOURCE}/ DESTINATION ${DESTINATION})

list(JOIN files "\n" listing)
file(WRITE ${MANIFEST} "${listing}\n")
