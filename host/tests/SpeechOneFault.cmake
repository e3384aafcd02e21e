# The speech road, or the page's exercise, with one call failed by the fault
# injector (INJECT): a run from a fresh WORK counts the calls, then a run
# from a fresh WORK again has the first or last counted call whose line
# matches CALL_REGEX ("fsync WORK/registry$", WORK standing for the folder)
# failed (WHICH first or last), with EIO.
# Given (-D): HOST, INJECT, WAVE, MODE (speech or page; the page under
# XVFB_RUN with MOVIE), CALL_REGEX, WHICH, EXPECTED_RC, and ERROR_REGEX that
# standard error must match (WORK standing for the folder as above). A
# run that exits 0 prints what the counted run printed.
include(${CMAKE_CURRENT_LIST_DIR}/FaultInjectEnv.cmake)
string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" work_re "${WORK}")
string(REPLACE "WORK" "${work_re}" call_re "${CALL_REGEX}")
string(REPLACE "WORK" "${work_re}" error_re "${ERROR_REGEX}")
set(ENV{VELMORA_TEMP} ${WORK}/tmp)
set(ENV{VELMORA_REGISTRY_DIR} ${WORK}/registry)
set(ENV{VELMORA_WINDOWS_DIR} ${WORK}/windows)
set(ENV{TZ} UTC)
set(ENV{NO_AT_BRIDGE} 1)
set(ENV{GSETTINGS_BACKEND} memory)
get_filename_component(program ${HOST} NAME)
set(ENV{VELMORA_FAULT_PROGRAM} ${program})
set(ENV{VELMORA_FAULT_UNDER} ${WORK})
fault_inject_env()
if(MODE STREQUAL "page")
  set(command ${XVFB_RUN} -a -s "-nolisten tcp -screen 0 1024x768x24" ${HOST} page ${MOVIE} --recording ${WAVE}
      --screenshot ${WORK}/shot.png)
else()
  set(command ${HOST} speech ${WAVE} apple orange banana)
endif()

# run(name [AT]): from a fresh WORK, into rc_<name>, out_<name>, err_<name>.
macro(run name)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK}/tmp)
  set(ENV{LD_PRELOAD} ${INJECT})
  set(ENV{VELMORA_FAULT_COUNT} ${WORK}/calls-${name})
  if(${ARGC} GREATER 1)
    set(ENV{VELMORA_FAULT_AT} ${ARGV1})
  endif()
  execute_process(COMMAND ${command} WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE rc_${name} OUTPUT_VARIABLE out_${name} ERROR_VARIABLE err_${name} TIMEOUT 300)
  unset(ENV{LD_PRELOAD})
  unset(ENV{VELMORA_FAULT_AT})
  unset(ENV{VELMORA_FAULT_COUNT})
  # The page's log lines ("(coursehost:123): Gtk-WARNING ...") are not ours.
  string(REGEX REPLACE "\n?\\(coursehost:[0-9]+\\): [^\n]*\n?" "" err_${name} "${err_${name}}")
endmacro()

run(counted)
if(NOT rc_counted STREQUAL "0")
  message(FATAL_ERROR "the counted run: exit ${rc_counted}\n${out_counted}${err_counted}")
endif()
file(STRINGS ${WORK}/calls-counted lines)
set(calls)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9]+ ${call_re}")
    list(APPEND calls "${line}")
  endif()
endforeach()
if(NOT calls)
  message(FATAL_ERROR "no counted call matches ${CALL_REGEX}:\n${lines}")
endif()
if(WHICH STREQUAL "last")
  list(GET calls -1 call)
else()
  list(GET calls 0 call)
endif()
string(REGEX REPLACE "^([0-9]+) .*$" "\\1" at "${call}")

run(failed ${at})
if(NOT rc_failed STREQUAL EXPECTED_RC)
  message(FATAL_ERROR "call ${call} failed: exit ${rc_failed}, not ${EXPECTED_RC}\n${out_failed}${err_failed}")
endif()
if(NOT err_failed MATCHES "${error_re}")
  message(FATAL_ERROR "call ${call} failed: standard error does not match ${ERROR_REGEX}:\n${err_failed}")
endif()
# The page's screen and score may differ between runs: only the speech road's result is compared.
if(rc_failed STREQUAL "0" AND MODE STREQUAL "speech" AND NOT out_failed STREQUAL out_counted)
  message(FATAL_ERROR "call ${call} failed: exit 0 with another result:\n${out_failed}")
endif()
file(REMOVE_RECURSE ${WORK})
