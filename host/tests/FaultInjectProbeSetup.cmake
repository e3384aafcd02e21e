# The starting folder of the fault runs of the injector's probe: the file it
# saves, with its old content. Only its modes print* and quiet print on
# standard output.
file(WRITE ${WORK}/kept/file.txt "old text\n")
set(KEEP kept)
if(NOT ARGS MATCHES "^(print|quiet)")
  set(STDOUT_RUN OFF)
endif()
