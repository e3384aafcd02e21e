# Two `coursehost export` runs (HOST) of the sample course in EXAMPLES into
# one fresh folder, started together, ROUNDS times: each round, one run
# exports and the other is refused (another export is running there, or the
# folder holds its export already), and the folder then holds what a single
# export makes, nothing less and nothing more (no lock, no mark).
include(${CMAKE_CURRENT_LIST_DIR}/ExportDigest.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(arguments export ${EXAMPLES}/course 1 1 2 --to)
execute_process(COMMAND ${HOST} ${arguments} ${WORK}/alone RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "the export alone: exit ${rc}\n${out}${err}")
endif()
export_digest(${WORK}/alone alone)
file(REMOVE_RECURSE ${WORK}/alone)

set(refused "^coursehost export: (another export into [^\n]*/together is running [(]it holds [^\n]*/together/[.]export[.]lock[)]: wait for its end, or export into another folder|[^\n]*/together/D001 holds an export already [(]its Content[.]mdb[)]. export into another folder)\n$")
# Both runs start from one shell, their outputs in files.
set(pair [=[
h=$1; shift; w=$1; shift
for n in 1 2; do ( "$h" "$@" >"$w/out$n" 2>"$w/err$n"; echo $? >"$w/rc$n" ) & done
wait
]=])
foreach(round RANGE 1 ${ROUNDS})
  set(dir ${WORK}/together)
  file(REMOVE_RECURSE ${dir})
  execute_process(COMMAND sh -c "${pair}" sh ${HOST} ${WORK} ${arguments} ${dir} RESULT_VARIABLE ran TIMEOUT 600)
  if(NOT ran STREQUAL "0")
    message(FATAL_ERROR "round ${round}: the two runs did not end: ${ran}")
  endif()
  set(exported 0)
  foreach(n 1 2)
    file(READ ${WORK}/rc${n} rc)
    file(READ ${WORK}/out${n} out)
    file(READ ${WORK}/err${n} err)
    string(STRIP "${rc}" rc)
    if(rc STREQUAL "0" AND err STREQUAL "" AND out MATCHES "\nexported: 2 package[(]s[)] of discipline 1 into [^\n]*/together/D001\n$")
      math(EXPR exported "${exported} + 1")
    elseif(NOT (rc STREQUAL "1" AND out STREQUAL "" AND err MATCHES "${refused}"))
      message(FATAL_ERROR "round ${round}, run ${n}: exit ${rc}, neither an export nor a refusal naming the other:\nstdout:\n${out}\nstderr:\n${err}")
    endif()
  endforeach()
  if(NOT exported EQUAL 1)
    message(FATAL_ERROR "round ${round}: ${exported} of the two runs exported, not one")
  endif()
  export_digest(${dir} together)
  if(NOT together STREQUAL alone)
    message(FATAL_ERROR "round ${round}: the folder is not what one export makes:\n${together}\n-- one export alone:\n${alone}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
