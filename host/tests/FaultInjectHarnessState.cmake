# STATE_TEXT of the harness's fault runs: each entry of the learner folder and
# each screenshot, "name view": the traces by their lines with the durations
# left out ("in 12ms"), the other files by their being there (their bytes hold
# the time of the run, and the engine saves some of them at several steps).
set(STATE_TEXT "")
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${WORK} ${WORK}/learner/* ${WORK}/shot.png*)
list(SORT entries)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${WORK}/${entry})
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
