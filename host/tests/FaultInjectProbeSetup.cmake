# The starting folder of the fault runs of the injector's probe: the file it
# saves, with its old content. The probe prints nothing on standard output.
file(WRITE ${WORK}/kept/file.txt "old text\n")
set(KEEP kept)
set(STDOUT_RUN OFF)
