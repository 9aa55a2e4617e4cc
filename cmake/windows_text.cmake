# Writes a text file for the Windows ZIP with DOS line ends: cmake -P with
#   -D FROM=README.md -D SECTION="On Windows"   the README's section of that title
#   -D FROM=quendrix.txt                        a whole file (the manual as text)
#   -D TO=...                                   where the text goes
file(READ "${FROM}" text)
if(DEFINED SECTION)
  string(FIND "${text}" "\n## ${SECTION}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${FROM} has no section \"${SECTION}\"")
  endif()
  math(EXPR start "${start} + 1")
  string(SUBSTRING "${text}" ${start} -1 text)
  # Up to the next section of the same level.
  string(FIND "${text}" "\n## " next)
  if(NOT next EQUAL -1)
    string(SUBSTRING "${text}" 0 ${next} text)
    string(APPEND text "\n")
  endif()
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TO}" "${text}")
