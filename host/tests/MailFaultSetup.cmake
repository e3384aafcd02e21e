# The starting folder of the fault runs of coursehost mail (MailFaults in
# host/CMakeLists.txt), for MODE:
#   write    the sample learner's mailbox; a mail with a file attached
#   reply    the sample tutor's mailbox; a reply with a file attached
#   remove   the sample learner's mailbox; the mail with its reply removed
#   receive  an empty mailbox and a POP3 server (scripts/mail-server, in
#            WORK-pop) holding three messages: a learner's homework item, a
#            plain message, a tutor's reply item
#   read     the sample learner's mailbox, its mail (position 0) read with
#            its attached file saved into mail/saved
#   send     the same mailbox, its mail waiting, and an SMTP server (in
#            WORK-smtp, started with the clean run; mails_before: the mails
#            it holds before a run)
# The mailbox is checked by what coursehost lists (MailFaultCheck.cmake):
# its index holds the time of its save, so its bytes are never the clean
# run's.
file(MAKE_DIRECTORY ${WORK}/mail/files)
file(WRITE ${WORK}/mail/files/homework.txt "Lesson 2: I went to school.\n")
set(KEEP mail/files)
if(MODE STREQUAL "reply")
  file(COPY ${EXAMPLES}/mail/tutor DESTINATION ${WORK}/mail)
  file(COPY ${EXAMPLES}/mail/tutor.ini DESTINATION ${WORK}/mail)
  set(MAIL_ACCOUNT ${WORK}/mail/tutor.ini)
  set(MAIL_BOX ${WORK}/mail/tutor/mailbox)
elseif(MODE MATCHES "^(read|send)$")
  file(COPY ${EXAMPLES}/mail/pupil DESTINATION ${WORK}/mail)
  set(server ${WORK}-smtp)
  # Started with the clean run (call 0), kept for the others.
  if(AT EQUAL 0 OR NOT EXISTS ${server}/port)
    execute_process(COMMAND ${SCRIPTS}/mail-server stop ${server} OUTPUT_QUIET ERROR_QUIET)
    file(REMOVE_RECURSE ${server})
    file(MAKE_DIRECTORY ${server})
    execute_process(COMMAND ${SCRIPTS}/mail-server start ${server} smtp plain
                    RESULT_VARIABLE started OUTPUT_QUIET ERROR_VARIABLE why)
    if(NOT started EQUAL 0)
      message(FATAL_ERROR "no SMTP server (aiosmtpd, scripts/install-deps): ${why}")
    endif()
  endif()
  # The mails it holds before the run.
  file(GLOB mails_before ${server}/mails/*.eml)
  list(LENGTH mails_before mails_before)
  file(READ ${server}/port port)
  string(STRIP "${port}" port)
  file(WRITE ${WORK}/mail/pupil.ini "[Mailbox]\nBase=.\nUser=pupil\n[Smtp]\nServer=127.0.0.1\nPort=${port}\nAddress=ann@example.org\nName=Ann Lee\nTo=tutor@example.org\n[Security]\nTls=local-plain\n")
  set(MAIL_ACCOUNT ${WORK}/mail/pupil.ini)
  set(MAIL_BOX ${WORK}/mail/pupil/mailbox)
  if(MODE STREQUAL "read")
    # The index is written by a read (its save time), the item files not.
    set(KEEP mail/saved mail/files mail/pupil/mailbox/~AT0.am6 mail/pupil/mailbox/~AT1.am6)
  endif()
elseif(MODE MATCHES "^(write|remove)$")
  file(COPY ${EXAMPLES}/mail/pupil DESTINATION ${WORK}/mail)
  file(COPY ${EXAMPLES}/mail/pupil.ini DESTINATION ${WORK}/mail)
  set(MAIL_ACCOUNT ${WORK}/mail/pupil.ini)
  set(MAIL_BOX ${WORK}/mail/pupil/mailbox)
elseif(MODE STREQUAL "receive")
  # The server's messages are outside WORK: every failed run has its rerun.
  set(RERUN_EVERY ON)
  set(server ${WORK}-pop)
  execute_process(COMMAND ${SCRIPTS}/mail-server stop ${server} OUTPUT_QUIET ERROR_QUIET)
  file(REMOVE_RECURSE ${server})
  file(MAKE_DIRECTORY ${server})
  execute_process(COMMAND ${SCRIPTS}/mail-server start ${server} pop3 plain pupil pw-Pupil
                  RESULT_VARIABLE started OUTPUT_VARIABLE port OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE why)
  if(NOT started EQUAL 0)
    message(FATAL_ERROR "no POP3 server (dovecot, scripts/install-deps): ${why}")
  endif()
  # The three messages, made by python3's email package.
  set(messages ${WORK}-messages)
  file(REMOVE_RECURSE ${messages})
  file(MAKE_DIRECTORY ${messages})
  execute_process(COMMAND /usr/bin/python3 -c [=[
import sys
from email.message import EmailMessage
out, homework, reply = sys.argv[1:4]
def item(name, path):
    # The item alone: a text part would be kept besides as a plain message.
    m = EmailMessage()
    m['From'] = 'tutor@example.org'
    m['To'] = 'pupil@example.org'
    m['Subject'] = name
    m.add_attachment(open(path, 'rb').read(), maintype='application', subtype='octet-stream', filename=name)
    return bytes(m)
open(out + '/1.eml', 'wb').write(item('~AT0.am6', homework))
open(out + '/2.eml', 'wb').write(b'From: tutor@example.org\r\nSubject: note\r\n\r\nJust words.\r\n')
open(out + '/3.eml', 'wb').write(item('~AT1.am6', reply))
]=] ${messages} ${EXAMPLES}/mail/tutor/mailbox/~AT0.am6 ${EXAMPLES}/mail/pupil/mailbox/~AT1.am6
                  RESULT_VARIABLE made ERROR_VARIABLE why)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "python3 made no messages: ${why}")
  endif()
  foreach(n 1 2 3)
    execute_process(COMMAND ${SCRIPTS}/mail-server deliver ${server} ${messages}/${n}.eml RESULT_VARIABLE delivered)
    if(NOT delivered EQUAL 0)
      message(FATAL_ERROR "message ${n} not delivered")
    endif()
  endforeach()
  file(WRITE ${WORK}/mail/pupil.ini "[Mailbox]\nBase=.\nUser=pupil\n[Pop3]\nServer=127.0.0.1\nPort=${port}\nUser=pupil\n[Security]\nTls=local-plain\n")
  set(ENV{VELMORA_MAIL_PASSWORD} pw-Pupil)
  set(MAIL_ACCOUNT ${WORK}/mail/pupil.ini)
  set(MAIL_BOX ${WORK}/mail/pupil/mailbox)
endif()
