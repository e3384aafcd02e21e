# Runs a command as built with each of its local I/O calls failed in turn,
# under the fault injector (target faultinject, platform/tests/FaultInject.cpp):
# once clean, to count its calls (opens, writes, truncations, links, renames,
# removals, folder makings, flushes on local files and folders under WORK),
# then once per chosen call with that call failed, each from a fresh start,
# and after each failed run once more without a fault, from what the failed
# run left, as a user tries again. One more run has standard output on a
# full disk (/dev/full).
#
# Given (-D):
#   HOST     the program (build-test/host/coursehost)
#   INJECT   the injector, $<TARGET_FILE:faultinject>
#   WORK     the test's scratch folder, made anew before each run
#   SETUP    a cmake file included before each run (in this scope, WORK set)
#            that builds the starting folder under WORK; it may set KEEP,
#            KEPT, COMPARE, STDOUT_RUN or environment variables (set(ENV{...}))
#   ARGS     the command's arguments, apart by |; may name files under WORK
#   CHECK    a cmake file included after each failed run; it checks the exit
#            status and the message and calls fault_fail(TEXT) for each fault
#            it finds (fault_told() is the common rule). It sees:
#              RC, OUT, ERR   the failed run's exit status, standard output
#                             and standard error
#              AT             the number of the failed call
#              CALL           its line of the injector's count ("7 rename
#                             /w/.a.tmp -> /w/a"), KIND (write, link, rename,
#                             mkdir, fsync, open, unlink, truncate) and
#                             CALL_PATH (its path; of a link or rename the new
#                             one)
#              ERRNO_TEXT     the failed call's cause in strerror's words
#                             ("Input/output error")
#              WORK_RE        WORK as a regular expression
#              CLEAN_RC, CLEAN_OUT, CLEAN_ERR   the clean run's
#              BEFORE, CLEAN, AFTER   digests of KEEP (fault_digest) before a
#                             run, after the clean run, after this run
# Optional:
#   CHECK_RERUN  a cmake file included after each rerun instead of the default
#            comparison, fault_compare_rerun() (which it may call); it sees
#            the above and RERUN_RC, RERUN_OUT, RERUN_ERR, RERUN_COMPARE and
#            CLEAN_COMPARE (digests of COMPARE)
#   KEEP     what the user keeps: paths relative to WORK ("." all of WORK,
#            the default); after a failed run each file there holds its bytes
#            from before the run or those of the clean run, and nothing is
#            there that neither had
#   RERUN_EVERY  rerun after every failed run; by default a run that left
#            all of WORK and STATE as they were has no rerun (its rerun would
#            start where the clean run did). For commands whose peers keep
#            state outside WORK (a mail server)
#   KEPT     what the user keeps, for the rule of fault_told(): paths
#            relative to WORK; by default KEEP, and "." (all of WORK) where
#            STATE is given, since STATE views files the driver cannot name
#   COMPARE  paths relative to WORK that a rerun must leave as the clean run
#            did (default KEEP)
#   STATE    a cmake file that sets STATE_TEXT to a view of what the user
#            keeps that bytes do not show (the values of a database, a file
#            with times in it), one "name view" line per entry (the view
#            without blanks, a digest of it where it is long); it is included
#            after each start, run and rerun: after a failed run each entry is
#            as before it or as after the clean run and none is new that
#            neither had, after a rerun all are as after the clean run
#            (BEFORE_STATE, CLEAN_STATE, AFTER_STATE, RERUN_STATE)
#   CALLS    the kinds counted (VELMORA_FAULT_CALLS), default all but with
#            VELMORA_FAULT_RUNS=first: write, link, rename, mkdir, fsync
#   ERRNO    the failed call's errno (VELMORA_FAULT_ERRNO), default EIO
#   AT_LIST  the call numbers to fail, e.g. to look into one (then no run
#            with standard output on a full disk). By default the first
#            and the last call of each kind on each kind of file (its kind
#            and file, of a link or rename the new name, digits and temporary
#            suffixes left out); with the environment's VELMORA_FAULT_RUNS=all
#            every counted call, with =first only the first (a quicker look)
#   SLICE    i/n: only every n-th of those calls from the i-th (1 <= i <= n),
#            so that n ctest entries share the runs of a long command; the
#            run with standard output on a full disk goes with slice 1
#   STDOUT_RUN  OFF: no run with standard output on a full disk; only for a
#            command whose clean run prints nothing there (else the test
#            fails)
#   CLEAN_EXIT  the clean run's exit status, default 0
#   DIR      the command's working folder, default WORK
#   WRAPPER  a command that runs HOST (apart by |, e.g. xvfb-run|-a): only
#            HOST is injected (VELMORA_FAULT_PROGRAM)
#   TIMEOUT  seconds for one run, default 120
#   KNOWN    a file of faults known and not yet mended: one regular
#            expression a line (# begins a comment), matched against the
#            failed call's line without its number ("open /w/course/x.set");
#            a fault of such a call is printed as known and fails nothing
#
# Every run has VELMORA_TEMP=WORK/tmp (empty after every run, failed or not;
# left out of "."), VELMORA_REGISTRY_DIR=WORK/registry,
# VELMORA_WINDOWS_DIR=WORK/windows, TZ=UTC and no display; the injector counts
# only calls under WORK (VELMORA_FAULT_UNDER). The driver itself finds these
# faults: a run that crashed, hung or printed a sanitizer's report, a file
# left in WORK/tmp, a file of KEEP that is neither old nor new whole or that
# neither had, a rerun whose exit status or COMPARE differs from the clean
# run's. All faults are told together at the end, each with the call that
# was failed. The injector's count goes to WORK.calls.
#
# Standard output on a full disk (glibc's stdio writes are not counted, so
# this is not a counted call; it is told as call 0, KIND stdout): the
# command exits 1, a line of standard error names standard output and "No
# space left on device", and KEEP is old or new whole. No rerun follows it.
#
# fault_told(), the rule of a CHECK for a failed call: exit 1 with the file
# and the cause; or exit 0 with what the clean run printed, which is taken
# as a failure the command made good: after a failed call on what the user
# keeps (a path of the call line under KEPT, or beside a kept file with its
# name in it, as a temporary copy of it is; WORK/tmp is never kept) only
# when standard error has a line that names the failed file or its folder
# and the cause (fault_warned()), as the command's output must say how it
# made good. After a failed call on a scratch file (WORK/tmp) exit 0 with
# the clean run's output is enough.
include(${CMAKE_CURRENT_LIST_DIR}/TreeDigest.cmake)
cmake_minimum_required(VERSION 3.25)

