# A page that no one watches whose movie never starts (it sends the host
# nothing) ends at its start limit (LIMIT seconds, through
# VELMORA_PAGE_START_LIMIT) with the reason and exit 1, no screenshot made and
# nothing left in the temporary folder.
# HOST, XVFB_RUN, WRITER (the page's movie writer), WORK, LIMIT.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tmp)
execute_process(COMMAND ${WRITER} ${WORK}/silent.swf RESULT_VARIABLE written)
if(NOT written STREQUAL "0")
  message(FATAL_ERROR "cannot write ${WORK}/silent.swf")
endif()
set(ENV{TMPDIR} ${WORK}/tmp)
set(ENV{VELMORA_PAGE_START_LIMIT} ${LIMIT})
execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24" ${HOST} page ${WORK}/silent.swf --screenshot ${WORK}/shot.png
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
if(NOT rc STREQUAL "1" OR NOT err MATCHES "(^|\n)coursehost: the movie did not start within ${LIMIT} s\n")
  message(FATAL_ERROR "exit ${rc}, expected 1\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(EXISTS ${WORK}/shot.png)
  message(FATAL_ERROR "a screenshot of a movie that did not start")
endif()
file(GLOB left LIST_DIRECTORIES true ${WORK}/tmp/velmora-*/*)
if(left)
  message(FATAL_ERROR "left in the temporary folder: ${left}")
endif()
file(REMOVE_RECURSE ${WORK})
