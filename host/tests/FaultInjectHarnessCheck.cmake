# A failed call of the harness's replay and screenshot: exit 1 with the file
# and the cause; or, where the call's failure changed nothing, what the clean
# run printed (the driver has checked the files); or, where the work is kept
# and a later save failed, exit 0 with a warning naming the file and the cause.
string(REGEX REPLACE "[0-9]+ms" "ms" out "${OUT}")
string(REGEX REPLACE "[0-9]+ms" "ms" clean "${CLEAN_OUT}")
# GTK's warnings aside.
string(REGEX REPLACE "\n?\\(coursehost:[0-9]+\\): [^\n]*\n?" "" err "${ERR}")
fault_told("${out}" "${clean}" "${err}" "coursehost( harness)?: [^\n]*${WORK_RE}[^\n]*: [^\n]*${ERRNO_TEXT}")
if(HARNESS_LOCK_LEFT AND NOT err MATCHES "coursehost harness: warning: [^\n]*${WORK_RE}/learner/[.]harness[.]lock[^\n]*: [^\n]*${ERRNO_TEXT}")
  fault_fail("${WORK}/learner/.harness.lock is left, and no warning names it with ${ERRNO_TEXT}")
endif()
# Exit 0: the learner's files as the clean run left them (their entries, the
# traces, the progress by its bytes), unless a warning says which was not
# saved and why.
if(RC STREQUAL "0" AND NOT err MATCHES "coursehost harness: warning: [^\n]*${WORK_RE}[^\n]*: [^\n]*${ERRNO_TEXT}")
  if(NOT AFTER_STATE STREQUAL CLEAN_STATE)
    fault_digest_difference("${CLEAN_STATE}" "${AFTER_STATE}" difference)
    fault_fail("exit 0 with the learner's files not as the clean run saved them, and no warning: ${difference}")
  elseif(NOT HARNESS_PROGRESS STREQUAL HARNESS_CLEAN_PROGRESS)
    fault_fail("exit 0 with ${WORK}/learner/Diag/Progress.dgn not as the clean run saved it, and no warning")
  endif()
endif()