foreach(required HOST INJECT WORK SETUP ARGS CHECK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "FaultRuns.cmake: ${required} not given")
  endif()
endforeach()
string(REPLACE "|" ";" FAULT_ARGS "${ARGS}")
set(FAULT_WRAPPER "")
if(DEFINED WRAPPER)
  string(REPLACE "|" ";" FAULT_WRAPPER "${WRAPPER}")
  get_filename_component(program ${HOST} NAME)
  set(ENV{VELMORA_FAULT_PROGRAM} ${program})
endif()
if(NOT DEFINED ERRNO)
  set(ERRNO EIO)
endif()
if(NOT DEFINED CLEAN_EXIT)
  set(CLEAN_EXIT 0)
endif()
if(NOT DEFINED TIMEOUT)
  set(TIMEOUT 120)
endif()
set(ERRNO_TEXTS "EIO=Input/output error" "ENOSPC=No space left on device" "EDQUOT=Disk quota exceeded"
    "EROFS=Read-only file system" "EACCES=Permission denied" "EPERM=Operation not permitted")
set(ERRNO_TEXT "")
foreach(pair IN LISTS ERRNO_TEXTS)
  if(pair MATCHES "^${ERRNO}=(.*)$")
    set(ERRNO_TEXT "${CMAKE_MATCH_1}")
  endif()
