#!/usr/bin/env python3
"""Interrupts long conversions with signals, and checks that each ends well.

usage: interruption_test.py PELORIN

A large compressed assembly (benchmarks/make_nesting.py) is converted while the test sends SIGINT,
SIGTERM or SIGHUP: while the input is read (its unpacked copy lies in the temporary folder) or while
the target is written (a draft lies beside it). Each conversion must end with exit 1 and say that it
was interrupted; it must leave an existing target as it was, make no new one, and leave no draft and
no temporary folder. A second signal must end the process at once in the same state: the test stops
the process, sends both signals and lets it go on, so that the second comes before any work is done.

The bound on each conversion is generous: it catches a conversion that ignores a signal, not one
that is slow on a loaded machine.
"""
import gzip
import os
import signal
import subprocess
import sys
import tempfile
import time

BOUND = 30  # seconds
OCCURRENCES = 100_000
MAKE_NESTING = os.path.join(os.path.dirname(__file__), "..", "..", "benchmarks", "make_nesting.py")
OLD_TARGET = b"an existing target, which an interrupted conversion leaves as it was\n"

# phase, target, the signals in the order sent, whether the target exists beforehand
CASES = [
    ("reading", "out.stp", [signal.SIGINT], True),
    ("reading", "out.stpx", [signal.SIGHUP], False),
    ("writing", "out.stp", [signal.SIGTERM], True),
    ("writing", "out.stpx", [signal.SIGINT], False),
    ("reading", "out.stp", [signal.SIGINT, signal.SIGTERM], True),
    ("writing", "out.stp", [signal.SIGINT, signal.SIGHUP], False),
    ("writing", "out.stpZ", [signal.SIGTERM, signal.SIGINT], True),
]


def make_input(folder):
    path = os.path.join(folder, "nesting.stpZ")
    text = subprocess.run([sys.executable, MAKE_NESTING, "1", str(OCCURRENCES)], check=True,
                          capture_output=True).stdout
    with gzip.open(path, "wb", compresslevel=1) as compressed:
        compressed.write(text)
    return path


def drafts(folder):
    return [name for name in os.listdir(folder) if name.startswith(".pelorin-")]


def has_begun(phase, temporary, output):
    """Whether the conversion is at work in that phase, by the files it has made."""
    if phase == "reading":
        return any(os.scandir(temporary))
    return bool(drafts(output))


def run_case(pelorin, source, folder, case):
    phase, target_name, signals, existing = case
    temporary = tempfile.mkdtemp(dir=folder)
    output = tempfile.mkdtemp(dir=folder)
    target = os.path.join(output, target_name)
    if existing:
        with open(target, "wb") as old:
            old.write(OLD_TARGET)
    process = subprocess.Popen([pelorin, "convert", source, target], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, env=dict(os.environ, VRNTemp=temporary))
    while process.poll() is None and not has_begun(phase, temporary, output):
        time.sleep(0.002)
    if process.poll() is not None:
        return [f"it ended, with exit {process.returncode}, before {phase} began"]

    if len(signals) > 1:
        process.send_signal(signal.SIGSTOP)
    for sent in signals:
        process.send_signal(sent)
    process.send_signal(signal.SIGCONT)
    try:
        _, errors = process.communicate(timeout=BOUND)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        return [f"it did not end within {BOUND} s"]

    faults = []
    if process.returncode != 1:
        faults.append(f"exit {process.returncode}, not 1")
    if b"Interrupted." not in errors:
        faults.append(f"it did not say that it was interrupted: {errors.decode(errors='replace')}")
    if existing and open(target, "rb").read() != OLD_TARGET:
        faults.append("the existing target was changed")
    made = sorted(name for name in os.listdir(output) if not (existing and name == target_name))
    if made:
        faults.append(f"it left {made} beside the target")
    if os.listdir(temporary):
        faults.append(f"it left {os.listdir(temporary)} in the temporary folder")
    return faults


def main(pelorin):
    with tempfile.TemporaryDirectory() as folder:
        source = make_input(folder)
        failures = 0
        for case in CASES:
            phase, target, signals, existing = case
            name = (f"{'+'.join(signal.Signals(s).name for s in signals)} while {phase} "
                    f"{'over an existing ' if existing else 'to a new '}{target}")
            faults = run_case(pelorin, source, folder, case)
            print(f"{'FAILED' if faults else 'ok'}: {name}" + "".join(f"\n    {f}" for f in faults))
            failures += bool(faults)
        return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
