# The resource folder of the build follows data/ file by file: new and changed files are
# copied, unchanged ones are not touched, deleted ones are removed, and files the build made
# in the folder itself stay.
#   cmake -DSCRIPT=.../SyncFolder.cmake -DWORK=<scratch folder> -P sync_folder_test.cmake
set(src ${WORK}/source)
set(dst ${WORK}/built)
set(manifest ${WORK}/files.txt)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${src}/a.txt "a1")
file(WRITE ${src}/sub/b.txt "b1")
file(WRITE ${src}/sub/deeper/c.txt "c1")
file(WRITE ${dst}/made.tm "made by the build")

function(sync)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${src} -DDESTINATION=${dst} -DMANIFEST=${manifest}
    -P ${SCRIPT} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the sync failed")
  endif()
endfunction()

function(expect_file name text)
  if(NOT EXISTS ${dst}/${name})
    message(FATAL_ERROR "${name} is missing")
  endif()
  file(READ ${dst}/${name} actual)
  if(NOT actual STREQUAL text)
    message(FATAL_ERROR "${name} holds \"${actual}\", not \"${text}\"")
  endif()
endfunction()

sync()
expect_file(a.txt "a1")
expect_file(sub/b.txt "b1")
expect_file(sub/deeper/c.txt "c1")
expect_file(made.tm "made by the build")

# An unchanged file is not copied again: its copy, altered behind the sync's back with the
# source's time stamp, keeps the alteration.
file(WRITE ${dst}/sub/b.txt "left alone")
execute_process(COMMAND touch -r ${src}/sub/b.txt ${dst}/sub/b.txt)
# A changed file, a deleted one and a new one.
file(WRITE ${src}/a.txt "a2")
execute_process(COMMAND touch -d "2001-01-01" ${src}/a.txt) # even an older time stamp counts
file(REMOVE ${src}/sub/deeper/c.txt)
file(WRITE ${src}/new.txt "n1")
sync()
expect_file(a.txt "a2")
expect_file(sub/b.txt "left alone")
expect_file(new.txt "n1")
expect_file(made.tm "made by the build")
if(EXISTS ${dst}/sub/deeper/c.txt)
  message(FATAL_ERROR "a file deleted from the source stayed in the build")
endif()

# An emptied source leaves only what the build made.
file(REMOVE_RECURSE ${src})
file(MAKE_DIRECTORY ${src})
sync()
foreach(name a.txt sub/b.txt new.txt)
  if(EXISTS ${dst}/${name})
    message(FATAL_ERROR "${name} stayed after the source was emptied")
  endif()
endforeach()
expect_file(made.tm "made by the build")
file(REMOVE_RECURSE ${WORK})
