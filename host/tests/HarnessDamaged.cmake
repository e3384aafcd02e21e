# `coursehost harness LEARNER --replay` (HOST under XVFB_RUN) on a copy of the
# sample learner in WORK with one file damaged (DAMAGE: its path in the
# learner's folder; BYTES: what it then holds, printf escapes): exit 1, the
# file and the reason on standard error (ERROR_REGEX), the learner's folder
# left as it was.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)

file(REMOVE_RECURSE ${WORK})
copy_sample(${WORK} ${EXAMPLES}/learner)
execute_process(COMMAND printf "${BYTES}" OUTPUT_FILE ${WORK}/learner/${DAMAGE} RESULT_VARIABLE written)
if(NOT written STREQUAL "0")
  message(FATAL_ERROR "cannot write ${WORK}/learner/${DAMAGE}")
endif()
tree_digest(${WORK} before)
execute_process(COMMAND ${XVFB_RUN} -a ${HOST} harness ${WORK}/learner --replay
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
tree_digest(${WORK} after)
if(NOT rc STREQUAL "1")
  message(FATAL_ERROR "exit ${rc}, expected 1\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT err MATCHES "${ERROR_REGEX}")
  message(FATAL_ERROR "stderr does not match ${ERROR_REGEX}:\n${err}")
endif()
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the harness changed ${WORK}:\n${before}\n----\n${after}")
endif()
file(REMOVE_RECURSE ${WORK})
