# Writes a text file with DOS line ends, for the Windows ZIP: cmake -P with
#   -D FROM=...   the text
#   -D TO=...     where it goes, each line ending with CR LF
file(READ "${FROM}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TO}" "${text}")
