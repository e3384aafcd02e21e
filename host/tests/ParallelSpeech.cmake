# Runs of the speech control at the same moment, as a user meets them (two
# terminals, a `speech` command beside the page's exercise): each sets up the
# same engine settings of the user, and each must give its own result.
#   HOST      the course host
#   WAVE      a recording of "orange"
#   WORK      a folder of the test's own (made anew)
#   ROUNDS    rounds of three `speech` runs started together; even rounds
#             start with no settings, odd ones with settings whose entry of
#             the control's database names another folder (one run rewrites
#             them while the others read)
#   EXERCISE  the page's exercise, with TEA its recording and XVFB_RUN: the
#             page runs headless while rounds of three `speech` runs follow
#             one another (at most ROUNDS) until it ends
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/registry ${WORK}/windows ${WORK}/runs)
set(ENV{VELMORA_REGISTRY_DIR} ${WORK}/registry)
set(ENV{VELMORA_WINDOWS_DIR} ${WORK}/windows)

set(speech_out "^\"[^\n]*orange.wav\" recognised among apple.orange.banana .AME.:\nresult: index 1, text orange, score [1-7]\nrecording: [0-9]+ ms after trimming, waveform 400 digits, pitch 400 digits\n$")
set(page_out "^microphone: the recording [^\n]*tea.wav\nFSCommand: message[(]started[)]\nFSCommand: message[(]result[|]0[|][1-7][)]\nscreenshot: ")

# Checks the run NAME's files against the output expected.
function(check name expected)
  foreach(part rc out err)
    if(NOT EXISTS ${WORK}/runs/${name}.${part})
      message(FATAL_ERROR "run ${name} left no ${part}")
    endif()
    file(READ ${WORK}/runs/${name}.${part} ${part})
  endforeach()
  string(STRIP "${rc}" rc)
  if(NOT rc STREQUAL "0" OR NOT out MATCHES "${expected}")
    message(FATAL_ERROR "run ${name}: exit ${rc}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
endfunction()

# Shell text of a round (the shell's $round): three `speech` runs started
# together, r<round>_<i> their files, waited for.
set(round_text [=[
pids=""
for i in 1 2 3; do
  ("$HOST" speech "$WAVE" apple orange banana >"$RUNS/r${round}_$i.out" 2>"$RUNS/r${round}_$i.err"; echo $? >"$RUNS/r${round}_$i.rc") &
  pids="$pids $!"
done
wait $pids
]=])

set(ENV{HOST} ${HOST})
set(ENV{WAVE} ${WAVE})
set(ENV{RUNS} ${WORK}/runs)
math(EXPR last "${ROUNDS} - 1")
foreach(round RANGE 0 ${last})
  file(REMOVE_RECURSE ${WORK}/windows/Asr1602)
  math(EXPR odd "${round} % 2")
  if(odd)
    file(WRITE ${WORK}/windows/Asr1602/asrapi.ini "[Databases]\r\nNbrOfDatabases=1\r\nDBDir1Name=Velnet\r\nDBDir1=C:\\Elsewhere\\\r\n")
  endif()
  execute_process(COMMAND sh -c "round=${round}\n${round_text}")
  foreach(i RANGE 1 3)
    check(r${round}_${i} "${speech_out}")
  endforeach()
endforeach()

if(DEFINED EXERCISE)
  file(REMOVE_RECURSE ${WORK}/windows/Asr1602 ${WORK}/runs)
  file(MAKE_DIRECTORY ${WORK}/runs)
  set(ENV{XVFB_RUN} ${XVFB_RUN})
  set(ENV{EXERCISE} ${EXERCISE})
  set(ENV{TEA} ${TEA})
  set(ENV{ROUNDS} ${ROUNDS})
  string(CONCAT text [=[
("$XVFB_RUN" -a -s '-screen 0 1024x768x24' "$HOST" page "$EXERCISE" --recording "$TEA" --screenshot "$RUNS/page.png" >"$RUNS/page.out" 2>"$RUNS/page.err"; echo $? >"$RUNS/page.rc") &
page=$!
round=0
while kill -0 $page 2>/dev/null && [ $round -lt "$ROUNDS" ]; do
]=] "${round_text}" [=[
  round=$((round + 1))
done
wait $page
echo $round >"$RUNS/beside"
]=])
  execute_process(COMMAND sh -c "${text}")
  check(page "${page_out}")
  file(READ ${WORK}/runs/beside rounds)
  string(STRIP "${rounds}" rounds)
  if(NOT rounds GREATER 0)
    message(FATAL_ERROR "no speech run beside the page's exercise")
  endif()
  math(EXPR last "${rounds} - 1")
  foreach(round RANGE 0 ${last})
    foreach(i RANGE 1 3)
      check(r${round}_${i} "${speech_out}")
    endforeach()
  endforeach()
  message(STATUS "${rounds} round(s) of three speech runs beside the page's exercise")
endif()
