# The exercise page on a recording, as a learner has it (no --screenshot):
# it gets its answer, stays open past the start limit (LIMIT seconds, set
# through VELMORA_PAGE_START_LIMIT) until the window is closed as a window
# manager closes it, then exits 0 with nothing said about its start, and
# leaves nothing in the temporary folder.
# HOST, XVFB_RUN, PROBE (close_window_probe), MOVIE, WAVE, WORK, LIMIT.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tmp)
math(EXPR wait "${LIMIT} + 15")
set(ENV{TMPDIR} ${WORK}/tmp)
set(ENV{VELMORA_PAGE_START_LIMIT} ${LIMIT})
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24" sh -c [=[
    host=$1 movie=$2 wave=$3 probe=$4 work=$5 wait=$6
    "$host" page "$movie" --recording "$wave" > "$work/out" 2> "$work/err" &
    pid=$!
    t=0
    until grep -q 'message(result|' "$work/out"; do
      kill -0 $pid 2> /dev/null || { wait $pid; echo "the page ended before its result: exit $?"; exit 1; }
      [ $t -ge 400 ] && { kill $pid; echo "no result within 400 s"; exit 1; }
      sleep 1; t=$((t + 1))
    done
    while [ $t -lt $wait ]; do
      kill -0 $pid 2> /dev/null || { wait $pid; echo "the page closed by itself after ${t} s: exit $?"; exit 1; }
      sleep 1; t=$((t + 1))
    done
    "$probe" "Course page" || { kill $pid; echo "no page window to close"; exit 1; }
    wait $pid
    echo "exit $?"
  ]=] sh ${HOST} ${MOVIE} ${WAVE} ${PROBE} ${WORK} ${wait}
  RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE errors)
file(READ ${WORK}/out out)
file(READ ${WORK}/err err)
if(NOT rc STREQUAL "0" OR NOT said MATCHES "exit 0\n$")
  message(FATAL_ERROR "${said}${errors}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT out MATCHES "^microphone: the recording [^\n]*\nFSCommand: message[(]started[)]\nFSCommand: message[(]result[|]0[|][1-7][)]\n")
  message(FATAL_ERROR "stdout is not the exercise's:\n${out}")
endif()
if(err MATCHES "coursehost" OR out MATCHES "screenshot")
  message(FATAL_ERROR "the run said:\nstdout:\n${out}\nstderr:\n${err}")
endif()
file(GLOB left ${WORK}/tmp/velmora-*/coursehost-* ${WORK}/tmp/velmora-*/*/coursehost-*)
if(left)
  message(FATAL_ERROR "left in the temporary folder: ${left}")
endif()
file(REMOVE_RECURSE ${WORK})
