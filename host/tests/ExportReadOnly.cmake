# `coursehost export` (HOST) of a course on read-only media: a copy of the
# sample folder EXAMPLES in WORK made read-only. The export into a fresh
# DEST must succeed (it copies some files twice: a copy that kept the
# source's mode could not be replaced, even by root); every entry it made is
# writable by its owner. Neither it nor a refused export (a package the
# course lacks) makes, removes or changes a file of the course, or a mode.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)

# Every entry under root with its type and mode, and a file's modification and
# change times (a folder's change with the readers' lock file, made and removed
# where the course can be written).
function(tree_stamps root out)
  execute_process(COMMAND find ${root} -type d -printf "%P %y %m\\n" -o -printf "%P %y %m %T@ %C@\\n"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "cannot list ${root}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  list(SORT lines)
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Fails with what of root changed between the stamps before and after.
function(expect_unchanged before after what)
  set(gone ${before})
  set(new ${after})
  list(REMOVE_ITEM gone ${after})
  list(REMOVE_ITEM new ${before})
  if(gone OR new)
    list(JOIN gone "\n" gone)
    list(JOIN new "\n" new)
    message(FATAL_ERROR "${what} changed the course; before:\n${gone}\nafter:\n${new}")
  endif()
endfunction()

set(DEST ${WORK}-out)
execute_process(COMMAND chmod -R u+w ${WORK} ERROR_QUIET)
file(REMOVE_RECURSE ${WORK} ${DEST})
copy_sample(${WORK} ${EXAMPLES}/course)
execute_process(COMMAND chmod -R a-w ${WORK}/course RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "cannot make ${WORK}/course read-only")
endif()
tree_stamps(${WORK}/course before)
# A package the course lacks: refused, and nothing made or changed either.
execute_process(COMMAND ${HOST} export ${WORK}/course 1 7 --to ${DEST}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "1" OR EXISTS ${DEST})
  message(FATAL_ERROR "package 7: exit ${rc}, expected 1 and no ${DEST}\nstdout:\n${out}\nstderr:\n${err}")
endif()
tree_stamps(${WORK}/course after)
expect_unchanged("${before}" "${after}" "the refused export")
execute_process(COMMAND ${HOST} export ${WORK}/course 1 1 --to ${DEST}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "exit ${rc}, expected 0\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT out MATCHES "exported: 1 package[(]s[)] of discipline 1 into ${DEST}/D001\n$")
  message(FATAL_ERROR "stdout does not tell the export:\n${out}")
endif()
execute_process(COMMAND find ${DEST} ! -perm -u+w OUTPUT_VARIABLE locked)
if(NOT locked STREQUAL "")
  message(FATAL_ERROR "the export made entries its owner cannot write:\n${locked}")
endif()
tree_stamps(${WORK}/course after)
expect_unchanged("${before}" "${after}" "the export")
execute_process(COMMAND chmod -R u+w ${WORK})
file(REMOVE_RECURSE ${WORK} ${DEST})
