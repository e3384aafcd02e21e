# Helpers of the export tests.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)

# export_digest(root out): tree_digest of an export's folder, where each
# CRCFile.ini is taken without the times it holds (DATE_ lines, the time its
# file was written): two exports of the same packages give the same digest.
function(export_digest root out)
  tree_digest(${root} digest)
  file(GLOB_RECURSE crcs RELATIVE ${root} ${root}/*CRCFile.ini)
  foreach(crc IN LISTS crcs)
    file(READ ${root}/${crc} text)
    export_untimed_ini("${text}" text)
    string(SHA256 sum "${text}")
    string(REGEX REPLACE "(^|\n)${crc} [0-9a-f]+\n" "\\1${crc} ${sum} (times left out)\n" digest "${digest}")
  endforeach()
  set(${out} "${digest}" PARENT_SCOPE)
endfunction()

# export_untimed_ini(text out): the text of a CRCFile.ini without the times
# it holds (DATE_ lines, the time its file was written).
function(export_untimed_ini text out)
  string(REGEX REPLACE "DATE_([^=\r\n]*)=[^\r\n]*" "DATE_\\1=(time)" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# export_untimed(digest out): a digest (tree_digest, fault_digest) with each
# CRCFile.ini named without its content's sum.
function(export_untimed digest out)
  string(REGEX REPLACE "(CRCFile[.]ini) [0-9a-f]+\n" "\\1\n" digest "${digest}")
  set(${out} "${digest}" PARENT_SCOPE)
endfunction()

# literal(text out): text with every character a regular expression gives a
# meaning escaped.
function(literal text out)
  string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# export_left_nothing(kind destination what): after a failed export into
# destination, missing before (kind "fresh") or an empty folder ("empty"), it
# is as it was; what starts the message.
function(export_left_nothing kind destination what)
  if(kind STREQUAL "fresh" AND EXISTS ${destination})
    message(FATAL_ERROR "${what}the failed export left ${destination}")
  elseif(kind STREQUAL "empty")
    tree_digest(${destination} left)
    if(NOT left STREQUAL "")
      message(FATAL_ERROR "${what}the failed export left in ${destination}:\n${left}")
    endif()
  endif()
endfunction()
