# coursehost page MOVIE --print TARGET with a TARGET that cannot be written
# (no folder, a folder, a file for its folder): refused before the page
# opens, exit 1, the cause on standard error, and nothing made or removed.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/folder)
file(WRITE ${WORK}/file.txt "a file\n")
tree_digest(${WORK} before)
foreach(row "/nonexistent/x.pdf|no folder /nonexistent"
            "${WORK}/folder|it is a folder"
            "${WORK}/missing/x.pdf|no folder ${WORK}/missing"
            "${WORK}/file.txt/x.pdf|${WORK}/file.txt is not a folder")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 target)
  list(GET row 1 cause)
  execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24" ${HOST} page ${MOVIE} --print ${target}
                          --screenshot ${WORK}/shot.png
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(want "coursehost: cannot print to ${target}: ${cause}\n")
  if(NOT rc EQUAL 1 OR NOT out STREQUAL "" OR NOT err STREQUAL want)
    message(FATAL_ERROR "--print ${target}: exit ${rc}, expected 1\nstdout:\n${out}\nstderr:\n${err}\nexpected:\n${want}")
  endif()
  tree_digest(${WORK} after)
  if(NOT after STREQUAL before)
    message(FATAL_ERROR "--print ${target} changed ${WORK}:\n${before}\nto\n${after}")
  endif()
  if(EXISTS /nonexistent)
    message(FATAL_ERROR "--print ${target} made /nonexistent")
  endif()
endforeach()
