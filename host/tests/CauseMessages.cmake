# Copies the sample folder EXAMPLES to WORK, spoils it as DAMAGE says, runs
# HOST with ARGS (separated by |; %WORK% stands for WORK) and checks that it
# exits 1 with exactly the line "coursehost...: MESSAGE" on standard error
# (%WORK% in MESSAGE too), and that WORK is as it was.
#   folder-db      course/D001/Content.mdb is a folder
#   damaged-db     the page of t_Packages in course/D001/Content.mdb overwritten
#   unreadable-db  course/D001/Content.mdb without read permission
#   closed-folder  a folder "closed" without write permission
#   closed-learner the folder learner/ without any permission
#   unreadable-index  a dictd index "words.index" (with its data) without read permission
#   unreadable-account  an account file "account.ini" without read permission
#   damaged-recording  speech/tea.wav overwritten with text
#   none           nothing spoilt (for ENV's causes)
# ENV: VAR=VALUE settings (separated by |, %WORK% for WORK) the program runs
# with. The permission rows, and every row with ENV, run the program as
# nobody when the test runs as root (root reads and writes anything); a test
# that cannot drop its privileges fails.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)

file(REMOVE_RECURSE ${WORK})
copy_sample(${WORK} ${EXAMPLES}/)
set(database ${WORK}/course/D001/Content.mdb)
set(prefix)
set(home)
if(DAMAGE STREQUAL "folder-db")
  file(REMOVE ${database})
  file(MAKE_DIRECTORY ${database})
elseif(DAMAGE STREQUAL "damaged-db")
  execute_process(COMMAND sh -c "printf '\\377\\377\\377\\377\\377\\377\\377\\377' | dd of='${database}' bs=1 seek=8192 conv=notrunc"
                  RESULT_VARIABLE written OUTPUT_QUIET ERROR_QUIET)
  if(NOT written STREQUAL "0")
    message(FATAL_ERROR "cannot damage ${database}")
  endif()
elseif(DAMAGE STREQUAL "closed-folder")
  file(MAKE_DIRECTORY ${WORK}/closed)
elseif(DAMAGE STREQUAL "unreadable-index")
  file(WRITE ${WORK}/words.index "pomme\tA\tF\n")
  file(WRITE ${WORK}/words.dict "apple\n")
elseif(DAMAGE STREQUAL "unreadable-account")
  file(WRITE ${WORK}/account.ini "[Mailbox]\nBase=.\nUser=pupil\n")
elseif(DAMAGE STREQUAL "damaged-recording")
  file(WRITE ${WORK}/speech/tea.wav "not a recording\n")
endif()
tree_digest(${WORK} before)
set(environment)
if(DEFINED ENV)
  string(REPLACE "%WORK%" "${WORK}" ENV "${ENV}")
  string(REPLACE "|" ";" environment "${ENV}")
endif()
if(DAMAGE MATCHES "^(folder-db|damaged-db|damaged-recording)$" OR (DAMAGE STREQUAL "none" AND NOT environment))
elseif(DAMAGE MATCHES "^(unreadable-db|closed-folder|closed-learner|unreadable-index|unreadable-account|none)$")
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    find_program(SETPRIV setpriv REQUIRED)
    set(prefix ${SETPRIV} --reuid=65534 --regid=65534 --clear-groups env)
    set(home HOME=${WORK}-home TMPDIR=${WORK}-home)
    file(REMOVE_RECURSE ${WORK}-home)
    file(MAKE_DIRECTORY ${WORK}-home)
    execute_process(COMMAND chmod -R a+rwX ${WORK} ${WORK}-home)
    # The drop itself is checked: a run that stayed root would prove nothing.
    execute_process(COMMAND ${prefix} ${home} id -u RESULT_VARIABLE dropped OUTPUT_VARIABLE newuid
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE why)
    if(NOT dropped STREQUAL "0" OR NOT newuid STREQUAL "65534")
      message(FATAL_ERROR "cannot run as nobody (uid 65534) with ${SETPRIV}: ${why}")
    endif()
  endif()
  if(DAMAGE STREQUAL "unreadable-db")
    execute_process(COMMAND chmod 000 ${database})
  elseif(DAMAGE STREQUAL "closed-folder")
    execute_process(COMMAND chmod 555 ${WORK}/closed)
  elseif(DAMAGE STREQUAL "closed-learner")
    execute_process(COMMAND chmod 000 ${WORK}/learner)
  elseif(DAMAGE STREQUAL "unreadable-index")
    execute_process(COMMAND chmod 000 ${WORK}/words.index)
  elseif(DAMAGE STREQUAL "unreadable-account")
    execute_process(COMMAND chmod 000 ${WORK}/account.ini)
  endif()
else()
  message(FATAL_ERROR "unknown DAMAGE ${DAMAGE}")
endif()
if(environment)
  if(NOT prefix)
    set(prefix env)
  endif()
  list(APPEND prefix -u VELMORA_REGISTRY_DIR -u VELMORA_WINDOWS_DIR -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY)
endif()
list(APPEND prefix ${home} ${environment})

string(REPLACE "%WORK%" "${WORK}" ARGS "${ARGS}")
string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "%WORK%" "${WORK}" MESSAGE "${MESSAGE}")
execute_process(COMMAND ${prefix} ${HOST} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "1")
  message(FATAL_ERROR "exit ${rc}, expected 1\nstdout:\n${out}\nstderr:\n${err}")
endif()
string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" want "${MESSAGE}")
if(NOT err MATCHES "^coursehost[a-z ]*: ${want}\n$")
  message(FATAL_ERROR "stderr is not\ncoursehost: ${MESSAGE}\nbut\n${err}")
endif()
execute_process(COMMAND chmod -R u+rwX ${WORK})
tree_digest(${WORK} after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the run changed ${WORK}")
endif()
file(REMOVE_RECURSE ${WORK} ${WORK}-home)
