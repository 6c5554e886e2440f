#!/usr/bin/env python3
"""Starts the reader on a folder in an 80x25 pseudo-terminal, waits for its
title screen, presses Esc, and expects the reader to end with status 0.
    title_screen.py QUIREVALE DIR
"""
import fcntl
import os
import pty
import re
import select
import struct
import sys
import termios
import time

TITLE_TEXT = b"Press any key when ready"
# Long enough for a loaded machine; only a hang takes it.
DEADLINE_SECONDS = 20


def screen_text(output):
    """The output without its escape sequences."""
    return re.sub(rb"\x1b(\[[0-?]*[ -/]*[@-~]|\][^\x07\x1b]*(\x07|\x1b\\)|[@-Z\\-_]|[()*+].)", b"", output)


def read_until(fd, done, deadline):
    output = b""
    while not done(output):
        left = deadline - time.monotonic()
        if left <= 0:
            return output, False
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:  # the reader has closed the terminal
                return output, done(output)
            if not chunk:
                return output, done(output)
            output += chunk
    return output, True


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, folder = sys.argv[1], sys.argv[2]
    pid, fd = pty.fork()
    if pid == 0:
        env = {"PATH": "/usr/bin:/bin", "HOME": "/", "TERM": "xterm-256color", "LC_ALL": "C.UTF-8"}
        os.execve(program, [program, folder], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    deadline = time.monotonic() + DEADLINE_SECONDS

    output, shown = read_until(fd, lambda out: TITLE_TEXT in screen_text(out), deadline)
    if not shown:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        sys.exit("the title screen never showed; the reader wrote:\n%r" % screen_text(output)[-2000:])
    os.write(fd, b"\x1b")
    # Until the reader closes the terminal on its way out.
    read_until(fd, lambda out: False, deadline)
    ended, status = os.waitpid(pid, os.WNOHANG)
    while ended == 0 and time.monotonic() < deadline:
        time.sleep(0.05)
        ended, status = os.waitpid(pid, os.WNOHANG)
    if ended == 0:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        sys.exit("the reader did not end after Esc on the title screen")
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        sys.exit("Esc on the title screen ended the reader with wait status %d, not 0" % status)
    print("title screen shown; Esc ended the reader with status 0")


if __name__ == "__main__":
    main()
