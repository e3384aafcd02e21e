# Copies the sample folder EXAMPLES to WORK, spoils it as DAMAGE says, runs
# HOST with ARGS (separated by |; %WORK% stands for WORK) and checks that it
# exits 1 with exactly the line "coursehost...: MESSAGE" on standard error
# (%WORK% in MESSAGE too), and that WORK is as it was.
#   folder-db      course/D001/Content.mdb is a folder
#   damaged-db     the page of t_Packages in course/D001/Content.mdb overwritten
#   unreadable-db  course/D001/Content.mdb without read permission
#   closed-folder  a folder "closed" without write permission
# The permission rows run the program as nobody when the test runs as root
# (root reads and writes anything).
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)

file(REMOVE_RECURSE ${WORK})
file(COPY ${EXAMPLES}/ DESTINATION ${WORK})
set(database ${WORK}/course/D001/Content.mdb)
set(prefix)
if(DAMAGE STREQUAL "folder-db")
  file(REMOVE ${database})
  file(MAKE_DIRECTORY ${database})
elseif(DAMAGE STREQUAL "damaged-db")
  execute_process(COMMAND sh -c "printf '\\377\\377\\377\\377\\377\\377\\377\\377' | dd of='${database}' bs=1 seek=8192 conv=notrunc"
                  RESULT_VARIABLE written OUTPUT_QUIET ERROR_QUIET)
  if(NOT written STREQUAL "0")
    message(FATAL_ERROR "cannot damage ${database}")
  endif()
elseif(DAMAGE STREQUAL "closed-folder")
  file(MAKE_DIRECTORY ${WORK}/closed)
endif()
tree_digest(${WORK} before)
if(DAMAGE STREQUAL "folder-db" OR DAMAGE STREQUAL "damaged-db")
elseif(DAMAGE STREQUAL "unreadable-db" OR DAMAGE STREQUAL "closed-folder")
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    find_program(SETPRIV setpriv REQUIRED)
    set(prefix ${SETPRIV} --reuid=65534 --regid=65534 --clear-groups env HOME=${WORK}-home TMPDIR=${WORK}-home)
    file(REMOVE_RECURSE ${WORK}-home)
    file(MAKE_DIRECTORY ${WORK}-home)
    execute_process(COMMAND chmod -R a+rwX ${WORK} ${WORK}-home)
  endif()
  if(DAMAGE STREQUAL "unreadable-db")
    execute_process(COMMAND chmod 000 ${database})
  else()
    execute_process(COMMAND chmod 555 ${WORK}/closed)
  endif()
else()
  message(FATAL_ERROR "unknown DAMAGE ${DAMAGE}")
endif()

string(REPLACE "%WORK%" "${WORK}" ARGS "${ARGS}")
string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "%WORK%" "${WORK}" MESSAGE "${MESSAGE}")
execute_process(COMMAND ${prefix} ${HOST} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "1")
  message(FATAL_ERROR "exit ${rc}, expected 1\nstdout:\n${out}\nstderr:\n${err}")
endif()
string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" want "${MESSAGE}")
if(NOT err MATCHES "^coursehost[a-z ]*: ${want}\n$")
  message(FATAL_ERROR "stderr is not\ncoursehost: ${MESSAGE}\nbut\n${err}")
endif()
execute_process(COMMAND chmod -R u+rwX ${WORK})
tree_digest(${WORK} after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the run changed ${WORK}")
endif()
file(REMOVE_RECURSE ${WORK} ${WORK}-home)
