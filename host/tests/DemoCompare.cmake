# Runs `coursehost demo` (COMMAND, its arguments separated by |) on the sample
# folder EXAMPLES in UTC, compares its standard output with the file EXPECTED
# and checks that the sample folder is left as it was, entry for entry.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)

set(ENV{TZ} UTC)
tree_digest(${EXAMPLES} before SKIP_LOCKS)
string(REPLACE "|" ";" COMMAND "${COMMAND}")
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
tree_digest(${EXAMPLES} after SKIP_LOCKS)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "exit ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
file(READ ${EXPECTED} want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n${out}\nstderr:\n${err}")
endif()
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the demo changed ${EXAMPLES}:\nbefore:\n${before}\nafter:\n${after}")
endif()