endforeach()
set(FAULT_COUNT_FILE ${WORK}.calls)
string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" WORK_RE "${WORK}")
include(${CMAKE_CURRENT_LIST_DIR}/FaultInjectEnv.cmake)
fault_inject_env()
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{LD_PRELOAD})
set(ENV{TZ} UTC)
set(ENV{VELMORA_TEMP} ${WORK}/tmp)
set(ENV{VELMORA_REGISTRY_DIR} ${WORK}/registry)
set(ENV{VELMORA_WINDOWS_DIR} ${WORK}/windows)
set(ENV{VELMORA_FAULT_UNDER} ${WORK})
set_property(GLOBAL PROPERTY FAULT_FOUND "")
set_property(GLOBAL PROPERTY FAULT_KNOWN_FOUND "")
set(FAULT_KNOWN_LINES)
if(DEFINED KNOWN)
  file(STRINGS ${KNOWN} known_lines)
  foreach(line IN LISTS known_lines)
    if(NOT line MATCHES "^[ \t]*(#|$)")
      list(APPEND FAULT_KNOWN_LINES "${line}")
    endif()
  endforeach()
endif()

# fault_fail(text): a fault of the current run, told at the end.
function(fault_fail text)
  foreach(known IN LISTS FAULT_KNOWN_LINES)
    string(REGEX REPLACE "^[0-9]+ " "" call_text "${CALL}")
    if(call_text MATCHES "${known}")
      set_property(GLOBAL APPEND_STRING PROPERTY FAULT_KNOWN_FOUND "call ${AT} (${CALL}): ${text}\n")
      return()
    endif()
  endforeach()
  set_property(GLOBAL APPEND_STRING PROPERTY FAULT_FOUND "call ${AT} (${CALL}): ${text}\n")
endfunction()

# fault_call_kept(out): whether the failed call (CALL) names a path of what
# the user keeps (KEPT): under a kept folder, or a kept file or a name beside
# it that holds its name (its temporary copy). WORK/tmp is not kept.
function(fault_call_kept out)
  set(paths "${CALL_PATH}")
  if(CALL MATCHES "^[0-9]+ [a-z]+ (.*) -> ")
    list(APPEND paths "${CMAKE_MATCH_1}")
  endif()
  set(kept FALSE)
  foreach(keep IN LISTS KEPT)
    set(full ${WORK}/${keep})
    if(keep STREQUAL ".")
      set(full ${WORK})
    endif()
    get_filename_component(full_dir "${full}" DIRECTORY)
    get_filename_component(full_name "${full}" NAME)
    foreach(path IN LISTS paths)
      string(FIND "${path}/" "${WORK}/tmp/" in_temp)
      string(FIND "${path}/" "${full}/" in_kept)
      get_filename_component(dir "${path}" DIRECTORY)
      get_filename_component(name "${path}" NAME)
      string(FIND "${name}" "${full_name}" named)
      if(in_temp EQUAL 0)
        continue()
      elseif(in_kept EQUAL 0)
        set(kept TRUE)
      elseif(NOT IS_DIRECTORY "${full}" AND dir STREQUAL full_dir AND named GREATER_EQUAL 0)
        set(kept TRUE)
      endif()
    endforeach()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# fault_warned(err out): whether a line of err names the failed call's file
# (either name of a link or rename) or its folder, and the cause.
function(fault_warned err out)
  set(paths "${CALL_PATH}")
  if(CALL MATCHES "^[0-9]+ [a-z]+ (.*) -> ")
    list(APPEND paths "${CMAKE_MATCH_1}")
  endif()
  set(names)
  foreach(path IN LISTS paths)
    string(REGEX REPLACE " [(]deleted[)]$" "" path "${path}")
    get_filename_component(dir "${path}" DIRECTORY)
    foreach(name "${path}" "${dir}")
      string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" name_re "${name}")
      list(APPEND names "${name_re}")
    endforeach()
  endforeach()
  list(JOIN names "|" names)
  set(warned FALSE)
  if(err MATCHES "(^|\n)[^\n]*(${names})[^\n]*${ERRNO_TEXT}" OR err MATCHES "(^|\n)[^\n]*${ERRNO_TEXT}[^\n]*(${names})")
    set(warned TRUE)
  endif()
  set(${out} ${warned} PARENT_SCOPE)
