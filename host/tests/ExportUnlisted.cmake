# A destination DEST whose Content.ini lists other disciplines only (TEXT,
# printf escapes): `coursehost export` (HOST) of discipline 1 of the sample
# course in EXAMPLES must refuse with ERROR_REGEX and leave DEST as it was.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)

file(REMOVE_RECURSE ${DEST})
file(MAKE_DIRECTORY ${DEST})
execute_process(COMMAND printf "${TEXT}" OUTPUT_FILE ${DEST}/Content.ini RESULT_VARIABLE written)
if(NOT written STREQUAL "0")
  message(FATAL_ERROR "cannot write ${DEST}/Content.ini")
endif()
tree_digest(${DEST} before)
execute_process(COMMAND ${HOST} export ${EXAMPLES}/course 1 1 --to ${DEST}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "1")
  message(FATAL_ERROR "exit ${rc}, expected 1\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT err MATCHES "${ERROR_REGEX}")
  message(FATAL_ERROR "stderr does not match ${ERROR_REGEX}:\n${err}")
endif()
tree_digest(${DEST} after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the refused export changed ${DEST}:\n${before}\n--\n${after}")
endif()
file(REMOVE_RECURSE ${DEST})
