# STATE_TEXT of the harness's fault runs: each entry of the learner folder and
# each screenshot, "name view": the traces by their lines with the durations
# left out ("in 12ms"), the other files by their being there (their bytes hold
# the time of the run, and the engine saves some of them at several steps).
# HARNESS_PROGRESS: the digest of the learner's Progress.dgn (its days and
# percentages, the same for two runs of one day), empty without one;
# HARNESS_CLEAN_PROGRESS that of the clean run.
set(STATE_TEXT "")
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${WORK} ${WORK}/learner/* ${WORK}/shot.png*)
list(SORT entries)
# The learner's lock, left only where its removal failed, is no data of the
# learner (the next run takes it again): the check wants it named in a warning.
set(HARNESS_LOCK_LEFT FALSE)
foreach(entry IN LISTS entries)
  if(entry STREQUAL "learner/.harness.lock")
    set(HARNESS_LOCK_LEFT TRUE)
  elseif(IS_DIRECTORY ${WORK}/${entry})
    string(APPEND STATE_TEXT "${entry}/\n")
  elseif(entry MATCHES "Trace[.]dgn$")
    file(READ ${WORK}/${entry} text)
    string(REGEX REPLACE "[0-9]+ms" "ms" text "${text}")
    string(MD5 sum "${text}")
    string(APPEND STATE_TEXT "${entry} ${sum}\n")
  else()
    string(APPEND STATE_TEXT "${entry} made\n")
  endif()
endforeach()
set(HARNESS_PROGRESS "")
if(EXISTS ${WORK}/learner/Diag/Progress.dgn)
  file(SHA256 ${WORK}/learner/Diag/Progress.dgn HARNESS_PROGRESS)
endif()
# The view after the clean run: the one taken after its start, none after it yet.
if(DEFINED BEFORE_STATE AND NOT DEFINED CLEAN_STATE)
  set(HARNESS_CLEAN_PROGRESS "${HARNESS_PROGRESS}")
endif()
