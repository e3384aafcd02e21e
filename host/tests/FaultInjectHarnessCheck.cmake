# A failed call of the harness's replay and screenshot: exit 1 with the file
# and the cause; or, where the call's failure changed nothing, what the clean
# run printed (the driver has checked the files).
string(REGEX REPLACE "[0-9]+ms" "ms" out "${OUT}")
string(REGEX REPLACE "[0-9]+ms" "ms" clean "${CLEAN_OUT}")
# GTK's warnings aside.
string(REGEX REPLACE "\n?\\(coursehost:[0-9]+\\): [^\n]*\n?" "" err "${ERR}")
fault_told("${out}" "${clean}" "${err}" "coursehost: [^\n]*${WORK_RE}[^\n]*: [^\n]*${ERRNO_TEXT}")
