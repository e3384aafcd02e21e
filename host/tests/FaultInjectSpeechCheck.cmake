# A failed call of `coursehost speech`: exit 1 with the file or folder and
# the cause; or, where the call's failure changed nothing, what the clean run
# printed (the driver has checked the files and the settings).
fault_told("${OUT}" "${CLEAN_OUT}" "${ERR}" "^coursehost speech: [^\n]*${WORK_RE}[^\n]*: ${ERRNO_TEXT}")
