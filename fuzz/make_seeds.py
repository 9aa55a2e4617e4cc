#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into fuzz/corpus/<target>/.

Each seed is a small, meaningful input: real Telegard records, logs with
logons and hang-ups, callers screens with and without rows. The whole-run
target's seeds are laid out the way its FuzzedDataProvider reads them:
strings from the front (a backslash and another byte end one), numbers from
the back.
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
ESC = b"\x1b"


def pascal(text, size):
    return bytes([len(text)]) + text + b"\0" * (size - 1 - len(text))


def status_dat(calls=1, newusers=0, pubpost=0, uploads=0, downloads=0, uk=0, dk=0,
               paths=(b"GFILES\\", b"AFILES\\", b"LOGS\\"), name=b"Seed Board", phone=b"555-555-0100"):
    b = bytearray(5666)
    b[0:80] = pascal(paths[0], 80)
    b[80:160] = pascal(paths[1], 80)
    b[240:320] = pascal(paths[2], 80)
    b[560:641] = pascal(name, 81)
    b[641:654] = pascal(phone, 13)
    z = 5417
    struct.pack_into("<hhh", b, z + 21, calls, newusers, pubpost)
    struct.pack_into("<hhii", b, z + 33, uploads, downloads, uk, dk)
    return bytes(b)


def laston(name=b"Dark Rider", number=17):
    return struct.pack("<i", 1042) + pascal(name, 37) + struct.pack("<h", number) + pascal(b"Anytown, ST", 31)


def tally(loc=0, hangups=0, calls=0):
    return struct.pack("<hhhhhhhhi", 0, 0, 0, 0, hangups, calls, 0, 0, loc)


def logon(name=b"Dark Rider", n=1):
    return (b"\x03\x031042\x03\x04 -- \x03\x00" + name + b"\x03\x04 -- \x03\x03Today " + str(n).encode() +
            b"\r\n   Read mail, scanned new messages\r\n")


HUNG_UP = b"\x03\x07>>*>*>*> Hung Up <*<*<*<<\r\n"


def fresh_screen(board=b"Seed Board 555-555-0100"):
    cb = ESC + b"[0;1;36;44m"
    s = b"\r\n" + ESC + b"[2J" + ESC + b"[2C" + cb + b"\xd6" + b"\xc4" * 74 + b"\xb7"
    s += b"\r\n" + ESC + b"[2C" + cb + b"\xba " + ESC + b"[0;1;33;44m" + board.ljust(70) + b" " + cb + b"  \xba"
    s += b"\r\n" + ESC + b"[2C" + cb + b"\xba" + b" " * 74 + b"\xba"
    s += (b"\r\n" + cb + ESC + b"[2C\xba" + b" " * 29 + ESC + b"[0;1;36;45m Quendrix v1.0 " + ESC + b"[0;30;44m\xdc" +
          cb + b" " * 29 + b"\xba")
    s += (b"\r\n" + ESC + b"[2C" + cb + b"\xba" + b" " * 30 + ESC + b"[0;30;44m" + b"\xdf" * 15 + cb + b" " * 10 +
          b"\t\t" + b" " * 5 + b"\xba")
    s += (b"\r\n" + ESC + b"[2C" + cb + b"\xba" + ESC + b"[0;1;32;44m  User User Name" + b" " * 23 +
          b"Call# Hup Posts UL  UL-K  DL  DL-K " + cb + b"\xba")
    s += b"\r\n" + ESC + b"[2C\xba" + ESC + b"[0;1;35;44m" + b"\xc4" * 74 + cb + b"\xba"
    return s + b"\r\n" + ESC + b"[2C" + fresh_end()


def credit_bar():
    return (ESC + b"[0;1;32;41m Today's Callers - Quendrix v1.0 \xb0\xb1\xb2\xdb" + ESC + b"[0;1;36;41m Quendrix Project " +
            ESC + b"[0;1;32;41m\xdb\xb2\xb1\xb0 Telegard v2.7 " + ESC + b"[0;1;32;40m\xba")


def fresh_end():
    cb = ESC + b"[0;1;36;44m"
    s = b"\xba" + b" " * 22 + ESC + b"[0;1;33;44mYou are the first Caller Today!" + b" " * 21 + cb + b"\xba"
    s += b"\r\n" + ESC + b"[2C" + cb + b"\xd3" + b"\xc4" * 74 + b"\xbd"
    s += b"\r\n" + ESC + b"[2C" + ESC + b"[0;1;32;40m\xd6" + b"\xc4" * 74 + b"\xb7"
    s += ESC + b"[0;37;40m"
    s += b"\r\n" + ESC + b"[2C" + ESC + b"[0;1;32;40m\xba" + credit_bar()
    s += b"\r\n" + ESC + b"[2C\xd3" + b"\xc4" * 74 + b"\xbd"
    return s + b"\r\n" + b" " * 87


