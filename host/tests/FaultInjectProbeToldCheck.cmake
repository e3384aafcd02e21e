# A failed save of the probe told by the common rule, fault_told(): exit 1
# with the file and the cause, or exit 0 with the clean run's output and,
# the file being kept, a warning naming it.
fault_told("${OUT}" "${CLEAN_OUT}" "${ERR}" "^probe: cannot save ${WORK_RE}/kept/file[.]txt: ${ERRNO_TEXT}\n$")
