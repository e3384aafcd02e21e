# The rerun of the harness after a failed run: it succeeds as the clean run
# did and leaves the course as it was. Its result and the learner's files are
# not the clean run's: a replay after a run that saved part of the learner's
# work (or all of it, where the failed call changed nothing) is a second
# activity on a learner who has done more.
if(NOT RERUN_RC STREQUAL CLEAN_RC)
  fault_fail("the rerun exits ${RERUN_RC}, the clean run ${CLEAN_RC}:\n${RERUN_ERR}")
endif()
if(NOT RERUN_COMPARE STREQUAL CLEAN_COMPARE)
  fault_digest_difference("${CLEAN_COMPARE}" "${RERUN_COMPARE}" difference)
  fault_fail("the rerun changes the course: ${difference}")
endif()
