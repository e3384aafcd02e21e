# Two `coursehost harness LEARNER --replay --screenshot` runs (HOST) on one
# learner, started together on one virtual display (XVFB_RUN), ROUNDS times,
# each round on a fresh copy of the sample course and learner in WORK: one
# run ends ("closed", exit 0), the other is refused at once naming the
# lock of the first, and the learner's trace files hold the lines of one run
# alone, whole (their durations left out), the learner's folder no lock.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)

# The traces of the learner folder, durations left out.
function(trace_view learner out)
  set(view "")
  foreach(name Trace.dgn ActTrace.dgn)
    file(GLOB_RECURSE found ${learner}/*${name})
    foreach(file IN LISTS found)
      file(READ ${file} text)
      string(REGEX REPLACE "[0-9]+ms" "ms" text "${text}")
      string(REGEX REPLACE "duration : [0-9]+" "duration : " text "${text}")
      file(RELATIVE_PATH shown ${learner} ${file})
      string(APPEND view "== ${shown}\n${text}")
    endforeach()
  endforeach()
  set(${out} "${view}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{NO_AT_BRIDGE} 1)
set(ENV{GSETTINGS_BACKEND} memory)
# The runs start from one shell under one display, their outputs in files.
set(pair [=[
h=$1; w=$2; n=$3
for i in $(seq 1 "$n"); do
  ( "$h" harness "$w/learner" --replay --screenshot "$w/shot$i.png" >"$w/out$i" 2>"$w/err$i"; echo $? >"$w/rc$i" ) &
done
wait
]=])

# One run alone: the traces it leaves.
copy_sample(${WORK} ${EXAMPLES}/course ${EXAMPLES}/learner)
execute_process(COMMAND ${XVFB_RUN} -a -s "-nolisten tcp -screen 0 1024x768x24" sh -c "${pair}" sh ${HOST} ${WORK} 1
                RESULT_VARIABLE ran TIMEOUT 300)
file(READ ${WORK}/rc1 rc)
string(STRIP "${rc}" rc)
if(NOT ran STREQUAL "0" OR NOT rc STREQUAL "0")
  file(READ ${WORK}/err1 err)
  message(FATAL_ERROR "the run alone: exit ${rc} (${ran})\n${err}")
endif()
trace_view(${WORK}/learner alone)
if(NOT alone MATCHES "== [^\n]*Trace[.]dgn\n[^\n]")
  message(FATAL_ERROR "the run alone left no trace lines:\n${alone}")
endif()

set(refused "^coursehost: another harness run is working on the learner [^\n]*/learner [(]it holds [^\n]*/learner/[.]harness[.]lock[)]: wait for its end\n$")
foreach(round RANGE 1 ${ROUNDS})
  file(REMOVE_RECURSE ${WORK}/course ${WORK}/learner)
  copy_sample(${WORK} ${EXAMPLES}/course ${EXAMPLES}/learner)
  execute_process(COMMAND ${XVFB_RUN} -a -s "-nolisten tcp -screen 0 1024x768x24" sh -c "${pair}" sh ${HOST} ${WORK} 2
                  RESULT_VARIABLE ran TIMEOUT 300)
  if(NOT ran STREQUAL "0")
    message(FATAL_ERROR "round ${round}: the two runs did not end: ${ran}")
  endif()
  set(closed 0)
  foreach(n 1 2)
    file(READ ${WORK}/rc${n} rc)
    file(READ ${WORK}/out${n} out)
    file(READ ${WORK}/err${n} err)
    string(STRIP "${rc}" rc)
    # GTK's warnings and the leak checker's count of suppressions aside.
    string(REGEX REPLACE "\n?\\(coursehost:[0-9]+\\): [^\n]*\n?" "" err "${err}")
    string(REGEX REPLACE "-+\nSuppressions used:.*$" "" err "${err}")
    if(rc STREQUAL "0" AND err STREQUAL "" AND out MATCHES "\nclosed\n$")
      math(EXPR closed "${closed} + 1")
    elseif(NOT (rc STREQUAL "1" AND out STREQUAL "" AND err MATCHES "${refused}"))
      message(FATAL_ERROR "round ${round}, run ${n}: exit ${rc}, neither a whole run nor a refusal naming the other:\nstdout:\n${out}\nstderr:\n${err}")
    endif()
  endforeach()
  if(NOT closed EQUAL 1)
    message(FATAL_ERROR "round ${round}: ${closed} of the two runs ended whole, not one")
  endif()
  trace_view(${WORK}/learner together)
  if(NOT together STREQUAL alone)
    message(FATAL_ERROR "round ${round}: the traces are not those of one run:\n${together}\n-- one run alone:\n${alone}")
  endif()
  if(EXISTS ${WORK}/learner/.harness.lock)
    message(FATAL_ERROR "round ${round}: the lock is left in ${WORK}/learner")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
