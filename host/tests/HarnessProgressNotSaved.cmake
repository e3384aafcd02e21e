# The learner's progress not saved as the learner is unloaded: `coursehost
# harness WORK/learner --replay --screenshot` (HOST under XVFB_RUN) with the
# last counted call on Progress.dgn (its putting in place) failed by the
# fault injector (INJECT). The run keeps its work and exits 0 with a warning
# naming Progress.dgn and the cause; Progress.dgn is none, as before, or that
# of an earlier save of the run (when the machine's tick count passed the
# hour): whole, the next run reads it and saves it.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/FaultInjectEnv.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tmp ${WORK}/registry ${WORK}/windows)
set(ENV{VELMORA_TEMP} ${WORK}/tmp)
set(ENV{VELMORA_REGISTRY_DIR} ${WORK}/registry)
set(ENV{VELMORA_WINDOWS_DIR} ${WORK}/windows)
set(ENV{TZ} UTC)
set(ENV{NO_AT_BRIDGE} 1)
set(ENV{GSETTINGS_BACKEND} memory)
get_filename_component(program ${HOST} NAME)
set(ENV{VELMORA_FAULT_PROGRAM} ${program})
fault_inject_env()

# run(name): the harness on WORK/learner into rc_<name>, out_<name>, err_<name>.
macro(run name)
  execute_process(COMMAND ${XVFB_RUN} -a -s "-nolisten tcp -screen 0 1024x768x24" ${HOST} harness ${WORK}/learner
                          --replay --screenshot ${WORK}/shot.png
                  RESULT_VARIABLE rc_${name} OUTPUT_VARIABLE out_${name} ERROR_VARIABLE err_${name} TIMEOUT 300)
  unset(ENV{LD_PRELOAD})
  unset(ENV{VELMORA_FAULT_AT})
  unset(ENV{VELMORA_FAULT_COUNT})
  if(NOT rc_${name} STREQUAL "0")
    message(FATAL_ERROR "the ${name} run: exit ${rc_${name}}\n${out_${name}}${err_${name}}")
  endif()
endmacro()

# A learner with a progress saved once an hour, none saved yet.
copy_sample(${WORK} ${EXAMPLES}/course ${EXAMPLES}/learner)
file(WRITE ${WORK}/learner/Diag/Paramtrs.dgn "[Keys]\r\nFileStorageFrequency=60\r\n")
file(COPY ${WORK}/learner DESTINATION ${WORK}/start)

# The calls of a run from there, counted.
set(ENV{LD_PRELOAD} ${INJECT})
set(ENV{VELMORA_FAULT_COUNT} ${WORK}/calls)
run(counted)
file(STRINGS ${WORK}/calls calls REGEX "Progress[.]dgn")
list(LENGTH calls n)
if(n EQUAL 0)
  message(FATAL_ERROR "no counted call on Progress.dgn: ${WORK}/calls")
endif()
list(GET calls -1 last)
string(REGEX REPLACE "^([0-9]+) .*$" "\\1" at "${last}")

# The same run with that call failed.
file(REMOVE_RECURSE ${WORK}/learner ${WORK}/shot.png)
file(COPY ${WORK}/start/learner DESTINATION ${WORK})
set(ENV{LD_PRELOAD} ${INJECT})
set(ENV{VELMORA_FAULT_AT} ${at})
run(failed)
string(REGEX REPLACE "\n?\\(coursehost:[0-9]+\\): [^\n]*\n?" "" err "${err_failed}")
string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" work_re "${WORK}")
if(NOT err MATCHES "^coursehost harness: warning: a learner file is not saved: ${work_re}/learner/Diag/Progress[.]dgn: cannot be saved: Input/output error\n$")
  message(FATAL_ERROR "call ${last} failed: no warning naming Progress.dgn and the cause:\n${err_failed}")
endif()
if(NOT out_failed MATCHES "\nclosed\n$")
  message(FATAL_ERROR "call ${last} failed: the run did not end as a clean one:\n${out_failed}")
endif()
file(REMOVE ${WORK}/shot.png)
run(next)
if(NOT EXISTS ${WORK}/learner/Diag/Progress.dgn)
  message(FATAL_ERROR "the run after saved no Progress.dgn")
endif()
file(REMOVE_RECURSE ${WORK})
