#!/usr/bin/env python3
"""Runs commands with standard error on a pseudo-terminal, and checks the progress that they show.

usage: progress_test.py PELORIN

Progress is shown on a terminal only, as "phase [done/total] item". Each phase that a command runs
is shown, and each item that it works on: an item is never passed over for the next, since one
item may last long. A line of progress fits the terminal's width, or it could not be erased.
`batch` shows its phases as `convert` does, and a graphic file shows the
meshing of each part. Without a terminal, nothing of progress is written.
"""
import fcntl
import os
import pty
import re
import struct
import subprocess
import sys
import tempfile
import termios
import unicodedata

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STAND = os.path.join(REPOSITORY, "examples", "flywheel_stand.stp")
STAND_PARTS = {"plate", "post", "shaft", "flywheel"}
ERASE = "\r\x1b[K"
PROGRESS = re.compile(r"^(\w+)(?: \[(\d+)/(\d+)\])?(?: (.*))?$")


def run_on_terminal(command, columns=0):
    """The exit code, and what the command wrote to its terminal, of the width given if any."""
    pid, terminal = pty.fork()
    if pid == 0:
        if columns:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        os.execv(command[0], command)
    written = b""
    while True:
        try:
            data = os.read(terminal, 65536)
        except OSError:  # the command has ended
            break
        if not data:
            break
        written += data
    _, status = os.waitpid(pid, 0)
    os.close(terminal)
    return os.waitstatus_to_exitcode(status), written.decode(errors="replace")


def progress_of(written):
    """Each line of progress, as (phase, done, total, item), in the order in which it came."""
    shown = []
    for piece in written.split(ERASE)[1:]:
        text = piece.split("\r\n")[0].split("\n")[0]
        match = PROGRESS.match(text)
        if text and match:
            phase, done, total, item = match.groups()
            shown.append((phase, int(done or 0), int(total or 0), item or ""))
    return shown


def columns(line):
    """The columns that a line takes on a terminal."""
    return sum(2 if unicodedata.east_asian_width(character) in "WF" else 1 for character in line)


def items_of(shown, phase):
    return {item for (each, _, _, item) in shown if each == phase and item}


def main(pelorin):
    faults = []

    def expect(condition, what, written):
        if not condition:
            faults.append(f"{what}:\n{written!r}")

    with tempfile.TemporaryDirectory(prefix="pelorin-progress-") as folder:
        code, written = run_on_terminal([pelorin, "convert", STAND, os.path.join(folder, "a.wvr")])
        shown = progress_of(written)
        phases = [phase for (phase, _, _, _) in shown]
        expect(code == 0, "convert to .wvr failed", written)
        expect("meshing" in phases and phases.index("meshing") > phases.index("reading"),
               "meshing is not shown after reading", written)
        expect(items_of(shown, "meshing") == STAND_PARTS, "not every part is named as it is meshed",
               written)
        expect(items_of(shown, "writing") == {"a.wvr"}, "writing does not name the file", written)
        last = written.rsplit(ERASE, 1)[-1]
        expect(last == "" or last.startswith("pelorin: "), "the progress is left on the terminal",
               written)

        code, written = run_on_terminal([pelorin, "convert", STAND, os.path.join(folder, "a.stp"),
                                         "--validate"])
        shown = progress_of(written)
        expect(code == 0, "convert --validate failed", written)
        expect(items_of(shown, "measuring") == STAND_PARTS,
               "not every part is named as it is measured", written)

        code, written = run_on_terminal([pelorin, "batch", STAND, "--output",
                                         os.path.join(folder, "b")])
        shown = progress_of(written)
        expect(code == 0, "batch failed", written)
        expect(items_of(shown, "reading") >= STAND_PARTS, "batch shows no reading of its parts",
               written)
        expect(any(phase == "writing" for (phase, _, _, _) in shown), "batch shows no writing",
               written)

        # Each line, product names included, is cut short of the last column, where it would wrap.
        code, written = run_on_terminal([pelorin, "convert", STAND, os.path.join(folder,
                                         "a_file_with_a_name_longer_than_the_terminal.wvr")], 40)
        lines = [piece.split("\r")[0].split("\n")[0] for piece in written.split(ERASE)[1:]]
        progress = [line for line in lines if line and not line.startswith("pelorin: ")]
        expect(code == 0 and progress, "convert on a narrow terminal failed", written)
        expect(all(len(line) < 40 for line in progress),
               "a line of progress is wider than the terminal", written)

        # A character of an East Asian script takes two columns.
        code, written = run_on_terminal([pelorin, "convert", STAND, os.path.join(folder,
                                         "\u6f22" * 30 + ".wvr")], 40)
        lines = [piece.split("\r")[0].split("\n")[0] for piece in written.split(ERASE)[1:]]
        progress = [line for line in lines if line and not line.startswith("pelorin: ")]
        expect(code == 0 and progress, "convert to a wide name on a narrow terminal failed", written)
        expect(all(columns(line) < 40 for line in progress),
               "a line of progress in wide characters is wider than the terminal", written)

        piped = subprocess.run([pelorin, "convert", STAND, os.path.join(folder, "c.wvr")],
                               capture_output=True, text=True, check=False)
        expect(ERASE not in piped.stderr, "progress is written where there is no terminal",
               piped.stderr)

    for fault in faults:
        print(f"FAILED: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
