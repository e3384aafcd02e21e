# A course package whose movie names files the page must not reach: the
# course host's page (HOST) on a virtual display (XVFB_RUN), the movie
# written by WRITER.
#   hls      the movie opens an HLS playlist of its folder that names
#            http://127.0.0.1:PORT/: nothing plays, the listener (PROBE)
#            receives no request
#   outside  the movie opens a video outside the course folder (--root):
#            refused, no video shown
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/course ${WORK}/elsewhere)
set(movie ${WORK}/course/page.swf)
if(CASE STREQUAL "hls")
  file(WRITE ${WORK}/leak.m3u8.in
    "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nhttp://127.0.0.1:%PORT%/leak_L.ts\n"
    "#EXTINF:2.0,\nhttp://127.0.0.1:%PORT%/leak_E.ts\n#EXT-X-ENDLIST\n")
  set(video ${WORK}/course/leak.m3u8)
else()
  file(COPY ${VIDEO} DESTINATION ${WORK}/elsewhere)
  get_filename_component(name ${VIDEO} NAME)
  set(video ${WORK}/elsewhere/${name})
endif()
execute_process(COMMAND ${WRITER} ${movie} --command video.x 55 --command video.y 62 --command video.width 40
                        --command video.height 35 --command video.open ${video} --command video.play ""
                        --command message started
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "the movie cannot be written: ${err}")
endif()
set(page ${XVFB_RUN} -a -s "-screen 0 1024x768x24" ${HOST} page ${movie} --root ${WORK}/course --screenshot ${WORK}/page.png)
if(CASE STREQUAL "hls")
  execute_process(COMMAND ${PROBE} ${WORK}/leak.m3u8.in ${video} ${page} OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT out MATCHES "requests: 0\n" OR NOT out MATCHES "exit 0\n")
    message(FATAL_ERROR "the page's playlist reached the network, or the page failed:\n${out}\n${err}")
  endif()
else()
  execute_process(COMMAND ${page} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "exit ${rc}:\n${out}\n${err}")
  endif()
endif()
if(NOT out MATCHES "FSCommand: message[(]started[)]" OR NOT out MATCHES "\nvideo: none\n")
  message(FATAL_ERROR "a video the page must not read was shown, or the movie did not start:\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
