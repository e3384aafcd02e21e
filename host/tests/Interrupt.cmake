# Ctrl-C while `coursehost demo` (HOST) copies and works on its scratch folder,
# and while `coursehost export` copies a media file (a FIFO that never gives
# its bytes): each ends with exit 130, its scratch folder removed and the half
# export removed. PROBE sends the signal.

include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tmp)
set(ENV{VELMORA_TEMP} ${WORK}/tmp)
set(ENV{TZ} UTC)

execute_process(COMMAND ${PROBE} ${WORK}/tmp/coursehost-%p/demo-%p 0 ${HOST} demo ${EXAMPLES}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0" OR NOT out MATCHES "exit 130 after [0-9]+ ms\n$")
  message(FATAL_ERROR "demo: ${out}\n${err}")
endif()
file(GLOB left ${WORK}/tmp/*)
if(left)
  message(FATAL_ERROR "the interrupted demo left ${left}")
endif()

# The course with every media file a FIFO: the export waits on the first.
copy_sample(${WORK} ${EXAMPLES}/course)
file(GLOB_RECURSE media ${WORK}/course/D001/C0000/*.swf ${WORK}/course/D001/C0000/*.mpg)
foreach(file IN LISTS media)
  file(REMOVE ${file})
  execute_process(COMMAND mkfifo ${file} RESULT_VARIABLE made)
  if(NOT made STREQUAL "0")
    message(FATAL_ERROR "cannot make the FIFO ${file}")
  endif()
endforeach()
# A FIFO with no writer reads as empty at once: each gets a writer that opens
# it and writes nothing (for at most 20 s), so that the copy's read waits.
file(WRITE ${WORK}/writers.sh
  "for f in \"$@\"; do timeout 20 sh -c 'exec sleep 20 > \"$1\"' sh \"$f\" </dev/null >/dev/null 2>&1 & done\n")
execute_process(COMMAND sh ${WORK}/writers.sh ${media})
execute_process(COMMAND ${PROBE} ${WORK}/dest/D001 500 ${HOST} export ${WORK}/course 1 1 --to ${WORK}/dest
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0" OR NOT out MATCHES "exit 130 after [0-9]+ ms\n$")
  message(FATAL_ERROR "export: ${out}\n${err}")
endif()
if(EXISTS ${WORK}/dest)
  file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE ${WORK}/dest ${WORK}/dest/*)
  message(FATAL_ERROR "the interrupted export left ${WORK}/dest: ${left}\n${err}")
endif()
file(GLOB left ${WORK}/tmp/*)
if(left)
  message(FATAL_ERROR "the interrupted export left ${left}")
endif()
file(REMOVE_RECURSE ${WORK})
