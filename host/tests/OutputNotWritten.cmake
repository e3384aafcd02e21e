# Each command whose result goes to standard output, run as built with
# standard output on /dev/full, and those of PIPE_CASES also into a pipe whose
# reader has gone: each exits 1 (no signal) with standard error the one line
# "coursehost CMD: cannot write to standard output: CAUSE", so that the run
# did its work but for the output.
#
# Given (-D): HOST, WORK (made anew with a copy of the sample's course/ and
# mail/ before each run), EXAMPLES (the sample folder), CASES: rows
# "name|argument|argument..." apart by ^, %WORK% and %EXAMPLES% in an
# argument standing for those folders; the name a row's message starts with
# is "coursehost" and its first argument where that is a command.
# PIPE_CASES: the names of the rows also run into the pipe, apart by ^.
cmake_minimum_required(VERSION 3.25)
foreach(required HOST WORK EXAMPLES CASES PIPE_CASES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "OutputNotWritten.cmake: ${required} not given")
  endif()
endforeach()
find_program(BASH bash REQUIRED)
set(ENV{TZ} UTC)
set(ENV{VELMORA_TEMP} ${WORK}/tmp)
set(ENV{VELMORA_REGISTRY_DIR} ${WORK}/registry)
set(ENV{VELMORA_WINDOWS_DIR} ${WORK}/windows)
set(failures "")
set(commands demo conjugate export dict grammar page harness speech mailbox mail help)
string(REPLACE "^" ";" CASES "${CASES}")
string(REPLACE "^" ";" PIPE_CASES "${PIPE_CASES}")
foreach(row IN LISTS CASES)
  string(REPLACE "|" ";" args "${row}")
  list(POP_FRONT args name)
  list(TRANSFORM args REPLACE "%WORK%" "${WORK}")
  list(TRANSFORM args REPLACE "%EXAMPLES%" "${EXAMPLES}")
  set(who "coursehost")
  list(GET args 0 first)
  if(first IN_LIST commands)
    set(who "coursehost ${first}")
  endif()
  set(runs full)
  if(name IN_LIST PIPE_CASES)
    list(APPEND runs pipe)
  endif()
  foreach(run IN LISTS runs)
    # Every run from the same start.
    file(REMOVE_RECURSE ${WORK})
    file(MAKE_DIRECTORY ${WORK}/tmp)
    file(COPY ${EXAMPLES}/mail ${EXAMPLES}/course DESTINATION ${WORK})
    if(run STREQUAL "full")
      execute_process(COMMAND ${HOST} ${args} RESULT_VARIABLE rc OUTPUT_FILE /dev/full ERROR_VARIABLE err)
      set(cause "No space left on device")
    else()
      # The reader has gone before the first write.
      execute_process(COMMAND ${BASH} -c "(sleep 0.3; exec \"$@\") | true; exit \${PIPESTATUS[0]}" run ${HOST} ${args}
                      RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
      set(cause "Broken pipe")
    endif()
    string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" who_re "${who}")
    if(NOT rc STREQUAL "1")
      string(APPEND failures "${name} (${run}): exit ${rc}, not 1:\n${err}\n")
    elseif(NOT err STREQUAL "${who}: cannot write to standard output: ${cause}\n")
      string(APPEND failures "${name} (${run}): standard error is not '${who}: cannot write to standard output: ${cause}':\n${err}\n")
    endif()
    if(EXISTS ${WORK}/tmp)
      file(GLOB left ${WORK}/tmp/*)
      if(left)
        string(APPEND failures "${name} (${run}): left in the temporary folder: ${left}\n")
      endif()
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
