# `coursehost harness WORK/learner ARGS` (HOST under XVFB_RUN), run from the
# folder RUN_IN (made anew), on a copy of the sample course and learner in
# WORK, the file DAMAGE of the learner's folder holding BYTES (printf escapes).
# Checks the exit code (EXPECTED_RC), standard output (OUTPUT_REGEX) and
# standard error (ERROR_REGEX). The course is left as it was; so is the
# learner's folder when the run fails. PARAMETERS_REGEX: what the learner's
# Paramtrs.dgn holds afterwards.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)

file(REMOVE_RECURSE ${WORK} ${RUN_IN})
file(MAKE_DIRECTORY ${RUN_IN})
copy_sample(${WORK} ${EXAMPLES}/learner ${EXAMPLES}/course)
execute_process(COMMAND printf "${BYTES}" OUTPUT_FILE ${WORK}/learner/${DAMAGE} RESULT_VARIABLE written)
if(NOT written STREQUAL "0")
  message(FATAL_ERROR "cannot write ${WORK}/learner/${DAMAGE}")
endif()
tree_digest(${WORK}/course course_before)
tree_digest(${WORK}/learner learner_before)
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${XVFB_RUN} -a -s "-nolisten tcp -screen 0 1024x768x24" ${HOST} harness ${WORK}/learner ${ARGS}
                WORKING_DIRECTORY ${RUN_IN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
tree_digest(${WORK}/course course_after)
tree_digest(${WORK}/learner learner_after)
if(NOT rc STREQUAL EXPECTED_RC)
  message(FATAL_ERROR "exit ${rc}, expected ${EXPECTED_RC}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED OUTPUT_REGEX AND NOT out MATCHES "${OUTPUT_REGEX}")
  message(FATAL_ERROR "stdout does not match ${OUTPUT_REGEX}:\n${out}")
endif()
if(DEFINED ERROR_REGEX AND NOT err MATCHES "${ERROR_REGEX}")
  message(FATAL_ERROR "stderr does not match ${ERROR_REGEX}:\n${err}")
endif()
if(NOT course_before STREQUAL course_after)
  message(FATAL_ERROR "the harness changed the course ${WORK}/course:\n${course_before}\n----\n${course_after}")
endif()
if(NOT rc STREQUAL "0" AND NOT learner_before STREQUAL learner_after)
  message(FATAL_ERROR "the harness changed ${WORK}/learner:\n${learner_before}\n----\n${learner_after}")
endif()
if(DEFINED PARAMETERS_REGEX)
  file(READ ${WORK}/learner/Diag/Paramtrs.dgn parameters)
  if(NOT parameters MATCHES "${PARAMETERS_REGEX}")
    message(FATAL_ERROR "Paramtrs.dgn does not match ${PARAMETERS_REGEX}:\n${parameters}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK} ${RUN_IN})
