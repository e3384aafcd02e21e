# The start of the fault runs of `coursehost harness learner --replay
# --screenshot shot.png`: the sample course and learner. What the user keeps:
# the course, byte for byte; the learner's files and the screenshots as
# FaultInjectHarnessState.cmake sees them.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)
copy_sample(${WORK} ${EXAMPLES}/course ${EXAMPLES}/learner)
set(KEEP course)
set(STATE ${CMAKE_CURRENT_LIST_DIR}/FaultInjectHarnessState.cmake)
set(ENV{NO_AT_BRIDGE} 1)
set(ENV{GSETTINGS_BACKEND} memory)
