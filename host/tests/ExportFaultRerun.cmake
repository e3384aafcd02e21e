# The rerun after a failed export (FaultRuns.cmake) ends as the clean run:
# exit 0 and the same files, each CRCFile.ini with the same entries, the
# times they hold left out. After a run that made its failure good (exit 0),
# the rerun finds that export and is refused, changing nothing. After a
# failed run that left its mark (named in its warning), the rerun is refused
# as over an incomplete export.
if(RC STREQUAL "0")
  if(NOT RERUN_RC STREQUAL "1" OR NOT RERUN_ERR MATCHES "holds an export already")
    fault_fail("the rerun over a whole export exits ${RERUN_RC}:\n${RERUN_OUT}${RERUN_ERR}")
  endif()
elseif(ERR MATCHES "warning: [^\n]*marks [^\n]* as incomplete")
  if(NOT RERUN_RC STREQUAL "1" OR NOT RERUN_ERR MATCHES "is an incomplete export")
    fault_fail("the rerun over a marked export exits ${RERUN_RC}:\n${RERUN_OUT}${RERUN_ERR}")
  endif()
  return()
elseif(NOT RERUN_RC STREQUAL "0")
  fault_fail("the rerun exits ${RERUN_RC}:\n${RERUN_OUT}${RERUN_ERR}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/ExportDigest.cmake)
export_untimed("${CLEAN_COMPARE}" CLEAN_COMPARE_untimed)
export_untimed("${RERUN_COMPARE}" RERUN_COMPARE_untimed)
# A folder's .CRCFile.lock that the failed run left, named in its warning,
# stays: the rerun over that export is refused.
string(REGEX MATCHALL "(^|\n)out/[^\n]*/[.]CRCFile[.]lock [0-9a-f]+\n" crc_locks "${RERUN_COMPARE_untimed}")
foreach(crc_lock IN LISTS crc_locks)
  string(REGEX REPLACE "^\n?(out/[^\n]*/[.]CRCFile[.]lock) [0-9a-f]+\n$" "\\1" crc_lock_path "${crc_lock}")
  literal("${WORK}/${crc_lock_path}" crc_lock_named)
  if(ERR MATCHES "warning: [^\n]*${crc_lock_named}[^\n]*${ERRNO_TEXT}")
    literal("${crc_lock_path}" crc_lock_re)
    string(REGEX REPLACE "(^|\n)${crc_lock_re} [0-9a-f]+\n" "\\1" RERUN_COMPARE_untimed "${RERUN_COMPARE_untimed}")
  endif()
endforeach()
if(NOT RERUN_COMPARE_untimed STREQUAL CLEAN_COMPARE_untimed)
  fault_digest_difference("${CLEAN_COMPARE_untimed}" "${RERUN_COMPARE_untimed}" difference)
  fault_fail("the rerun does not end as the clean run: ${difference}")
endif()
if(NOT RERUN_STATE STREQUAL CLEAN_STATE)
  fault_digest_difference("${CLEAN_STATE}" "${RERUN_STATE}" difference)
  fault_fail("the rerun does not end with the clean run's CRC entries: ${difference}")
endif()
