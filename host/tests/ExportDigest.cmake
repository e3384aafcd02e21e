# export_digest(root out): tree_digest of an export's folder, where each
# CRCFile.ini is taken without the times it holds (DATE_ lines, the time its
# file was written): two exports of the same packages give the same digest.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)

function(export_digest root out)
  tree_digest(${root} digest)
  file(GLOB_RECURSE crcs RELATIVE ${root} ${root}/*CRCFile.ini)
  foreach(crc IN LISTS crcs)
    file(READ ${root}/${crc} text)
    string(REGEX REPLACE "DATE_([^=\r\n]*)=[^\r\n]*" "DATE_\\1=(time)" text "${text}")
    string(SHA256 sum "${text}")
    string(REGEX REPLACE "(^|\n)${crc} [0-9a-f]+\n" "\\1${crc} ${sum} (times left out)\n" digest "${digest}")
  endforeach()
  set(${out} "${digest}" PARENT_SCOPE)
endfunction()