endfunction()

# fault_told(out clean_out err message): the failed run exits 1 with err
# matching the regular expression message (the file and the cause), or
# exits 0 with what the clean run printed (a failure the command made good),
# after a failed call on a kept file only with a line of err that names the
# file or its folder and the cause (see the header).
function(fault_told out clean_out err message)
  if(RC STREQUAL "0")
    if(NOT out STREQUAL clean_out)
      fault_fail("exit 0 with another result:\n${OUT}")
      return()
    endif()
    fault_call_kept(kept)
    if(kept)
      fault_warned("${err}" warned)
      if(NOT warned)
        fault_fail("exit 0 after a failed call on a kept file, with no line naming it (or its folder) and ${ERRNO_TEXT}:\n${ERR}")
      endif()
    endif()
  elseif(NOT RC STREQUAL "1")
    fault_fail("exit ${RC}, not 1:\n${ERR}")
  elseif(NOT err MATCHES "${message}")
    fault_fail("the message names not the file and ${ERRNO_TEXT}:\n${ERR}")
  endif()
endfunction()

# fault_digest(paths out): digest lines of the paths (relative to WORK) that
# exist, "path/" for a folder and "path sha256" for a file, prefixed with
# their path under WORK.
function(fault_digest paths out)
  set(digest "")
  foreach(path IN LISTS paths)
    set(full ${WORK}/${path})
    if(path STREQUAL ".")
      set(full ${WORK})
    endif()
    if(IS_DIRECTORY ${full})
      tree_digest(${full} lines)
      string(REPLACE "\n" ";" lines "${lines}")
      foreach(line IN LISTS lines)
        if(line STREQUAL "")
          continue()
        endif()
        if(path STREQUAL ".")
          if(line MATCHES "^tmp(/|$)")
            continue()
          endif()
          string(APPEND digest "${line}\n")
        else()
          string(APPEND digest "${path}/${line}\n")
        endif()
      endforeach()
    elseif(EXISTS ${full})
      file(SHA256 ${full} sum)
      string(APPEND digest "${path} ${sum}\n")
    endif()
  endforeach()
  set(${out} "${digest}" PARENT_SCOPE)
endfunction()

# Splits a digest into its entry names (out_names) and, for each, a variable
# prefix_<md5 of name> holding its line, both set in the caller's scope.
function(fault_digest_entries digest prefix out_names)
  string(REPLACE "\n" ";" lines "${digest}")
  set(names)
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "/$")
      set(name "${line}")
    else()
      string(REGEX REPLACE " [^ ]*$" "" name "${line}")
    endif()
    string(MD5 key "${name}")
    set(${prefix}_${key} "${line}" PARENT_SCOPE)
    list(APPEND names "${name}")
  endforeach()
  set(${out_names} "${names}" PARENT_SCOPE)
endfunction()

# fault_old_or_new(before clean after): each entry of the digest after is as
# in before or as in clean, and an entry both had is still there; a new one
# only where the failed call was its removal and the run names it.
function(fault_old_or_new before clean after)
  fault_digest_entries("${before}" old old_names)
  fault_digest_entries("${clean}" new new_names)
  fault_digest_entries("${after}" now now_names)
  foreach(name IN LISTS now_names)
    string(MD5 key "${name}")
    if(DEFINED old_${key} AND now_${key} STREQUAL old_${key})
      continue()
    endif()
    if(DEFINED new_${key} AND now_${key} STREQUAL new_${key})
      continue()
    endif()
    if(NOT DEFINED old_${key} AND NOT DEFINED new_${key})
      # A file whose removal was the failed call may stay when the run names
      # it with the cause.
      if(KIND STREQUAL "unlink" AND "${WORK}/${name}" STREQUAL "${CALL_PATH}")
        fault_warned("${ERR}" warned)
        if(warned)
          continue()
        endif()
      endif()
      fault_fail("left behind: ${WORK}/${name}")
    else()
      fault_fail("${WORK}/${name} is neither its old nor its new content")
    endif()
  endforeach()
  foreach(name IN LISTS old_names)
    string(MD5 key "${name}")
    if(DEFINED new_${key} AND NOT DEFINED now_${key})
      fault_fail("lost: ${WORK}/${name}")
    endif()
  endforeach()