def row(number, name, calls, hup=b" ", dl=0, dlk=0):
    cb = ESC + b"[0;1;36;44m"
    return (b"\xba" + cb + b" #" + b"%4d" % number + b" " + name.ljust(31) + b"   " + b"%2d" % calls + b"   " + hup +
            b"    " + b" 0  " + b" 0 " + b"    0  " + b"%2d" % dl + b" " + b"%5d" % dlk + b" " + cb + b"\xba" + ESC +
            b"[0;1;36;40m  ")


def tail(new=0, hang=0, posts=0, ups=0, uk=0, downs=0, dk=0):
    g = ESC + b"[0;1;32;40m"
    s = b"  " + ESC + b"[0;1;36;44m\xd3" + b"\xc4" * 74 + b"\xbd" + ESC + b"[0;33;40m  "
    s += (b"    Totals -->  New Users: " + b"%2d" % new + b"   HangUps: " + b"%2d" % hang + b"   Posts: " + b"%3d" % posts +
          b"  " + b"%2d" % ups + b" " + b"%5d" % uk + b"  " + b"%2d" % downs + b" " + b"%5d" % dk + b"    " + g)
    s += b"  \xd6" + b"\xc4" * 74 + b"\xb7  "
    s += g + b"  \xba" + credit_bar() + b"  "
    s += b"  \xd3" + b"\xc4" * 74 + b"\xbd  "
    return s + b" " * 80 + ESC + b"[0;37;40m" + b" " * 41


def screen_with_rows(rows, totals):
    fresh = fresh_screen()
    s = fresh[:-611]
    for k, r in enumerate(rows):
        s += r + (tail()[:14] if k + 1 < len(rows) else b"")
    return s + tail(*totals)


def provider_string(data):
    """A string as FuzzedDataProvider::ConsumeRandomLengthString reads it."""
    return data.replace(b"\\", b"\\\\") + b"\\x"


def write(target, name, data):
    d = os.path.join(here, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def main():
    write("strtp2c", "plain", pascal(b"GFILES\\", 80))
    write("strtp2c", "colour-codes", pascal(b"^3Dark\x03\x05 Rider^^x", 37))
    write("strtp2c", "negative-length", b"\x80" + b"A" * 100)
    write("strtp2c", "length-past-field", b"\x7fAB^")

    write("records", "status", status_dat(calls=5, newusers=1, uk=70000, dk=-1))
    write("records", "laston", laston())
    write("records", "tally", tally(loc=1234, hangups=2))
    write("records", "short", status_dat()[:700])

    for i, log in enumerate([logon() + HUNG_UP, b"Hung Up\r\nToday Hung Up\r\n", b"TaaaaaToday Hung\r Up\x1aToday",
                             b"abc\r\nabc\r\nabc\r\n", logon() * 3 + HUNG_UP * 2]):
        # the log, then from the back the piece size, the resume position, the
        # shape (0: the bytes as they are, every read succeeds) and where a read fails
        write("sysoplog", "log%d" % i, log + b"\0\0\0" + struct.pack("<i", [0, 3, -1, 100, 0][i]) +
              bytes([0, 1, (7 * i) % 256]))
    # each byte one of the pieces that matter to the scan; a read that fails
    write("sysoplog", "pieces", bytes(range(32)) * 2 + b"\0\0\x01" + struct.pack("<i", 0) + bytes([0, 0, 5]))
    write("sysoplog", "failing-read", logon() + HUNG_UP + struct.pack("<H", 40) + b"\x02" + struct.pack("<i", 0) +
          bytes([0, 0, 3]))

    write("next_row", "fresh", fresh_screen())
    write("next_row", "rows", screen_with_rows([row(17, b"Dark Rider", 1), row(42, b"Amiga Annie <new>", 2, b"*")],
                                               (1, 1, 0, 0, 0, 0, 0)))
    write("next_row", "wide-total", screen_with_rows([row(1, b"Leech", 1, dl=99, dlk=32000)], (0, 0, 1000, 0, 0, 120, -32000)))

    # Whole runs: STATUS.DAT, LASTON.DAT, the tally, the board line, the log;
    # from the back: the kind of screen (0 fresh), local or not.
    def run_seed(status, last, tal, log, local_args=None):
        front = provider_string(status) + provider_string(last) + provider_string(tal) + provider_string(b"Seed Board")
        back = b""
        if local_args is not None:
            front += b"".join(provider_string(a) for a in local_args)
            back = bytes([len(local_args)]) + b"\x01"
        else:
            back = b"\x00"
        return front + log + back + b"\x00"

    write("normal_run", "logon", run_seed(status_dat(calls=1), laston(), tally(), logon()))
    write("normal_run", "hang-up", run_seed(status_dat(calls=1, downloads=3, dk=900), laston(), tally(), logon() + HUNG_UP))
    write("normal_run", "failed", run_seed(status_dat(), laston(), tally(), b"   Logon failed\r\n"))
    write("normal_run", "local", run_seed(status_dat(calls=1, newusers=1), laston(), tally(), logon(), [b"5", b"Sysop"]))


if __name__ == "__main__":
    main()
