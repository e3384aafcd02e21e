# An export (HOST) of the sample course in EXAMPLES into WORK that stopped
# before its end, as a killed run leaves it (its mark there, its
# classification not yet written): a second export into WORK says that the
# first is incomplete and changes nothing.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)

file(REMOVE_RECURSE ${WORK})
set(arguments export ${EXAMPLES}/course 1 1 2 --to ${WORK})
execute_process(COMMAND ${HOST} ${arguments} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0" OR EXISTS ${WORK}/D001.incomplete)
  message(FATAL_ERROR "the first export: exit ${rc}, or its mark left\n${out}${err}")
endif()
file(REMOVE_RECURSE ${WORK}/Classes)
file(WRITE ${WORK}/D001.incomplete "coursehost export of discipline 1 into D001 began and has not ended: D001 is incomplete.\r\n")
tree_digest(${WORK} before)
execute_process(COMMAND ${HOST} ${arguments} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(want "^coursehost export: [^\n]*/D001 is an incomplete export: an earlier export into [^\n]* stopped before its end [(][^\n]*/D001[.]incomplete says so[)]. remove [^\n]*/D001 and [^\n]*/D001[.]incomplete, then export again\n$")
if(NOT rc STREQUAL "1" OR NOT out STREQUAL "" OR NOT err MATCHES "${want}")
  message(FATAL_ERROR "exit ${rc} (1 expected) and not the incomplete export named:\nstdout:\n${out}\nstderr:\n${err}")
endif()
tree_digest(${WORK} after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the refused export changed ${WORK}:\n${before}\n--\n${after}")
endif()
file(REMOVE_RECURSE ${WORK})