endfunction()

# The entries of two digests that differ, for a message.
function(fault_digest_difference was is out)
  string(REPLACE "\n" ";" was "${was}")
  string(REPLACE "\n" ";" is "${is}")
  set(gone ${was})
  list(REMOVE_ITEM gone ${is} "")
  set(new ${is})
  list(REMOVE_ITEM new ${was} "")
  list(JOIN gone "; " gone)
  list(JOIN new "; " new)
  set(${out} "the clean run left {${gone}}, this one {${new}}" PARENT_SCOPE)
endfunction()

# fault_compare_rerun(): the rerun ends as the clean run did (its exit
# status, COMPARE and the STATE view).
function(fault_compare_rerun)
  if(NOT RERUN_RC STREQUAL CLEAN_RC)
    fault_fail("the rerun exits ${RERUN_RC}, the clean run ${CLEAN_RC}:\n${RERUN_ERR}")
  endif()
  if(NOT RERUN_COMPARE STREQUAL CLEAN_COMPARE)
    fault_digest_difference("${CLEAN_COMPARE}" "${RERUN_COMPARE}" difference)
    fault_fail("the rerun does not end as the clean run: ${difference}")
  endif()
  if(NOT RERUN_STATE STREQUAL CLEAN_STATE)
    fault_digest_difference("${CLEAN_STATE}" "${RERUN_STATE}" difference)
    fault_fail("the rerun keeps not what the clean run kept: ${difference}")
  endif()
endfunction()

# A fresh start: WORK made anew by SETUP.
macro(fault_prepare)
  file(REMOVE_RECURSE ${WORK} ${FAULT_COUNT_FILE})
  file(MAKE_DIRECTORY ${WORK}/tmp ${WORK}/registry ${WORK}/windows)
  include(${SETUP})
  if(NOT DEFINED KEEP)
    set(KEEP ".")
  endif()
  if(NOT DEFINED COMPARE)
    set(COMPARE ${KEEP})
  endif()
  if(NOT DEFINED KEPT)
    if(DEFINED STATE)
      set(KEPT ".")
    else()
      set(KEPT ${KEEP})
    endif()
  endif()
  if(NOT DEFINED DIR)
    set(DIR ${WORK})
  endif()
endmacro()

# The view of STATE into out ("" without STATE).
macro(fault_state out)
  set(STATE_TEXT "")
  if(DEFINED STATE)
    include(${STATE})
  endif()
  set(${out} "${STATE_TEXT}")
endmacro()

