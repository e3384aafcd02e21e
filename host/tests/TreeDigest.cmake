# tree_digest(root out [SKIP_LOCKS]): every entry under root, a folder as
# "name/", a file as "name sha256" (above 256 MiB, a sparse file of a test,
# "name size bytes time"), one per line in sorted order: equal
# digests, equal trees. SKIP_LOCKS leaves out the lock files that readers of
# a shared tree (the sample folder other tests read at the same time) hold
# while they read.
# IN_LIST, for these functions only (they keep the policies they were made with).
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)
set(SAMPLE_LOCK_NAMES ".CRCFile.lock" "Mailbox.lck")

function(tree_digest root out)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
  list(SORT entries)
  set(digest "")
  foreach(entry IN LISTS entries)
    get_filename_component(name ${entry} NAME)
    if("SKIP_LOCKS" IN_LIST ARGN AND name IN_LIST SAMPLE_LOCK_NAMES)
      continue()
    endif()
    if(IS_DIRECTORY ${root}/${entry})
      string(APPEND digest "${entry}/\n")
    elseif(EXISTS ${root}/${entry} OR NOT name IN_LIST SAMPLE_LOCK_NAMES)
      file(SIZE ${root}/${entry} size)
      if(size GREATER 268435456)
        # A sparse file a test made: its size and time, not its zeros.
        file(TIMESTAMP ${root}/${entry} time "%s" UTC)
        string(APPEND digest "${entry} ${size} bytes ${time}\n")
      else()
        file(SHA256 ${root}/${entry} sum)
        string(APPEND digest "${entry} ${sum}\n")
      endif()
    endif()
  endforeach()
  set(${out} "${digest}" PARENT_SCOPE)
endfunction()

# copy_sample(destination source...): file(COPY) of parts of the sample
# folder, without the lock files of tests reading it at the same time (one
# may go between the listing and its copy).
function(copy_sample destination)
  set(excluded)
  foreach(name IN LISTS SAMPLE_LOCK_NAMES)
    list(APPEND excluded PATTERN ${name} EXCLUDE)
  endforeach()
  file(COPY ${ARGN} DESTINATION ${destination} ${excluded})
endfunction()
cmake_policy(POP)
