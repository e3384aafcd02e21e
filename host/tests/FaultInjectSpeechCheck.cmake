# A failed call of `coursehost speech`: exit 1 with the file or folder and
# the cause; or, where the call's failure changed nothing, what the clean run
# printed (the driver has checked the files and the settings).
string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" work "${WORK}")
if(RC STREQUAL "0")
  if(NOT OUT STREQUAL CLEAN_OUT)
    fault_fail("exit 0 with another result:\n${OUT}")
  endif()
elseif(NOT RC STREQUAL "1")
  fault_fail("exit ${RC}, not 1:\n${ERR}")
elseif(NOT ERR MATCHES "^coursehost speech: [^\n]*${work}[^\n]*: ${ERRNO_TEXT}")
  fault_fail("the message names not the file and ${ERRNO_TEXT}:\n${ERR}")
endif()
