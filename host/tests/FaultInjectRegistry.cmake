# STATE_TEXT: every value of the settings stores under WORK/registry, one a
# line ("registry/store:key\value type:data"), read with python3's sqlite3:
# the same values are the same settings, whatever the file's bytes.
find_program(FAULT_PYTHON python3 REQUIRED)
execute_process(COMMAND ${FAULT_PYTHON} -c [=[
import glob, os, sqlite3, sys
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.db"))):
    db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    try:
        keys = dict((i, (p, n)) for i, p, n in db.execute("SELECT id, parent, name FROM keys"))
        rows = db.execute("SELECT key, name, type, hex(data) FROM vals").fetchall()
    except sqlite3.DatabaseError:
        rows = []  # a store without its tables holds no value
    def path_of(k):
        parts = []
        while k in keys:
            parts.append(keys[k][1])
            k = keys[k][0]
        return "\\".join(reversed(parts))
    for key, name, kind, data in sorted(rows):
        entry = "registry/%s:%s\\%s" % (os.path.basename(path), path_of(key), name)
        print(entry.replace(" ", "_"), "%s:%s" % (kind, data))
]=] ${WORK}/registry RESULT_VARIABLE state_rc OUTPUT_VARIABLE STATE_TEXT ERROR_VARIABLE state_err)
if(NOT state_rc STREQUAL "0")
  set(STATE_TEXT "the settings stores cannot be read: ${state_err}")
endif()
