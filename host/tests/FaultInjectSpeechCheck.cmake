# A failed call of `coursehost speech`: exit 1 with the file or folder and
# the cause. A run that exits 0 after it printed what the clean run printed
# and says on standard error how it made good: a warning naming a file or
# folder under WORK and the cause (the driver has checked the files and the
# settings). Exit 0 without a word is a failure told as success.
fault_told("${OUT}" "${CLEAN_OUT}" "${ERR}" "^coursehost speech: [^\n]*${WORK_RE}[^\n]*: ${ERRNO_TEXT}")
if(RC STREQUAL "0" AND NOT ERR MATCHES "(^|\n)coursehost speech: warning: [^\n]*${WORK_RE}[^\n]*: ${ERRNO_TEXT}\n")
  fault_fail("exit 0 with no warning naming the file and ${ERRNO_TEXT}:\n${ERR}")
endif()
