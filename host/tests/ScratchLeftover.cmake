# The scratch folders of runs killed (SIGKILL) are removed by a later run;
# that of a run still at work is not. HOST runs with VELMORA_TEMP=WORK/tmp;
# a run kept at work is `mail ACCOUNT receive --password-stdin` waiting for
# its password on a FIFO that nobody writes.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tmp ${WORK}/registry ${WORK}/windows ${WORK}/mail)
file(WRITE ${WORK}/mail/waits.ini "[Mailbox]\nBase=.\nUser=pupil\n[Pop3]\nServer=localhost\nPort=110\nUser=ann\n")
set(ENV{VELMORA_TEMP} ${WORK}/tmp)
set(ENV{VELMORA_REGISTRY_DIR} ${WORK}/registry)
set(ENV{VELMORA_WINDOWS_DIR} ${WORK}/windows)
set(ENV{TZ} UTC)
set(script [=[
h=$1; w=$2
mkfifo "$w/password" || exit 10
# Starts a run that waits; prints its process id once its scratch folder is locked.
start() {
  "$h" mail "$w/mail/waits.ini" receive --password-stdin 0<>"$w/password" >/dev/null 2>&1 &
  pid=$!
  for i in $(seq 1 600); do
    [ -e "$w/tmp/coursehost-$pid/.scratch.lock" ] && { echo $pid; return 0; }
    sleep 0.05
  done
  kill -9 $pid; echo "run $pid made no locked scratch folder" >&2; return 1
}
gone=$(start) || exit 11
kill -9 "$gone"; wait "$gone" 2>/dev/null
[ -d "$w/tmp/coursehost-$gone" ] || { echo "the killed run left no folder: nothing to test" >&2; exit 12; }
live=$(start) || exit 13
"$h" --version >/dev/null || { echo "coursehost --version failed" >&2; exit 14; }
[ -d "$w/tmp/coursehost-$gone" ] && { echo "the folder of the killed run $gone stays after a later run" >&2; exit 15; }
[ -d "$w/tmp/coursehost-$live" ] || { echo "a later run removed the folder of the run $live at work" >&2; exit 16; }
# The run at work goes on: it still holds its folder.
kill -0 "$live" || { echo "the run $live at work ended" >&2; exit 17; }
kill -9 "$live"; wait "$live" 2>/dev/null
"$h" --version >/dev/null || exit 14
left=$(ls -A "$w/tmp")
[ -z "$left" ] || { echo "left in $w/tmp: $left" >&2; exit 18; }
exit 0
]=])
execute_process(COMMAND sh -c "${script}" sh ${HOST} ${WORK} RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "exit ${rc}: ${err}")
endif()
file(REMOVE_RECURSE ${WORK})
