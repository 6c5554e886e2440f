#!/usr/bin/env python3
"""Runs the reader in an 80x25 pseudo-terminal, opens a screen with the keys
given, lets it settle, then counts the bytes it writes and the CPU time it
uses over a stretch of idling.

    tools/measure_idle.py [--binary build/quirevale] [--keys ' '] [--seconds 10] [--dir DIR]
"""
import argparse, fcntl, os, pty, select, struct, termios, time

def read_available(fd, timeout):
    got = b""
    while True:
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            return got
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return got
        if not chunk:
            return got
        got += chunk

def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/quirevale")
    parser.add_argument("--keys", default=" ", help="bytes sent after the title screen settles")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--dir", default=".")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)

    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(args.dir)
        os.environ["TERM"] = "xterm-256color"
        os.environ.setdefault("LANG", "C.UTF-8")
        os.execv(binary, [binary])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    read_available(fd, 0.5)
    for key in args.keys.encode().decode("unicode_escape").encode("latin-1"):
        os.write(fd, bytes([key]))
        read_available(fd, 0.3)
    read_available(fd, 0.5)

    cpu_before = cpu_seconds(pid)
    start = time.monotonic()
    written = 0
    while time.monotonic() - start < args.seconds:
        written += len(read_available(fd, 0.2))
    elapsed = time.monotonic() - start
    cpu = cpu_seconds(pid) - cpu_before
    print(f"idle {elapsed:.1f} s: {written} bytes written, {cpu:.3f} CPU seconds "
          f"({100 * cpu / elapsed:.3f} % of one CPU)")
    os.write(fd, b"\x1b")
    read_available(fd, 0.5)
    os.waitpid(pid, 0)

if __name__ == "__main__":
    main()
