# A failed save of the probe: exit 1 with the file and the cause.
if(NOT RC STREQUAL "1")
  fault_fail("exit ${RC}, not 1")
elseif(NOT ERR MATCHES "^probe: cannot save ${WORK_RE}/kept/file[.]txt: ${ERRNO_TEXT}\n$")
  fault_fail("the message names not the file and ${ERRNO_TEXT}: ${ERR}")
endif()
