# Output files of page and harness that cannot be written whole: a FIFO, a
# folder or a device in FILE's place is refused before any work, with the
# cause (never opened: a FIFO with no reader would hold the run for ever);
# a run that fails leaves the file it would have replaced as it was.
# HOST, XVFB_RUN, MOVIE (a movie that plays), CUT (one cut short), WORK.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/files/folder ${WORK}/fifo)
file(WRITE ${WORK}/files/old.png "the old picture\n")
file(WRITE ${WORK}/files/old.pdf "the old page\n")
foreach(name shot.png page.pdf harness.png good.png.parameters.png)
  execute_process(COMMAND mkfifo ${WORK}/fifo/${name} RESULT_VARIABLE made)
  if(NOT made STREQUAL "0")
    message(FATAL_ERROR "cannot make the FIFO ${WORK}/fifo/${name}")
  endif()
endforeach()
set(f ${WORK}/fifo)
set(d ${WORK}/files)
# name | arguments (',' between) | standard error
set(rows
  "page_screenshot_fifo|page,${MOVIE},--screenshot,${f}/shot.png|coursehost: cannot save ${f}/shot.png: it is a FIFO, not a file"
  "page_print_fifo|page,${MOVIE},--screenshot,${d}/new.png,--print,${f}/page.pdf|coursehost: cannot print to ${f}/page.pdf: it is a FIFO, not a file"
  "page_screenshot_folder|page,${MOVIE},--screenshot,${d}/folder|coursehost: cannot save ${d}/folder: it is a folder"
  "page_screenshot_device|page,${MOVIE},--screenshot,/dev/null|coursehost: cannot save /dev/null: it is a device, not a file"
  "harness_screenshot_fifo|harness,--screenshot,${f}/harness.png|coursehost: cannot save ${f}/harness.png: it is a FIFO, not a file"
  "harness_parameters_fifo|harness,--screenshot,${f}/good.png|coursehost: cannot save ${f}/good.png.parameters.png: it is a FIFO, not a file"
  "harness_screenshot_folder|harness,--screenshot,${d}/folder|coursehost: cannot save ${d}/folder: it is a folder"
  "page_failed_keeps_old|page,${CUT},--screenshot,${d}/old.png,--print,${d}/old.pdf|coursehost: the movie ${CUT} cannot be played: ")
tree_digest(${d} before)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 args)
  list(GET fields 2 want)
  string(REPLACE "," ";" args "${args}")
  execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24" ${HOST} ${args}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
  string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" pattern "${want}")
  if(NOT rc STREQUAL "1" OR NOT err MATCHES "^${pattern}")
    message(FATAL_ERROR "${name}: exit ${rc}, expected 1 and\n${want}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  tree_digest(${d} after)
  if(NOT after STREQUAL before)
    message(FATAL_ERROR "${name} changed ${d}:\n${before}\nto\n${after}")
  endif()
  execute_process(COMMAND sh -c "for p in \"$0\"/*; do [ -p \"$p\" ] || exit 1; done" ${f} RESULT_VARIABLE fifos)
  if(NOT fifos STREQUAL "0")
    message(FATAL_ERROR "${name}: a FIFO of ${f} was replaced")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
