# Runs COMMAND (its arguments separated by |) and checks its exit code
# against EXPECTED_RC, its standard output against the file EXPECTED (when
# given, byte for byte) or OUTPUT_REGEX, and its standard error against
# ERROR_REGEX (when given). CLEAN: a folder removed before the run. COPY:
# a file copied into the folder COPY_TO (made anew) before the run; COPY_AS:
# the path it is copied to instead (its folder made anew). ABSENT:
# a path that must not exist after the run.
string(REPLACE "|" ";" COMMAND "${COMMAND}")
if(DEFINED CLEAN)
  file(REMOVE_RECURSE ${CLEAN})
endif()
if(DEFINED COPY AND DEFINED COPY_AS)
  get_filename_component(folder "${COPY_AS}" DIRECTORY)
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${COPY}" "${COPY_AS}")
elseif(DEFINED COPY)
  file(REMOVE_RECURSE "${COPY_TO}")
  file(COPY "${COPY}" DESTINATION "${COPY_TO}")
endif()
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL EXPECTED_RC)
  message(FATAL_ERROR "exit ${rc}, expected ${EXPECTED_RC}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED EXPECTED)
  file(READ ${EXPECTED} want)
  if(NOT out STREQUAL want)
    message(FATAL_ERROR "output differs from ${EXPECTED}:\n${out}")
  endif()
endif()
if(DEFINED OUTPUT_REGEX AND NOT out MATCHES "${OUTPUT_REGEX}")
  message(FATAL_ERROR "stdout does not match ${OUTPUT_REGEX}:\n${out}")
endif()
if(DEFINED ERROR_REGEX AND NOT err MATCHES "${ERROR_REGEX}")
  message(FATAL_ERROR "stderr does not match ${ERROR_REGEX}:\n${err}")
endif()
if(DEFINED ABSENT AND EXISTS "${ABSENT}")
  message(FATAL_ERROR "the run made ${ABSENT}")
endif()
