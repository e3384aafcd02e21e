# Copies the sample folder EXAMPLES to WORK and damages one file of it
# (DAMAGE: its path in WORK; BYTES: what it then holds, printf escapes), then
# runs `coursehost export WORK/course 1 1 2 --to DEST` (HOST) into a fresh
# DEST and into an empty one. Each must fail with the one problem line
# "PROBLEM path REASON" (path: the damaged file in WORK as the command line
# names it; REASON may be empty) and leave DEST and WORK as they were.
include(${CMAKE_CURRENT_LIST_DIR}/ExportDigest.cmake)

file(REMOVE_RECURSE ${WORK})
copy_sample(${WORK} ${EXAMPLES}/)
execute_process(COMMAND printf "${BYTES}" OUTPUT_FILE ${WORK}/${DAMAGE} RESULT_VARIABLE written)
if(NOT written STREQUAL "0")
  message(FATAL_ERROR "cannot write ${WORK}/${DAMAGE}")
endif()
tree_digest(${WORK} source)
foreach(kind fresh empty)
  set(destination ${WORK}-${kind})
  file(REMOVE_RECURSE ${destination})
  if(kind STREQUAL "empty")
    file(MAKE_DIRECTORY ${destination})
  endif()
  execute_process(COMMAND ${HOST} export ${WORK}/course 1 1 2 --to ${destination}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "1")
    message(FATAL_ERROR "${kind}: exit ${rc}, expected 1\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  literal("error: ${PROBLEM} ${WORK}/${DAMAGE}${REASON}\ncoursehost export: the export into ${destination}/D001 failed with 1 problem(s)\n" want)
  if(NOT err MATCHES "^${want}$")
    message(FATAL_ERROR "${kind}: stderr is not\n${want}\nbut\n${err}")
  endif()
  export_left_nothing(${kind} ${destination} "")
  file(REMOVE_RECURSE ${destination})
endforeach()
tree_digest(${WORK} after)
if(NOT source STREQUAL after)
  message(FATAL_ERROR "the export changed ${WORK}")
endif()
file(REMOVE_RECURSE ${WORK})
