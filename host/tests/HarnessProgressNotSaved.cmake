# Learner files not saved while the harness runs: `coursehost harness
# WORK/learner --replay --screenshot` (HOST under XVFB_RUN) with one counted
# call failed by the fault injector (INJECT), a row each:
#   unload     the last call on Progress.dgn (its putting in place as the
#              learner is unloaded), the progress saved once an hour: a
#              warning that Progress.dgn is not saved, with the cause;
#              Progress.dgn is none, as before, or that of an earlier save of
#              the run (when the machine's tick count passed the hour):
#              whole, the next run reads it and saves it;
#   old-copy   the removal of the old SyntProf.dgn's copy kept while the
#              activity's files are saved together: it is removed at a later
#              try, with a warning naming it and the cause;
#   early-*    the first putting in place of Progress.dgn or SyntProf.dgn
#              (rebuilt for the first choice, before the activity), the
#              progress saved at each update: the run goes on with them in
#              memory and saves them again; a warning that the file failed
#              once and was made good at a later try, with the cause.
# Each run keeps its work and exits 0; after the unload row the next run
# saves the progress.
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

# counted(frequency): the learner with its progress saved every FREQUENCY
# minutes, none saved yet, in WORK/start-FREQUENCY, and the calls of a run
# from there, counted in WORK/calls-FREQUENCY.
function(counted frequency)
  file(REMOVE_RECURSE ${WORK}/learner ${WORK}/course ${WORK}/shot.png)
  copy_sample(${WORK} ${EXAMPLES}/course ${EXAMPLES}/learner)
  file(WRITE ${WORK}/learner/Diag/Paramtrs.dgn "[Keys]\r\nFileStorageFrequency=${frequency}\r\n")
  file(MAKE_DIRECTORY ${WORK}/start-${frequency})
  file(COPY ${WORK}/learner DESTINATION ${WORK}/start-${frequency})
  set(ENV{LD_PRELOAD} ${INJECT})
  set(ENV{VELMORA_FAULT_COUNT} ${WORK}/calls-${frequency})
  run(counted)
endfunction()

# row(name frequency select first|last warning): the first or last counted
# call matching SELECT failed; WARNING the line the run prints. The unload
# row has one more run after, which saves the progress.
function(row name frequency select which warning)
  file(STRINGS ${WORK}/calls-${frequency} calls REGEX "${select}")
  list(LENGTH calls n)
  if(n EQUAL 0)
    message(FATAL_ERROR "${name}: no counted call matches ${select}: ${WORK}/calls-${frequency}")
  endif()
  if(which STREQUAL "first")
    list(GET calls 0 call)
  else()
    list(GET calls -1 call)
  endif()
  string(REGEX REPLACE "^([0-9]+) .*$" "\\1" at "${call}")

  file(REMOVE_RECURSE ${WORK}/learner ${WORK}/shot.png)
  file(COPY ${WORK}/start-${frequency}/learner DESTINATION ${WORK})
  set(ENV{LD_PRELOAD} ${INJECT})
  set(ENV{VELMORA_FAULT_AT} ${at})
  run(failed)
  string(REGEX REPLACE "\n?\\(coursehost:[0-9]+\\): [^\n]*\n?" "" err "${err_failed}")
  if(NOT err MATCHES "^${warning}\n$")
    message(FATAL_ERROR "${name}: call ${call} failed: not the warning ${warning}:\n${err_failed}")
  endif()
  if(NOT out_failed MATCHES "\nclosed\n$")
    message(FATAL_ERROR "${name}: call ${call} failed: the run did not end as a clean one:\n${out_failed}")
  endif()
  file(GLOB left ${WORK}/learner/Diag/.*.old)
  if(left)
    message(FATAL_ERROR "${name}: call ${call} failed: left behind: ${left}")
  endif()
  if(NOT name STREQUAL "unload")
    return()
  endif()
  file(REMOVE ${WORK}/shot.png)
  run(next)
  if(NOT EXISTS ${WORK}/learner/Diag/Progress.dgn)
    message(FATAL_ERROR "${name}: the run after saved no Progress.dgn")
  endif()
  string(REGEX REPLACE "\n?\\(coursehost:[0-9]+\\): [^\n]*\n?" "" err "${err_next}")
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "${name}: the run after is not a clean one:\n${err_next}")
  endif()
endfunction()

string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" work_re "${WORK}")
counted(60)
counted(0)
set(diag_re "${work_re}/learner/Diag")
set(cause "cannot be saved: Input/output error")
row(unload 60 "Progress[.]dgn" last
    "coursehost harness: warning: a learner file is not saved: ${diag_re}/Progress[.]dgn: ${cause}")
row(early-progress 0 "^[0-9]+ link [^ ]+ -> .*/Diag/Progress[.]dgn$" first
    "coursehost harness: warning: a learner file failed once, made good at a later try: ${diag_re}/Progress[.]dgn: ${cause}")
row(early-synthetic 0 "^[0-9]+ link [^ ]+ -> .*/Diag/SyntProf[.]dgn$" first
    "coursehost harness: warning: a learner file failed once, made good at a later try: ${diag_re}/SyntProf[.]dgn: ${cause}")
row(old-copy 0 "^[0-9]+ unlink .*/Diag/[.]SyntProf[.]dgn[.][0-9a-f]+[.]old$" first
    "coursehost harness: warning: a learner file failed once, made good at a later try: ${diag_re}/[.]SyntProf[.]dgn[.][0-9a-f]+[.]old: cannot be removed: Input/output error")
file(REMOVE_RECURSE ${WORK})
