# Ctrl-C while `coursehost demo` (HOST) copies and works on its scratch folder,
# and while `coursehost export` copies a media file: each ends with exit 130,
# its scratch folder removed and the half export removed. PROBE sends the
# signal.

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

# The course with its first video a large file (sparse, 1 GiB): the export
# is still copying it a tenth of a second after its folder is made.
copy_sample(${WORK} ${EXAMPLES}/course)
set(video ${WORK}/course/D001/C0000/r0000040/Q3/v0000001.mpg)
file(REMOVE ${video})
execute_process(COMMAND truncate -s 1G ${video} RESULT_VARIABLE made)
if(NOT made STREQUAL "0")
  message(FATAL_ERROR "cannot make the large video ${video}")
endif()
execute_process(COMMAND ${PROBE} ${WORK}/dest/D001/C0000/r0000040/Q3 100 ${HOST} export ${WORK}/course 1 1 --to ${WORK}/dest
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
