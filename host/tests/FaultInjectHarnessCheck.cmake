# A failed call of the harness's replay and screenshot: exit 1 with the file
# and the cause; or, where the call's failure changed nothing, what the clean
# run printed (the driver has checked the files).
string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" work "${WORK}")
string(REGEX REPLACE "[0-9]+ms" "ms" out "${OUT}")
string(REGEX REPLACE "[0-9]+ms" "ms" clean "${CLEAN_OUT}")
# GTK's warnings aside.
string(REGEX REPLACE "\n?\\(coursehost:[0-9]+\\): [^\n]*\n?" "" err "${ERR}")
if(RC STREQUAL "0")
  if(NOT out STREQUAL clean)
    fault_fail("exit 0 with another result:\n${OUT}")
  endif()
elseif(NOT RC STREQUAL "1")
  fault_fail("exit ${RC}, not 1:\n${ERR}")
elseif(NOT err MATCHES "coursehost: [^\n]*${work}[^\n]*: [^\n]*${ERRNO_TEXT}")
  fault_fail("the message names not the file and ${ERRNO_TEXT}:\n${ERR}")
endif()
