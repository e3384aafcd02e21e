# The start of the fault runs of `coursehost harness learner --replay
# --screenshot shot.png`: the sample course and learner, its progress saved
# once an hour. What the user keeps:
# the course, byte for byte; the learner's files and the screenshots as
# FaultInjectHarnessState.cmake sees them.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)
copy_sample(${WORK} ${EXAMPLES}/course ${EXAMPLES}/learner)
# The progress saved once an hour: its only save is then the one as the
# learner is unloaded (unless the machine's clock of ticks says otherwise).
file(WRITE ${WORK}/learner/Diag/Paramtrs.dgn "[Keys]\r\nFileStorageFrequency=60\r\n")
set(KEEP course)
set(STATE ${CMAKE_CURRENT_LIST_DIR}/FaultInjectHarnessState.cmake)
set(ENV{NO_AT_BRIDGE} 1)
set(ENV{GSETTINGS_BACKEND} memory)
