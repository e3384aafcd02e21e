# Copies the sample folder EXAMPLES to WORK and puts in place of one media
# file of the course (MEDIA: its path in WORK) what KIND says: "missing" (the
# file removed), "fifo" (a FIFO with no writer), "fifo-writer" (a FIFO that a
# child of the test holds open for writing), "folder" (a folder) or "link" (a
# link to nothing). `coursehost export WORK/course 1 1 2 --to DEST` (HOST)
# into a fresh DEST and into an empty one must end at once (within 20
# seconds) with exit 1, a line naming the media file, in the quality folder
# it was in, and why (CAUSE, a regular expression), and DEST as it was.
include(${CMAKE_CURRENT_LIST_DIR}/ExportDigest.cmake)

file(REMOVE_RECURSE ${WORK})
copy_sample(${WORK} ${EXAMPLES}/)
set(media ${WORK}/${MEDIA})
if(NOT EXISTS ${media})
  message(FATAL_ERROR "no media file ${media} in the sample")
endif()
file(REMOVE ${media})
set(writer "")
if(KIND MATCHES "^fifo")
  execute_process(COMMAND mkfifo ${media} RESULT_VARIABLE made)
  if(made STREQUAL "0" AND KIND STREQUAL "fifo-writer")
    # Read and write: the open does not wait for a peer; the child holds the
    # FIFO for longer than the export may take.
    execute_process(COMMAND sh -c "exec 3<>\"$1\"; exec sleep 60 >/dev/null 2>&1 <&- & echo $!" sh ${media}
                    RESULT_VARIABLE made OUTPUT_VARIABLE writer OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
elseif(KIND STREQUAL "folder")
  file(MAKE_DIRECTORY ${media})
  set(made 0)
elseif(KIND STREQUAL "link")
  file(CREATE_LINK ${WORK}/nowhere ${media} RESULT made SYMBOLIC)
else()
  set(made 0)
endif()
if(NOT made STREQUAL "0")
  message(FATAL_ERROR "cannot make the ${KIND} ${media}: ${made}")
endif()
foreach(kind fresh empty)
  set(destination ${WORK}-${kind})
  file(REMOVE_RECURSE ${destination})
  if(kind STREQUAL "empty")
    file(MAKE_DIRECTORY ${destination})
  endif()
  # A FIFO that the export waited on would hold it: the time-out says so.
  execute_process(COMMAND ${HOST} export ${WORK}/course 1 1 2 --to ${destination}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  if(NOT rc STREQUAL "1")
    if(writer)
      execute_process(COMMAND kill ${writer})
    endif()
    message(FATAL_ERROR "${KIND}, ${kind}: exit ${rc}, expected 1\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  # The file as the check names it: in the quality folder it was in.
  literal("${media}" shown)
  literal("coursehost export: the export into ${destination}/D001 failed with " tail)
  if(NOT err MATCHES "error: [^\n]*(${shown}[^\n]*${CAUSE}|${CAUSE}[^\n]*${shown})[^\n]*\n" OR
     NOT err MATCHES "\n${tail}[0-9]+ problem[(]s[)]\n$")
    message(FATAL_ERROR "${KIND}, ${kind}: stderr names neither ${media} with its cause (${CAUSE}) nor the failed export:\n${err}")
  endif()
  if(out MATCHES "exported")
    message(FATAL_ERROR "${KIND}, ${kind}: the failed export says it exported:\n${out}")
  endif()
  export_left_nothing(${kind} ${destination} "${KIND}: ")
  file(REMOVE_RECURSE ${destination})
endforeach()
if(writer)
  execute_process(COMMAND kill ${writer})
endif()
file(REMOVE_RECURSE ${WORK})
