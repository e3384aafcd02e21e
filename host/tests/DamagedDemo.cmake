# Copies the sample folder EXAMPLES to WORK, damages one file of it (DAMAGE:
# its path in WORK, a folder being made a file; BYTES: what it then holds,
# printf escapes; REMOVE instead removes it), runs `coursehost demo WORK` (HOST) and checks the exit code
# (EXPECTED_RC), standard error (ERROR_REGEX) and that WORK is left as it was.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)

set(ENV{TZ} UTC)
file(REMOVE_RECURSE ${WORK})
copy_sample(${WORK} ${EXAMPLES}/)
if(REMOVE)
  file(REMOVE ${WORK}/${DAMAGE})
else()
  # A folder becomes a file.
  if(IS_DIRECTORY ${WORK}/${DAMAGE})
    file(REMOVE_RECURSE ${WORK}/${DAMAGE})
  endif()
  execute_process(COMMAND printf "${BYTES}" OUTPUT_FILE ${WORK}/${DAMAGE} RESULT_VARIABLE written)
  if(NOT written STREQUAL "0")
    message(FATAL_ERROR "cannot write ${WORK}/${DAMAGE}")
  endif()
endif()
tree_digest(${WORK} before)
execute_process(COMMAND ${HOST} demo ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
tree_digest(${WORK} after)
if(NOT rc STREQUAL EXPECTED_RC)
  message(FATAL_ERROR "exit ${rc}, expected ${EXPECTED_RC}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT err MATCHES "${ERROR_REGEX}")
  message(FATAL_ERROR "stderr does not match ${ERROR_REGEX}:\n${err}")
endif()
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the demo changed ${WORK}")
endif()
file(REMOVE_RECURSE ${WORK})
