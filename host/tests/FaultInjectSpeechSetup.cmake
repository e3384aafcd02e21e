# The start of the fault runs of `coursehost speech`: the recording, the
# settings store empty. What the user keeps: the recording, the engine's
# settings file and (FaultInjectRegistry.cmake) the store's values.
file(COPY ${EXAMPLES}/speech/orange.wav DESTINATION ${WORK}/said)
set(KEEP said windows)
set(STATE ${CMAKE_CURRENT_LIST_DIR}/FaultInjectRegistry.cmake)