# Runs the command (injected when inject is true) into rc, out, err.
macro(fault_run inject)
  if(${inject})
    set(ENV{LD_PRELOAD} ${INJECT})
    set(ENV{VELMORA_FAULT_COUNT} ${FAULT_COUNT_FILE})
  endif()
  execute_process(COMMAND ${FAULT_WRAPPER} ${HOST} ${FAULT_ARGS} WORKING_DIRECTORY ${DIR} TIMEOUT ${TIMEOUT}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  unset(ENV{LD_PRELOAD})
  unset(ENV{VELMORA_FAULT_COUNT})
  unset(ENV{VELMORA_FAULT_AT})
endmacro()

# What every run must not do: crash, hang, print a sanitizer's report, leave
# a file in WORK/tmp.
function(fault_sound what rc err)
  if(NOT rc MATCHES "^[0-9]+$")
    fault_fail("${what} did not end: ${rc}\n${err}")
  elseif(rc GREATER_EQUAL 128)
    fault_fail("${what} was killed (exit ${rc})\n${err}")
  endif()
  if(err MATCHES "ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)|runtime error: ")
    fault_fail("${what} printed a sanitizer's report:\n${err}")
  endif()
  file(GLOB left ${WORK}/tmp/* ${WORK}/tmp/.*)
  if(left)
    fault_fail("${what} left in the temporary folder: ${left}")
  endif()
endfunction()

# The clean run: how many calls, and what it leaves.
set(AT 0)
set(CALL "none")
# How many calls are failed: by default (make test, CI) the first and the
# last call of each kind on each file, every kind counted;
# VELMORA_FAULT_RUNS=all every counted call; =first the first call of each
# kind on each file, of the kinds write, link, rename, mkdir and fsync unless
# CALLS names others.
set(FAULT_RUNS "$ENV{VELMORA_FAULT_RUNS}")
if(NOT FAULT_RUNS MATCHES "^(all|firstlast|first)?$")
  message(FATAL_ERROR "VELMORA_FAULT_RUNS is ${FAULT_RUNS}: all, first or nothing")
endif()
if(FAULT_RUNS STREQUAL "")
  set(FAULT_RUNS firstlast)
endif()
if(FAULT_RUNS STREQUAL "first" AND NOT DEFINED CALLS)
  set(CALLS write,link,rename,mkdir,fsync)
endif()
if(DEFINED CALLS)
  set(ENV{VELMORA_FAULT_CALLS} ${CALLS})
endif()
set(ENV{VELMORA_FAULT_ERRNO} ${ERRNO})
fault_prepare()
fault_digest("${KEEP}" BEFORE)
fault_state(BEFORE_STATE)
fault_run(TRUE)
set(CLEAN_RC "${rc}")
set(CLEAN_OUT "${out}")
set(CLEAN_ERR "${err}")
if(NOT rc STREQUAL CLEAN_EXIT)
  message(FATAL_ERROR "the clean run exits ${rc}, not ${CLEAN_EXIT}:\nstdout:\n${out}\nstderr:\n${err}")
endif()
fault_sound("the clean run" "${rc}" "${err}")
get_property(found GLOBAL PROPERTY FAULT_FOUND)
if(found)
  message(NOTICE "${found}")
  message(FATAL_ERROR "the clean run of ${HOST} ${ARGS} is not sound, above")
endif()
if(NOT EXISTS ${FAULT_COUNT_FILE})
  message(FATAL_ERROR "the injector wrote no count to ${FAULT_COUNT_FILE}: is ${INJECT} the injector?")
endif()
file(STRINGS ${FAULT_COUNT_FILE} clean_calls)
list(GET clean_calls 0 count)
if(NOT count GREATER 0)
  message(FATAL_ERROR "the clean run made no counted call: nothing to fail")
endif()
fault_digest("${KEEP}" CLEAN)
fault_digest("${COMPARE}" CLEAN_COMPARE)
fault_state(CLEAN_STATE)
set(stdout_run FALSE)
if(DEFINED STDOUT_RUN AND NOT STDOUT_RUN AND NOT CLEAN_OUT STREQUAL "")
  message(FATAL_ERROR "STDOUT_RUN is ${STDOUT_RUN}, but the clean run prints on standard output:\n${CLEAN_OUT}")
endif()
if(NOT DEFINED AT_LIST)
  set(first 1)
  set(step 1)
  if(DEFINED SLICE)
    if(NOT SLICE MATCHES "^([0-9]+)/([0-9]+)$" OR CMAKE_MATCH_1 LESS 1 OR CMAKE_MATCH_1 GREATER CMAKE_MATCH_2)
      message(FATAL_ERROR "SLICE ${SLICE} is not i/n with 1 <= i <= n")
    endif()
    set(first ${CMAKE_MATCH_1})
    set(step ${CMAKE_MATCH_2})
  endif()
  # By default the first and the last call of each kind on each kind of
  # file: kind and file (of a link or rename the new name) once digits and
  # temporary suffixes are left out. VELMORA_FAULT_RUNS=all fails every call.
  set(sites)
  set(site_calls)
  if(NOT FAULT_RUNS STREQUAL "all")
    set(i 0)
    foreach(line IN LISTS clean_calls)
      if(i GREATER 0)
        string(REGEX REPLACE "^([0-9]+) ([a-z]+) (.*)$" "\\1" number "${line}")
        string(REGEX REPLACE "^[0-9]+ ([a-z]+) (.*)$" "\\1" kind "${line}")
        string(REGEX REPLACE "^[0-9]+ [a-z]+ (.*)$" "\\1" where "${line}")
        string(REGEX REPLACE "^.* -> " "" where "${where}")
        string(REGEX REPLACE "#5[A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9]" "#T" where "${where}")
        string(REGEX REPLACE "-j[A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9]$" "-jT" where "${where}")
        string(REGEX REPLACE "[0-9]+" "N" where "${where}")
        string(MD5 site "${kind} ${where}")
        if(NOT DEFINED site_first_${site})
          set(site_first_${site} ${number})
          list(APPEND sites ${site})
        endif()
        set(site_last_${site} ${number})
      endif()
      math(EXPR i "${i} + 1")
    endforeach()
    foreach(site IN LISTS sites)
      list(APPEND site_calls ${site_first_${site}})
      if(FAULT_RUNS STREQUAL "firstlast")
        list(APPEND site_calls ${site_last_${site}})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES site_calls)
    list(SORT site_calls COMPARE NATURAL)
  endif()
  set(AT_LIST)
  if(first LESS_EQUAL count)
    foreach(i RANGE ${first} ${count} ${step})
      list(APPEND AT_LIST ${i})
    endforeach()
  endif()
  if(sites)
    # Of the calls of this slice, the first and last of each site.
    set(chosen)
    list(LENGTH site_calls n)
    math(EXPR last "${n} - 1")
    foreach(j RANGE ${last})
      math(EXPR in_slice "${j} % ${step} + 1")
      if(in_slice EQUAL first)
        list(GET site_calls ${j} call)
        list(APPEND chosen ${call})
      endif()
    endforeach()
    set(AT_LIST ${chosen})
  endif()
  if(first EQUAL 1 AND (NOT DEFINED STDOUT_RUN OR STDOUT_RUN))
    set(stdout_run TRUE)
  endif()
endif()

set(runs 0)
set(reruns_left_out 0)
foreach(AT IN LISTS AT_LIST)
  math(EXPR runs "${runs} + 1")
  fault_prepare()
  fault_digest("${KEEP}" BEFORE)
  fault_digest("." BEFORE_ALL)
  fault_state(BEFORE_STATE)
  set(ENV{VELMORA_FAULT_AT} ${AT})
  fault_run(TRUE)
  set(RC "${rc}")
  set(OUT "${out}")
  set(ERR "${err}")
  # The call as this run made it; the clean run's where this one left no count.
  set(CALL "")
  set(calls "")
  if(EXISTS ${FAULT_COUNT_FILE})
    file(STRINGS ${FAULT_COUNT_FILE} calls)
  else()
    set(calls ${clean_calls})
  endif()
  foreach(line IN LISTS calls)
    if(line MATCHES "^${AT} ")
      set(CALL "${line}")
      break()
    endif()
  endforeach()
  if(CALL STREQUAL "")
    # This run made fewer calls: nothing was failed, so it ends as the clean one.
    set(CALL "not reached")
    if(NOT RC STREQUAL CLEAN_RC)
      fault_fail("a run that reached fewer calls than the clean one exits ${RC}:\n${ERR}")
    endif()
    continue()
  endif()
  string(REGEX REPLACE "^[0-9]+ ([a-z]+) .*$" "\\1" KIND "${CALL}")
  string(REGEX REPLACE "^[0-9]+ [a-z]+ (.* -> )?" "" CALL_PATH "${CALL}")
  fault_sound("the failed run" "${RC}" "${ERR}")
  fault_digest("${KEEP}" AFTER)
  fault_old_or_new("${BEFORE}" "${CLEAN}" "${AFTER}")
  fault_state(AFTER_STATE)
  fault_old_or_new("${BEFORE_STATE}" "${CLEAN_STATE}" "${AFTER_STATE}")
  include(${CHECK})

  # Again without the fault, from what the failed run left. A run that left
  # all of WORK and STATE as they were starts its rerun where the clean run
  # started: that rerun is the clean run again, and is left out.
  fault_digest("." AFTER_ALL)
  if(NOT RERUN_EVERY AND AFTER_ALL STREQUAL BEFORE_ALL AND AFTER_STATE STREQUAL BEFORE_STATE)
    math(EXPR reruns_left_out "${reruns_left_out} + 1")
    continue()
  endif()
  fault_run(FALSE)
  set(RERUN_RC "${rc}")
  set(RERUN_OUT "${out}")
  set(RERUN_ERR "${err}")
  fault_sound("the rerun" "${rc}" "${err}")
  fault_digest("${COMPARE}" RERUN_COMPARE)
  fault_state(RERUN_STATE)
  if(DEFINED CHECK_RERUN)
    include(${CHECK_RERUN})
  else()
    fault_compare_rerun()
  endif()
endforeach()

# Standard output on a full disk: exit 1, named with its cause, KEEP old or
# new whole.
if(stdout_run)
  if(NOT EXISTS /dev/full)
    message(FATAL_ERROR "no /dev/full: standard output on a full disk cannot be tried")
  endif()
  math(EXPR runs "${runs} + 1")
  set(AT 0)
  set(CALL "standard output on a full disk, /dev/full")
  set(KIND stdout)
  set(CALL_PATH /dev/full)
  fault_prepare()
  fault_digest("${KEEP}" BEFORE)
  fault_state(BEFORE_STATE)
  execute_process(COMMAND ${FAULT_WRAPPER} ${HOST} ${FAULT_ARGS} WORKING_DIRECTORY ${DIR} TIMEOUT ${TIMEOUT}
                  RESULT_VARIABLE RC OUTPUT_FILE /dev/full ERROR_VARIABLE ERR)
  fault_sound("the run" "${RC}" "${ERR}")
  fault_digest("${KEEP}" AFTER)
  fault_old_or_new("${BEFORE}" "${CLEAN}" "${AFTER}")
  fault_state(AFTER_STATE)
  fault_old_or_new("${BEFORE_STATE}" "${CLEAN_STATE}" "${AFTER_STATE}")
  if(NOT RC STREQUAL "1")
    fault_fail("exit ${RC}, not 1:\n${ERR}")
  elseif(NOT ERR MATCHES "(^|\n)[^\n]*standard output[^\n]*No space left on device")
    fault_fail("no line of standard error names standard output and No space left on device:\n${ERR}")
  endif()
endif()

file(REMOVE_RECURSE ${WORK} ${FAULT_COUNT_FILE})
get_property(known_found GLOBAL PROPERTY FAULT_KNOWN_FOUND)
if(known_found)
  message(NOTICE "known faults, not yet mended (${KNOWN}):\n${known_found}")
endif()
get_property(found GLOBAL PROPERTY FAULT_FOUND)
if(found)
  # Unformatted: a path is not broken across lines.
  message(NOTICE "${found}")
  message(FATAL_ERROR "faults in ${runs} runs of ${count} counted calls of ${HOST} ${ARGS}, above")
endif()
if(stdout_run)
  message(STATUS "${runs} runs, each with one of ${count} counted calls failed or standard output on a full disk: every one sound (${reruns_left_out} reruns left out, their run having changed nothing)")
else()
  message(STATUS "${runs} runs, each with one of ${count} counted calls failed: every one sound (${reruns_left_out} reruns left out, their run having changed nothing)")
endif()
