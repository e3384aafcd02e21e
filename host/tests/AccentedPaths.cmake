# Paths of the command line that are not ASCII (HOST: coursehost, EXAMPLES:
# the sample folder, WORK: a scratch folder, DICTIONARY: a dictd .index with
# its .dict.dz beside it). A name code page 1252 can write is found; one it
# cannot write is refused with its path and the reason, and nothing is made.
# A damaged file met on the way is named with the cause.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)

set(ENV{TZ} UTC)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# run(rc out-regex err-regex args...)
function(run rc out_regex err_regex)
  execute_process(COMMAND ${HOST} ${ARGN} RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT got STREQUAL rc)
    message(FATAL_ERROR "${ARGN}: exit ${got}, expected ${rc}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  if(NOT out MATCHES "${out_regex}")
    message(FATAL_ERROR "${ARGN}: stdout does not match ${out_regex}:\n${out}")
  endif()
  if(NOT err MATCHES "${err_regex}")
    message(FATAL_ERROR "${ARGN}: stderr does not match ${err_regex}:\n${err}")
  endif()
endfunction()

# A dictionary in a folder whose name has an accent and a blank.
set(accented "${WORK}/dictionnaires é")
file(MAKE_DIRECTORY "${accented}")
get_filename_component(base ${DICTIONARY} NAME_WE)
get_filename_component(folder ${DICTIONARY} DIRECTORY)
file(COPY ${DICTIONARY} ${folder}/${base}.dict.dz DESTINATION "${accented}")
run(0 "^dictionary: [^\n]*/dictionnaires é/${base}[.]index\nword: manger\nform 1: manger" "^$"
    dict "${accented}/${base}.index" manger)
# Its data file cut short: the message names that file and the cause.
execute_process(COMMAND head -c 100 ${folder}/${base}.dict.dz OUTPUT_FILE "${accented}/${base}.dict.dz")
run(1 "^$" "^coursehost: cannot read the dictionary [^\n]*/dictionnaires é/${base}[.]index: [^\n]*/dictionnaires é/${base}[.]dict[.]dz: [a-z]"
    dict "${accented}/${base}.index" manger)

# The demo on a copy in an accented folder reads it: here it stops at its
# damaged profile, which it names.
set(course "${WORK}/exemples é")
copy_sample("${course}" ${EXAMPLES}/)
execute_process(COMMAND printf "\\007\\000" OUTPUT_FILE "${course}/learner/Diag/Profile.dgn")
run(1 "" "coursehost: cannot load the learner: [^\n]*/exemples é/learner/Diag/Profile.dgn: the file ends early"
    demo "${course}")

# Names code page 1252 cannot write.
tree_digest(${WORK} before)
set(refused "its name has characters code page 1252 cannot write\n$")
run(1 "^$" "^coursehost: ${WORK}/Курс: ${refused}" demo "${WORK}/Курс")
run(1 "^$" "^coursehost: ${WORK}/Курс.index: ${refused}" dict "${WORK}/Курс.index" manger)
run(1 "^$" "^coursehost export: ${WORK}/Экспорт: ${refused}" export ${EXAMPLES}/course 1 1 --to "${WORK}/Экспорт")
run(1 "^$" "^coursehost mailbox: ${WORK}/Почта: ${refused}" mailbox "${WORK}/Почта" pupil)
tree_digest(${WORK} after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "a refused path changed ${WORK}:\n${before}\n---\n${after}")
endif()
file(REMOVE_RECURSE ${WORK})
