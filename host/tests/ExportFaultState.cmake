# The view of an export's CRCFile.ini files that their bytes do not give
# (FaultRuns.cmake STATE): each one under WORK/out with its entries, the
# times they hold left out, so that an entry dropped or changed shows.
include(${CMAKE_CURRENT_LIST_DIR}/ExportDigest.cmake)
set(STATE_TEXT "")
if(IS_DIRECTORY ${WORK}/out)
  file(GLOB_RECURSE crcs RELATIVE ${WORK} ${WORK}/out/*CRCFile.ini)
  list(SORT crcs)
  foreach(crc IN LISTS crcs)
    file(READ ${WORK}/${crc} text)
    export_untimed_ini("${text}" text)
    # Entries, not their order: a save tried again may write them in another.
    string(REPLACE ";" "\\;" text "${text}")
    string(REGEX REPLACE "\r?\n" ";" lines "${text}")
    list(SORT lines)
    string(SHA256 sum "${lines}")
    string(APPEND STATE_TEXT "${crc} ${sum}\n")
  endforeach()
endif()
