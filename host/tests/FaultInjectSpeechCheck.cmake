# A failed call of `coursehost speech`: exit 1 with the file or folder and
# the cause; or exit 0 with what the clean run printed, after a failed call
# on what the user keeps (the recording, the engine's settings and lock, the
# settings store) only with a warning naming it and the cause (fault_told).
fault_told("${OUT}" "${CLEAN_OUT}" "${ERR}" "^coursehost speech: [^\n]*${WORK_RE}[^\n]*: ${ERRNO_TEXT}")
