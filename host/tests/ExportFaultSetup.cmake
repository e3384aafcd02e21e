# The start of an export under the fault injector (FaultRuns.cmake): the
# sample course copied to WORK/course, which must not change (KEEP); the
# destination WORK/out missing (START "fresh") or an empty folder (START
# "empty"), checked by ExportFaultCheck.cmake and compared after a rerun
# (COMPARE), each CRCFile.ini without the times it holds.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)
copy_sample(${WORK} ${EXAMPLES}/course)
if(START STREQUAL "empty")
  file(MAKE_DIRECTORY ${WORK}/out)
endif()
set(KEEP course)
set(COMPARE out)
