#!/usr/bin/env python3
"""The far end of the serial port for the Windows port's tests under Wine.

Makes a pseudo-terminal, points the Wine prefix's com entry (the one argument) at it, prints
"ready" and answers single request bytes from the port until it is ended:
  Q  the settings the port put on the line, e.g. "19200 8N1 -crtscts -ixon\\"
  N  "a", XON, "b", XOFF, "c", NUL, "d\\" in one write
  J  "junk" with no end mark, for the drain
  L  "late\\" after 300 ms
  H  hangs up (closes the line), then offers a fresh one under the same com entry
"""
import os
import pty
import sys
import termios
import time
import tty

SPEEDS = {getattr(termios, "B%d" % rate): rate
          for rate in (1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200)}
SIZES = {termios.CS5: 5, termios.CS6: 6, termios.CS7: 7, termios.CS8: 8}


def offer(link):
    """A new line: its master, and a slave held open so that the port's own closes do not hang
    it up."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    path = os.ttyname(slave)
    fresh = link + ".new"
    if os.path.lexists(fresh):
        os.unlink(fresh)
    os.symlink(path, fresh)
    os.replace(fresh, link)
    return master, slave


def settings(fd):
    iflag, _, cflag, _, ispeed, _, _ = termios.tcgetattr(fd)
    parity = "N"
    if cflag & termios.PARENB:
        parity = "O" if cflag & termios.PARODD else "E"
    stop = "2" if cflag & termios.CSTOPB else "1"
    text = "%s %d%s%s %scrtscts %sixon" % (
        SPEEDS.get(ispeed, ispeed), SIZES[cflag & termios.CSIZE], parity, stop,
        "+" if cflag & termios.CRTSCTS else "-", "+" if iflag & termios.IXON else "-")
    return text.encode() + b"\\"


def main():
    link = sys.argv[1]
    master, slave = offer(link)
    print("ready", flush=True)
    while True:
        request = os.read(master, 64)
        for byte in request:
            command = chr(byte)
            if command == "Q":
                os.write(master, settings(slave))
            elif command == "N":
                os.write(master, b"a\x11b\x13c\x00d\\")
            elif command == "J":
                os.write(master, b"junk")
            elif command == "L":
                time.sleep(0.3)
                os.write(master, b"late\\")
            elif command == "H":
                os.close(slave)
                os.close(master)
                master, slave = offer(link)
                break


if __name__ == "__main__":
    main()
