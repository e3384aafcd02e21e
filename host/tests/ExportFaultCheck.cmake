# After an export with one local call failed (FaultRuns.cmake): exit 1, a
# line naming a file of WORK with the cause of the failed call (the content
# database's in SQLite's words), no "exported", and the destination as it
# was. A call whose failure the export made good (a save tried again, a
# folder flush that the flush of the whole file system at the end covers)
# may end with exit 0 and "exported", but then with what a clean run makes,
# each CRCFile.ini taken without the times it holds.
include(${CMAKE_CURRENT_LIST_DIR}/ExportDigest.cmake)
if(RC STREQUAL "0")
  fault_digest(out out_after)
  export_untimed("${out_after}" after_untimed)
  export_untimed("${CLEAN_COMPARE}" clean_untimed)
  if(NOT after_untimed STREQUAL clean_untimed)
    fault_digest_difference("${clean_untimed}" "${after_untimed}" difference)
    fault_fail("the export exits 0 with what a clean run does not make: ${difference}")
  endif()
  if(NOT OUT STREQUAL CLEAN_OUT)
    fault_fail("the export exits 0 and does not say what a clean run says:\n${OUT}")
  endif()
  return()
endif()
if(NOT RC STREQUAL "1")
  fault_fail("the failed export exits ${RC}, not 1:\n${OUT}${ERR}")
endif()
if(OUT MATCHES "exported")
  fault_fail("the failed export says it exported:\n${OUT}")
endif()
literal("${WORK}" work)
# Causes other layers word on their own, left as they are here: an info
# file's save (the file named, the cause another error's), the lesson data's
# "Cannot create lessonSetData" (no file named) and "Cannot copy : FILE in
# FILE" (no cause).
if(NOT ERR MATCHES "${work}/[^\n]*(${ERRNO_TEXT}|disk I/O error)" AND
   NOT ERR MATCHES "Can not write the info file ${work}/out/D001/r[0-9]+[.]ari [(]" AND
   NOT (CALL_PATH MATCHES "/out/D001/Diag" AND ERR MATCHES "Diag error : Cannot (create lessonSetData|copy : )"))
  fault_fail("no line names a file and the cause (${ERRNO_TEXT}):\n${ERR}")
endif()
if(START STREQUAL "fresh" AND EXISTS ${WORK}/out)
  file(GLOB_RECURSE left LIST_DIRECTORIES true ${WORK}/out/*)
  fault_fail("the failed export left ${WORK}/out: ${left}")
elseif(START STREQUAL "empty")
  file(GLOB left ${WORK}/out/* ${WORK}/out/.*)
  if(left)
    fault_fail("the failed export left in ${WORK}/out: ${left}")
  endif()
endif()
