# Runs the commands of README's console blocks as written (from the source
# folder SOURCE, in UTC) and compares what each prints (standard output, then
# standard error) with the lines that follow it. A line "..." stands for any
# lines; a command "echo $?" prints the status of the one before, which may
# then fail. build/host/coursehost and build/listcheck/Listcheck are the programs
# HOST and LISTCHECK; /tmp/velmora-export and the fault injector example's
# /tmp/fi-settings and /tmp/fi-calls.txt are removed before and after.
set(ENV{TZ} UTC)
file(STRINGS ${SOURCE}/README.md lines ENCODING UTF-8)
set(in_block FALSE)
set(commands)
set(current "")
set(index 0)
# Each command and its expected text go into variables cmd_N and want_N.
foreach(line IN LISTS lines)
  if(line STREQUAL "```console")
    set(in_block TRUE)
  elseif(in_block AND line STREQUAL "```")
    set(in_block FALSE)
  elseif(in_block)
    if(line MATCHES "^\\$ (.*)$")
      math(EXPR index "${index} + 1")
      set(cmd_${index} "${CMAKE_MATCH_1}")
      set(want_${index} "")
    else()
      string(APPEND want_${index} "${line}\n")
    endif()
  endif()
endforeach()
if(index LESS 5)
  message(FATAL_ERROR "README.md holds only ${index} console commands")
endif()

file(REMOVE_RECURSE /tmp/velmora-export /tmp/fi-settings /tmp/fi-calls.txt)
foreach(n RANGE 1 ${index})
  # A line ending in "\" goes on in the next: CMake's list keeps the two as
  # one item, which foreach gives joined by a ";".
  string(REGEX REPLACE ";[ ]*" " " cmd_${n} "${cmd_${n}}")
  set(text "${cmd_${n}}")
  string(REPLACE "build/host/coursehost" "${HOST}" text "${text}")
  string(REPLACE "build/listcheck/Listcheck" "${LISTCHECK}" text "${text}")
  math(EXPR next "${n} + 1")
  if(text STREQUAL "echo $?")
    # The status of the command before, which may be one that fails.
    set(out "${rc}\n")
    set(err "")
    set(rc 0)
  else()
    separate_arguments(args UNIX_COMMAND "${text}")
    # Through `cmake -E env`: a command may begin with NAME=VALUE settings.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${args} WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  endif()
  # A command may fail only where README shows its status with `echo $?`.
  if(NOT rc STREQUAL "0" AND NOT "${cmd_${next}}" STREQUAL "echo $?")
    message(FATAL_ERROR "`${cmd_${n}}` exits ${rc}:\n${out}${err}")
  endif()
  set(got "${out}${err}")
  # The expected text in pieces between "..." lines, found in order.
  string(REPLACE "...\n" "\n...SPLIT...\n" marked "\n${want_${n}}")
  string(REPLACE "\n...SPLIT...\n" ";" pieces "${marked}")
  set(rest "\n${got}")
  set(first TRUE)
  foreach(piece IN LISTS pieces)
    if(piece STREQUAL "")
      set(first FALSE)
      continue()
    endif()
    string(FIND "${rest}" "${piece}" at)
    if(at EQUAL -1 OR (first AND NOT at EQUAL 0))
      message(FATAL_ERROR "`${cmd_${n}}` prints, not as README.md shows it:\n${got}\nmissing:\n${piece}")
    endif()
    string(LENGTH "${piece}" length)
    math(EXPR end "${at} + ${length}")
    string(SUBSTRING "${rest}" ${end} -1 rest)
    set(first FALSE)
  endforeach()
  if(NOT want_${n} MATCHES "\\.\\.\\.\n$" AND NOT rest STREQUAL "" AND NOT rest STREQUAL "\n")
    message(FATAL_ERROR "`${cmd_${n}}` prints more than README.md shows:\n${rest}")
  endif()
endforeach()
file(REMOVE_RECURSE /tmp/velmora-export /tmp/fi-settings /tmp/fi-calls.txt)
