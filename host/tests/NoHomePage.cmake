# Under a display, with a HOME where nothing can be made (as nobody when the
# test runs as root): the exercise page on a recording (MODE page) and the
# demo (MODE demo, on a copy of EXAMPLES) end with the real cause, the
# settings folder that cannot be made and VELMORA_REGISTRY_DIR, exit 1, no
# false "unsupported" box, and nothing left in the temporary folder.
# HOST, XVFB_RUN, MOVIE, WAVE, EXAMPLES, WORK, MODE.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tmp)
set(prefix env)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  find_program(SETPRIV setpriv REQUIRED)
  set(prefix ${SETPRIV} --reuid=65534 --regid=65534 --clear-groups env)
  execute_process(COMMAND ${prefix} id -u RESULT_VARIABLE dropped OUTPUT_VARIABLE newuid
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE why)
  if(NOT dropped STREQUAL "0" OR NOT newuid STREQUAL "65534")
    message(FATAL_ERROR "cannot run as nobody (uid 65534) with ${SETPRIV}: ${why}")
  endif()
endif()
if(MODE STREQUAL "page")
  set(args page ${MOVIE} --recording ${WAVE})
  set(cause "the pronunciation exercise cannot run: ")
elseif(MODE STREQUAL "demo")
  copy_sample(${WORK}/sample ${EXAMPLES}/)
  set(args demo ${WORK}/sample)
  set(cause "")
else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
execute_process(COMMAND chmod -R a+rwX ${WORK})
tree_digest(${WORK} before)
# HOME=/: no settings folder can be made there, by nobody or by a user.
execute_process(
  COMMAND ${prefix} -u VELMORA_REGISTRY_DIR -u VELMORA_WINDOWS_DIR -u XDG_DATA_HOME HOME=/ TMPDIR=${WORK}/tmp
          ${XVFB_RUN} -a -s "-screen 0 1024x768x24" ${HOST} ${args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
if(NOT rc STREQUAL "1")
  message(FATAL_ERROR "exit ${rc}, expected 1\nstdout:\n${out}\nstderr:\n${err}")
endif()
# The program's one line on standard error (the libraries' own lines of a
# machine without sound card or writable HOME aside) is the cause.
string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" want "${cause}")
string(REGEX MATCHALL "(^|\n)coursehost[^\n]*" said "${err}")
list(LENGTH said lines)
if(NOT lines EQUAL 1 OR NOT err MATCHES "(^|\n)coursehost: ${want}the speech engine cannot be made known to the speech control: [^\n]*/[.]local[^\n]*VELMORA_REGISTRY_DIR[^\n]*\n")
  message(FATAL_ERROR "stderr does not give the cause alone:\n${err}")
endif()
if(out MATCHES "unsupported" OR err MATCHES "unsupported")
  message(FATAL_ERROR "a false cause:\n${out}\n${err}")
endif()
file(GLOB left LIST_DIRECTORIES true ${WORK}/tmp/velmora-*/*)
if(left)
  message(FATAL_ERROR "left in the temporary folder: ${left}")
endif()
file(REMOVE_RECURSE ${WORK}/tmp)
file(MAKE_DIRECTORY ${WORK}/tmp)
execute_process(COMMAND chmod -R a+rwX ${WORK})
tree_digest(${WORK} after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the run changed ${WORK}")
endif()
file(REMOVE_RECURSE ${WORK})
