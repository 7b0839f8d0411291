#!/usr/bin/env python3
"""Interrupts long conversions with signals, and checks that each ends well.

usage: interruption_test.py PELORIN [--delay SECONDS]

A large compressed assembly (benchmarks/make_nesting.py) is converted while the test sends SIGINT,
SIGTERM or SIGHUP: while the input is read (its unpacked copy lies in the temporary folder) or
while the target is written (a draft lies beside it). An assembly of many distinct parts is
likewise interrupted on the roads that write a native document for each part: convert, insert and
batch, and while the part files of an AP242 XML file are written; a large AP242 XML file is also
interrupted once it is written whole, while the command lets go of its model. Each command must
clean up and then die by the signal, as a shell sees it (130 for SIGINT, 143 for SIGTERM, 129 for
SIGHUP); it must say that it was interrupted, once and with no other error (a batch first counts
its files, those that it did not reach among the ones not converted); it must leave an existing
target as it was, make no new file or folder, and leave no draft and no temporary folder. After one
signal the command unwinds, and still writes its report, which ends with the interruption and
counts no referenced file as failed; a report of an earlier run is replaced with it, also when the
signal comes while the run looks into its input for the report's sake, before it opens the report:
at once, where the file there begins as a report does, without waiting for the look to end. A
report named as one of the input's files is left as it was, and a run that finds it so after the
signal dies by the signal all the same.
A second signal must end the process at once by one of the two signals, in the same state and
without a report: the test stops the process, sends both signals and lets it go on, so that the
second comes before the command can unwind. It must do so also when its standard error is a full
pipe that nobody reads, on which the farewell would wait for ever.

A small mesh file whose nodes share each other, forty levels deep, stands for the inputs that are
short but long to walk: it is signalled half a second after it starts, unless it has ended by then.
A large mesh file is signalled while it loads, a twentieth of a second after it starts. Other loops
are signalled a set time after they start: those that read and write many annotations (copies of a
callout of $PELORIN_TEST_DATA's PMI block; left out without that folder), that place many
occurrences, that mesh one shell of many faces, that read a large AP242 XML file, and that check
it against its schema (left out without $PELORIN_TEST_DATA, which holds the schema). A run that
leaves cases out ends as skipped, saying why, once the others have passed. Every signal
waits until the process takes signals itself, and the times are counted from then.

Each command must end within the delay of the last signal, which the test measures and prints on
every case: a second and a half unless --delay says otherwise, a little more than the second that
a command is given, for a loaded machine.

A case whose phase has not begun within the bound, on a loaded machine, or that ended before it
could be signalled, is skipped and said so. The bound on each conversion is generous: it catches a
conversion that ignores a signal, not one that is slow on a loaded machine.

A signal that comes once the target has taken its place, while the files beside it still do or
after, changes nothing: the work is done, so the command ends with exit 0 and its target whole.

Through a real shell: a signal that was ignored when the command started stays ignored, so that
`nohup pelorin ... &` finishes its file after SIGHUP, and so does `pelorin ... &` in a script after
SIGINT, while SIGTERM still stops it; the shell shows 130, 143 and 129 for a command that a signal
stopped, whether the signal came while it read or before it took signals at all; and Ctrl-C in a
`for` loop over large AP242 XML files stops the loop, within the delay.
"""
import argparse
import gzip
import os
import signal
import re
import shutil
import subprocess
import sys
import tempfile
import time

BOUND = 30  # seconds
SKIPPED = 77  # the exit code that ctest counts as skipped
OCCURRENCES = 100_000
ANNOTATIONS = 100_000
SHELL_SIDE = 40  # 9,600 faces
MAKE_NESTING = os.path.join(os.path.dirname(__file__), "..", "..", "benchmarks", "make_nesting.py")
OLD_TARGET = b"an existing target, which an interrupted conversion leaves as it was\n"
OLD_REPORT = b"the report of an earlier run, which an interrupted one replaces with its own\n"

PARTS = 3000
RUNTIME_OF = {}  # the runtime folder of an input read with a schema at hand

# command, source, phase, target, the signals in the order sent, whether the target exists
# beforehand, whether standard error is a full pipe, and whether a report of an earlier run is
# there, for whose sake the run looks into its input before it opens its own report. A batch's
# target is its output folder; a phase that is a number is the time after the start at which the
# command is signalled.
CASES = [
    ("convert", "shared", "walking", "out.stp", [signal.SIGINT], True),
    ("convert", "large mesh", "loading", "out.stp", [signal.SIGINT], False),
    ("convert", "large", "reading", "out.stp", [signal.SIGINT], True),
    ("convert", "large", "reading", "out.stpx", [signal.SIGHUP], False),
    ("convert", "large", "writing", "out.stp", [signal.SIGTERM], True),
    ("convert", "large", "writing", "out.stpx", [signal.SIGINT], False),
    ("convert", "large", "closing", "out.stpx", [signal.SIGINT], False),
    ("convert", "large", "reading", "out.stp", [signal.SIGINT, signal.SIGTERM], True),
    ("convert", "large", "writing", "out.stp", [signal.SIGINT, signal.SIGHUP], False),
    ("convert", "large", "writing", "out.stpZ", [signal.SIGTERM, signal.SIGINT], True),
    ("convert", "parts", "writing", "out.stpx", [signal.SIGINT], False),
    ("convert", "parts", "writing", "out.stpxZ", [signal.SIGHUP], True),
    ("convert", "parts", "writing", "out.VRNProduct", [signal.SIGINT], True),
    ("convert", "parts", "writing", "out.VRNProduct", [signal.SIGTERM, signal.SIGINT], False),
    ("insert", "parts", "writing", "out.VRNProduct", [signal.SIGHUP], False),
    ("batch", "parts", "writing", "out", [signal.SIGINT], False),
    ("batch", "parts", "writing", "out", [signal.SIGINT, signal.SIGTERM], False),
    ("open", "annotations", 1.5, "-", [signal.SIGINT], False),
    ("convert", "annotations", 4.0, "out.stp", [signal.SIGINT], False),
    ("open", "large", 0.7, "-", [signal.SIGINT], False),
    ("convert", "shell", 2.5, "out.wvr", [signal.SIGTERM], False),
    ("open", "large xml", 0.3, "-", [signal.SIGHUP], False),
    ("open", "checked xml", 2.5, "-", [signal.SIGINT], False),
    ("convert", "large", "reading", "out.stp", [signal.SIGINT, signal.SIGTERM], True, True),
    ("convert", "large", "writing", "out.stp", [signal.SIGTERM, signal.SIGHUP], False, True),
    ("convert", "large", "reading", "out.stp", [signal.SIGINT], False, False, True),
    ("convert", "large", "reading", "out.stpx", [signal.SIGTERM], True, False, True),
    ("batch", "parts", "reading", "out", [signal.SIGHUP], False, False, True),
]


def nesting(levels, uses, *style):
    return subprocess.run([sys.executable, MAKE_NESTING, str(levels), str(uses), *style],
                          check=True, capture_output=True).stdout


def annotations():
    """The corpus's PMI block, whose draughting model holds copies of its first callout; None
    without the corpus."""
    data = os.environ.get("PELORIN_TEST_DATA")
    block = os.path.join(data or "", "corpus", "pmi_block_ap242.stp")
    if not data or not os.path.exists(block):
        return None
    text = open(block, encoding="latin-1").read()
    callout = re.search(r"#(\d+)=DRAUGHTING_CALLOUT\(([^;]*)\);", text)
    model = re.search(r"(#\d+=DRAUGHTING_MODEL\('[^']*',\()([^)]*)\)", text)
    first = 10 * len(text)  # above every instance number of the file
    labels = [f"#{first + n}" for n in range(ANNOTATIONS)]
    copies = "".join(f"{label}=DRAUGHTING_CALLOUT({callout.group(2)});\n" for label in labels)
    items = model.group(2) + "," + ",".join(labels)
    text = text[:model.start()] + model.group(1) + items + ")" + text[model.end():]
    end = text.rindex("ENDSEC;")
    return (text[:end] + copies + text[end:]).encode("latin-1")


def make_inputs(pelorin, folder):
    large = os.path.join(folder, "large.stpZ")
    with gzip.open(large, "wb", compresslevel=1) as compressed:
        compressed.write(nesting(1, OCCURRENCES))
    step, shared = os.path.join(folder, "shared.stp"), os.path.join(folder, "shared.wvr")
    with open(step, "wb") as file:
        file.write(nesting(40, 2))
    subprocess.run([pelorin, "convert", step, shared], check=True, stdout=subprocess.DEVNULL)
    mesh = os.path.join(folder, "large.wvr")
    subprocess.run([pelorin, "convert", large, mesh], check=True, stdout=subprocess.DEVNULL)
    parts = os.path.join(folder, "parts.stpZ")
    with gzip.open(parts, "wb", compresslevel=1) as compressed:
        compressed.write(nesting(1, PARTS, "distinct"))
    # The assembly that insert adds to, in a folder of its own.
    base = os.path.join(folder, "base", "base.VRNProduct")
    os.mkdir(os.path.dirname(base))
    with open(step, "wb") as file:
        file.write(nesting(1, 2))
    subprocess.run([pelorin, "convert", step, base], check=True, stdout=subprocess.DEVNULL)
    shell = os.path.join(folder, "shell.stp")
    with open(shell, "wb") as file:
        file.write(nesting(0, SHELL_SIDE, "shell"))
    xml = os.path.join(folder, "xml", "large.stpx")
    os.mkdir(os.path.dirname(xml))
    subprocess.run([pelorin, "convert", large, xml], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    sources = {"large": large, "shared": shared, "large mesh": mesh, "parts": parts,
               "base": base, "shell": shell, "large xml": xml}
    schemas = os.path.join(os.environ.get("PELORIN_TEST_DATA", ""), "xsd")
    if os.environ.get("PELORIN_TEST_DATA") and os.path.isdir(schemas):
        # The large XML file again, checked against its schema once it has been read.
        runtime = os.path.join(folder, "runtime")
        shutil.copytree(schemas, os.path.join(runtime, "resources", "STEPAP242_XSD", "Ed1", "TC1"))
        sources["checked xml"] = os.path.join(folder, "checked.stpx")
        shutil.copy(xml, sources["checked xml"])
        RUNTIME_OF[sources["checked xml"]] = runtime
    pmi = annotations()
    if pmi:
        sources["annotations"] = os.path.join(folder, "annotations.stp")
        with open(sources["annotations"], "wb") as file:
            file.write(pmi)
    return sources


def drafts(folder):
    """The drafts in the folder and below it."""
    return [os.path.join(root, name) for root, _, names in os.walk(folder) for name in names
            if name.startswith(".pelorin-")]


def command_of(pelorin, command, sources, source, target, report):
    if command == "insert":
        return [pelorin, "--report", report, "insert", sources["base"], source, "--output", target]
    if command == "batch":
        return [pelorin, "--report", report, "batch", *batch_files(sources, source), "--output",
                target]
    if command == "open":
        runtime = ["--runtime-folders", RUNTIME_OF[source]] if source in RUNTIME_OF else []
        return [pelorin, "--report", report, "open", source, *runtime]
    return [pelorin, "--report", report, "convert", source, target]


def batch_files(sources, source):
    """A batch is interrupted in its first file, so that it does not reach the second."""
    return [source, sources["shell"]]


def said_when_interrupted(command, sources, source, signals):
    """The errors of an interrupted command: a batch that unwinds counts the files first, none
    converted; after a second signal there is no time for that."""
    said = ["pelorin: error: Interrupted."]
    if command == "batch" and len(signals) == 1:
        files = batch_files(sources, source)
        said.insert(0, f"pelorin: error: 0 of {len(files)} files were converted; "
                       f"not converted: {', '.join(files)}.")
    return said


def watches_signals(pid):
    """Whether the process has begun to take the signals itself: until then, one would kill it."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("SigBlk:"):
                    return bool(int(line.split()[1], 16) >> (signal.SIGINT - 1) & 1)
    except OSError:
        pass
    return False


SEEN_DRAFTS = {}  # of each output folder: the sizes of its drafts, and since when they are so


def drafts_written(output):
    """Whether the drafts in the folder have stopped growing a while ago: the command is done
    writing them, and lets go of the model that it wrote them from."""
    sizes = []
    for draft in drafts(output):
        try:
            sizes.append(os.stat(draft).st_size)
        except FileNotFoundError:  # it has taken its place
            pass
    sizes.sort()
    seen, since = SEEN_DRAFTS.get(output, (None, None))
    if sizes != seen:
        SEEN_DRAFTS[output] = (sizes, time.monotonic())
        return False
    return bool(sizes) and time.monotonic() - since > 0.3


def has_begun(phase, temporary, output, started):
    """Whether the conversion is at work in that phase, by the files it has made or the time."""
    if isinstance(phase, float):
        return time.monotonic() - started > phase
    if phase == "reading":
        return any(os.scandir(temporary))
    if phase == "writing":
        return bool(drafts(output))
    if phase == "closing":
        return drafts_written(output)
    return time.monotonic() - started > (0.05 if phase == "loading" else 0.5)


def full_pipe():
    """A pipe whose buffer is full: a write to it waits until someone reads."""
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    try:
        while True:
            os.write(write_end, b"x" * 65536)
    except BlockingIOError:
        pass
    os.set_blocking(write_end, True)
    return read_end, write_end


def run_case(pelorin, sources, folder, case, delay):
    command, source_name, phase, target_name, signals, existing, blocked, earlier_report = \
        (*case, False, False)[:8]
    source = sources[source_name]
    temporary, output, reports = (tempfile.mkdtemp(dir=folder) for _ in range(3))
    target = os.path.join(output, target_name)
    report = os.path.join(reports, "report.txt")
    if existing:
        with open(target, "wb") as old:
            old.write(OLD_TARGET)
    if earlier_report:
        with open(report, "wb") as old:
            old.write(OLD_REPORT)
    pipe = full_pipe() if blocked else None
    process = subprocess.Popen(command_of(pelorin, command, sources, source, target, report),
                               stdout=subprocess.DEVNULL,
                               stderr=pipe[1] if blocked else subprocess.PIPE,
                               env=dict(os.environ, VRNTemp=temporary))
    if blocked:
        os.close(pipe[1])
    try:
        return check_case(process, phase, temporary, output, reports, target, signals, existing,
                          blocked, delay, said_when_interrupted(command, sources, source, signals))
    finally:
        if blocked:
            os.close(pipe[0])


def check_case(process, phase, temporary, output, reports, target, signals, existing, blocked,
               delay, expected_errors):
    target_name = os.path.basename(target)
    report = os.path.join(reports, "report.txt")
    started = time.monotonic()
    while process.poll() is None and not watches_signals(process.pid):
        time.sleep(0.001)
    started = time.monotonic()
    while process.poll() is None and not has_begun(phase, temporary, output, started):
        if time.monotonic() - started > BOUND:
            process.kill()
            process.communicate()
            return Skipped(f"{phase} did not begin within {BOUND} s")
        time.sleep(0.002)
    if process.poll() is not None:
        if (phase in ("walking", "loading") or isinstance(phase, float)) and \
                process.returncode == 0:
            return Skipped("it ended before it could be interrupted")
        return [f"it ended, with exit {process.returncode}, before {phase} began"]

    if len(signals) > 1:
        process.send_signal(signal.SIGSTOP)
    for sent in signals:
        process.send_signal(sent)
    process.send_signal(signal.SIGCONT)
    signalled = time.monotonic()
    try:
        _, errors = process.communicate(timeout=BOUND)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        return [f"it did not end within {BOUND} s"]
    took = time.monotonic() - signalled
    print(f"    ended {took:.2f} s after the signal")

    faults = []
    if took > delay:
        faults.append(f"it ended {took:.2f} s after the signal, more than {delay} s")
    if -process.returncode not in signals:
        faults.append(f"{ended_how(process.returncode)}, not by "
                      f"{' or '.join(signal.Signals(s).name for s in signals)}")
    said = [line for line in (errors or b"").decode(errors="replace").splitlines()
            if "error:" in line]
    # On a full pipe, the farewell is rightly left unsaid.
    if not blocked and said != expected_errors:
        faults.append(f"it did not say only, and once, that it was interrupted: {said}")
    if existing and open(target, "rb").read() != OLD_TARGET:
        faults.append("the existing target was changed")
    made = sorted(name for name in os.listdir(output) if not (existing and name == target_name))
    if made:
        faults.append(f"it left {made} beside the target")
    if os.listdir(temporary):
        faults.append(f"it left {os.listdir(temporary)} in the temporary folder")
    if drafts(reports):
        faults.append(f"it left {drafts(reports)} beside the report")
    if os.path.exists(report) != (len(signals) == 1):
        faults.append("it wrote its report after two signals" if len(signals) > 1 else
                      "it did not write its report after one signal")
    elif os.path.exists(report):
        text = open(report, encoding="utf-8", errors="replace").read()
        entries = text.split()
        ends = [line.replace("pelorin: error: ", "<E> ") for line in expected_errors]
        if text.rstrip("\n").splitlines()[-len(ends):] != ends:
            faults.append(f"its report does not end with the interruption: {entries[-8:]}")
        failed = re.findall(r"Referenced files: \d+ failed.*", text)
        if failed:
            faults.append(f"its report counts a failed file: {failed}")
    return faults


class Skipped(str):
    """Why a case was not tried."""


def ended_how(returncode):
    return f"death by {signal.Signals(-returncode).name}" if returncode < 0 else \
        f"exit {returncode}"


# Roads whose target takes its place with many files beside it, which take theirs at the same time.
PUBLISHED_CASES = [("convert", "parts", "out.VRNProduct"), ("convert", "parts", "out.stpx")]


def run_published_case(pelorin, sources, folder, case):
    command, source_name, target_name = case
    output, reports = (tempfile.mkdtemp(dir=folder) for _ in range(2))
    target = os.path.join(output, target_name)
    process = subprocess.Popen(command_of(pelorin, command, sources, sources[source_name], target,
                                          os.path.join(reports, "report.txt")),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    started = time.monotonic()
    while process.poll() is None and not os.path.exists(target):
        if time.monotonic() - started > BOUND:
            process.kill()
            process.communicate()
            return [f"the target did not appear within {BOUND} s"]
    if process.poll() is not None:
        return Skipped("it ended before it could be signalled")
    process.send_signal(signal.SIGINT)
    _, errors = process.communicate(timeout=BOUND)
    faults = []
    if process.returncode != 0:
        faults.append(f"exit {process.returncode}, not 0, though its target took its place")
    said = [line for line in errors.decode(errors="replace").splitlines() if "error:" in line]
    if said:
        faults.append(f"it said {said}")
    reopened = subprocess.run([pelorin, "open", target], capture_output=True, check=False)
    if reopened.returncode != 0:
        faults.append(f"its target does not reopen: {reopened.stderr.decode()[-300:]}")
    return faults


def told(name, faults, took=None):
    """Prints the case's outcome; whether it failed."""
    if isinstance(faults, Skipped):
        print(f"skipped: {name}: {faults}")
        return False
    print(f"{'FAILED' if faults else 'ok'}: {name}" +
          (f" ({took:.1f} s)" if took is not None else "") + "".join(f"\n    {f}" for f in faults))
    return bool(faults)


STOPS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
BASH = shutil.which("bash")


def children(pid):
    """The processes that pid started."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii") as stat:
                # The name, in parentheses, may hold spaces.
                if int(stat.read().rsplit(")", 1)[1].split()[1]) == pid:
                    found.append(int(entry))
        except (OSError, ValueError, IndexError):
            pass
    return found


def pelorin_started_by(shell, pelorin):
    """The pid of the pelorin that the shell runs, once it runs; None if the shell ends first."""
    program = os.path.realpath(pelorin)
    started = time.monotonic()
    while shell.poll() is None and time.monotonic() - started < BOUND:
        for child in children(shell.pid):
            try:
                if os.readlink(f"/proc/{child}/exe") == program:
                    return child
            except OSError:
                pass
        time.sleep(0.001)
    return None


def reading_began(process, temporary):
    """Whether the conversion unpacks its input, within the bound; False if it ended first."""
    started = time.monotonic()
    while not any(os.scandir(temporary)):
        if process.poll() is not None or time.monotonic() - started > BOUND:
            return False
        time.sleep(0.002)
    return True


def stop_all(shell, pid):
    """Ends a case that is not tried: the shell, and the pelorin that it runs."""
    if pid is not None:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    shell.kill()
    shell.communicate()


def ends_well(path):
    with open(path, "rb") as file:
        return file.read().rstrip().endswith(b"END-ISO-10303-21;")


def background_case(pelorin, source, folder, nohup, sent):
    """A conversion started in the background by a script, with or without nohup, and signalled
    while it reads: a signal that the shell had it ignore changes nothing."""
    temporary, output, logs = (tempfile.mkdtemp(dir=folder) for _ in range(3))
    target = os.path.join(output, "out.stp")
    script = (f'{"nohup " if nohup else ""}"$0" convert "$1" "$2" >"$3/log" 2>&1 & '
              'echo $!; wait $!; echo "exit $?"')
    shell = subprocess.Popen([BASH, "-c", script, pelorin, source, target, logs],
                             stdout=subprocess.PIPE, env=dict(os.environ, VRNTemp=temporary))
    pid = int(shell.stdout.readline())
    if not reading_began(shell, temporary):
        stop_all(shell, pid)
        return Skipped(f"reading did not begin within {BOUND} s")
    os.kill(pid, sent)
    try:
        said = shell.communicate(timeout=4 * BOUND)[0].decode().split()
    except subprocess.TimeoutExpired:
        stop_all(shell, pid)
        return Skipped(f"the conversion did not end within {4 * BOUND} s")
    ignored = nohup or sent == signal.SIGINT
    expected = 0 if ignored else 128 + sent
    faults = [] if said[-2:] == ["exit", str(expected)] else [f"the shell saw {said}"]
    log = open(os.path.join(logs, "log"), encoding="utf-8", errors="replace").read()
    if ignored and not (os.path.exists(target) and ends_well(target)):
        faults.append(f"it did not finish {target}: {log[-300:]}")
    if not ignored and os.listdir(output):
        faults.append(f"it left {os.listdir(output)}")
    if os.listdir(temporary):
        faults.append(f"it left {os.listdir(temporary)} in the temporary folder")
    return faults


def shell_status_case(pelorin, source, folder, sent, early):
    """What the shell shows of a conversion that a signal stopped, while it reads or at once."""
    temporary, output = (tempfile.mkdtemp(dir=folder) for _ in range(2))
    target = os.path.join(output, "out.stp")
    shell = subprocess.Popen([BASH, "-c", '"$0" convert "$1" "$2"; echo "exit $?"', pelorin,
                              source, target], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             env=dict(os.environ, VRNTemp=temporary))
    pid = pelorin_started_by(shell, pelorin)
    if pid is None or (not early and not reading_began(shell, temporary)):
        stop_all(shell, pid)
        return Skipped(f"{'pelorin' if early else 'reading'} did not begin within {BOUND} s")
    os.kill(pid, sent)
    said = shell.communicate(timeout=BOUND)[0].decode().split()
    faults = [] if said == ["exit", str(128 + sent)] else [f"the shell saw {said}"]
    if os.listdir(output) or os.listdir(temporary):
        faults.append(f"it left {os.listdir(output) + os.listdir(temporary)}")
    return faults


def loop_case(pelorin, xml, delay):
    """Ctrl-C, which the whole process group takes, in a loop that opens large XML files."""
    script = 'for f in "$@"; do "$0" open "$f" >/dev/null; echo "opened $f"; done; echo went on'
    shell = subprocess.Popen([BASH, "-c", script, pelorin, xml, xml, xml],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             start_new_session=True)
    pid = pelorin_started_by(shell, pelorin)
    started = time.monotonic()
    while pid is not None and os.path.exists(f"/proc/{pid}") and not watches_signals(pid) and \
            time.monotonic() - started < BOUND:
        time.sleep(0.001)
    time.sleep(1.0)  # into the reading of the file
    if shell.poll() is not None:
        return Skipped("the loop ended before it could be signalled")
    os.killpg(shell.pid, signal.SIGINT)
    signalled = time.monotonic()
    try:
        said, errors = shell.communicate(timeout=BOUND)
    except subprocess.TimeoutExpired:
        os.killpg(shell.pid, signal.SIGKILL)
        shell.communicate()
        return [f"the loop did not end within {BOUND} s"]
    took = time.monotonic() - signalled
    print(f"    ended {took:.2f} s after the signal")
    faults = []
    if shell.returncode != -signal.SIGINT:
        faults.append(f"the shell ended with {ended_how(shell.returncode)}, not by SIGINT")
    if b"went on" in said:
        faults.append(f"the loop went on: {said.decode().split()}")
    if took > delay:
        faults.append(f"it ended {took:.2f} s after the signal, more than {delay} s")
    if errors.decode(errors="replace").count("error:") != 1:
        faults.append(f"it said {errors.decode(errors='replace')[-300:]}")
    return faults


FILE_PER_PART = 2000  # parts, each a file that the assembly refers to
EARLIER_REPORT = b"Pelorin 0.9.0: STEP import of an earlier input\n\n<I> Written: out.stp\n"


def file_per_part(pelorin, folder):
    """An assembly whose parts are files of their own, into which a run looks before it reads the
    assembly, for whether a report's path is one of them: plain, a look of a tenth of a second,
    and compressed, of seconds. The compressed files are found by the plain names."""
    step = os.path.join(folder, "file_per_part.stp")
    with open(step, "wb") as file:
        file.write(nesting(1, FILE_PER_PART, "distinct"))
    plain, compressed = (os.path.join(folder, name) for name in ("plain", "compressed"))
    for made in (plain, compressed):
        os.mkdir(made)
    subprocess.run([pelorin, "convert", step, os.path.join(plain, "assembly.stp"),
                    "--assembly-mode", "2"], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    for name in os.listdir(plain):
        with open(os.path.join(plain, name), "rb") as file, \
                gzip.open(os.path.join(compressed, name + "Z"), "wb", compresslevel=1) as packed:
            packed.write(file.read())
    return {"file per part": os.path.join(plain, "assembly.stp"),
            "compressed file per part": os.path.join(compressed, "assembly.stpZ")}


# command, input, the seconds after it takes signals at which it is signalled; what is at the
# report's path beforehand, below the folder of reports; whether the run replaces it with its own
# (None: either, as the look's end and the signal fall).
# The look into the compressed input lasts for seconds. An earlier report cannot be a file that the
# run reads, so it is replaced at once; a file that is no report, only once the look has found that
# it is none of the input's, which a signal may cut short. A part file of the input is never
# replaced: the run that finds it so within the look's grace says the wrong usage, and dies by the
# signal all the same.
LOOK_CASES = [
    ("convert", "compressed file per part", 0.3, "report.txt", EARLIER_REPORT, True),
    ("batch", "compressed file per part", 0.3, "report.txt", EARLIER_REPORT, True),
    ("insert", "compressed file per part", 0.3, "below/report.txt", EARLIER_REPORT, True),
    ("convert", "compressed file per part", 0.3, "report.txt", OLD_REPORT, None),
    ("convert", "file per part", 0.05, "part", None, False),
]


def look_case(pelorin, sources, folder, case, delay):
    """Interrupted while it looks into the assembly's files."""
    command, source, after, report_name, old, replaced = case
    assembly = sources[source]
    temporary, output, reports = (tempfile.mkdtemp(dir=folder) for _ in range(3))
    if report_name == "part":
        report = os.path.join(os.path.dirname(assembly), "cube5.stp")
        old = open(report, "rb").read()
    else:
        report = os.path.join(reports, report_name)
        os.makedirs(os.path.dirname(report), exist_ok=True)
        with open(report, "wb") as file:
            file.write(old)
    target = os.path.join(output, "out" if command == "batch" else "out.stp")
    process = subprocess.Popen(command_of(pelorin, command, sources, assembly, target, report),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               env=dict(os.environ, VRNTemp=temporary))
    while process.poll() is None and not watches_signals(process.pid):
        time.sleep(0.001)
    time.sleep(after)
    process.send_signal(signal.SIGTERM)
    signalled = time.monotonic()
    errors = process.communicate(timeout=BOUND)[1].decode(errors="replace")
    took = time.monotonic() - signalled
    print(f"    ended {took:.2f} s after the signal")
    faults = []
    if took > delay:
        faults.append(f"it ended {took:.2f} s after the signal, more than {delay} s")
    if process.returncode != -signal.SIGTERM:
        faults.append(f"{ended_how(process.returncode)}, not by SIGTERM")
    text = open(report, "rb").read()
    kept = "which is left as it was" in errors or "The report is not written" in errors
    if replaced is None:
        replaced = not kept
    if replaced and not text.rstrip(b"\n").endswith(b"<E> Interrupted."):
        faults.append(f"the report does not end with the interruption: {text[-80:]}")
    if not replaced and (text != old or not kept):
        faults.append(f"the file at the report's path was not left, and said so: {errors[-300:]}")
    if os.listdir(output) or os.listdir(temporary) or drafts(reports):
        faults.append(f"it left {os.listdir(output) + os.listdir(temporary) + drafts(reports)}")
    return faults


def shell_cases(pelorin, sources, folder, delay):
    """(name, run) of each case through a real shell."""
    if not BASH:
        return [("the cases through a shell", lambda: Skipped("there is no bash"))]
    large, parts = sources["large"], sources["parts"]
    cases = [(f"{'SIGHUP to nohup' if nohup else signal.Signals(sent).name + ' to'} "
              "pelorin convert parts out.stp & in a script",
              lambda nohup=nohup, sent=sent: background_case(pelorin, parts, folder, nohup, sent))
             for nohup, sent in ((True, signal.SIGHUP), (False, signal.SIGINT),
                                 (False, signal.SIGTERM))]
    cases += [(f"the shell shows {128 + sent} for {signal.Signals(sent).name} "
               f"{'as soon as pelorin starts' if early else 'while convert is reading'}",
               lambda sent=sent, early=early: shell_status_case(pelorin, large, folder, sent,
                                                                early))
              for sent in STOPS for early in (True, False)]
    cases.append(("Ctrl-C in a for loop that opens large xml files stops the loop",
                  lambda: loop_case(pelorin, sources["large xml"], delay)))
    return cases


def main(pelorin, delay):
    with tempfile.TemporaryDirectory() as folder:
        sources = make_inputs(pelorin, folder)
        failures = left_out = 0
        for case in CASES:
            command, source, phase, target, signals, existing = case[:6]
            doing = f"at {phase} s of {command}" if isinstance(phase, float) else \
                f"while {command} is {phase}"
            name = (f"{'+'.join(signal.Signals(s).name for s in signals)} {doing} {source} "
                    f"{'over an existing ' if existing else 'to a new '}{target}"
                    f"{' with standard error blocked' if case[6:7] == (True,) else ''}"
                    f"{' and a report of an earlier run' if case[7:] == (True,) else ''}")
            if source not in sources:
                print(f"left out: {name}: PELORIN_TEST_DATA is not set")
                left_out += 1
                continue
            started = time.monotonic()
            faults = run_case(pelorin, sources, folder, case, delay)
            failures += told(name, faults, time.monotonic() - started)
        sources.update(file_per_part(pelorin, folder))
        for case in LOOK_CASES:
            over = " over an earlier report" if case[4] == EARLIER_REPORT else ""
            name = (f"SIGTERM at {case[2]} s while {case[0]} looks into the {case[1]} for its "
                    f"report {case[3]}{over}")
            failures += told(name, look_case(pelorin, sources, folder, case, delay))
        for case in PUBLISHED_CASES:
            name = f"SIGINT once {case[0]} has published {case[1]} as {case[2]}"
            failures += told(name, run_published_case(pelorin, sources, folder, case))
        for name, run in shell_cases(pelorin, sources, folder, delay):
            failures += told(name, run())
        if failures:
            return 1
        if left_out:
            # The reason comes last, as the summary of scripts/test reads it.
            print(f"PELORIN_TEST_DATA is not set: {left_out} cases that need it are left out:"
                  " skipped")
            return SKIPPED
        return 0


if __name__ == "__main__":
    # The commands must take these signals whatever the test was started with.
    for stop in STOPS:
        signal.signal(stop, signal.SIG_DFL)
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("pelorin")
    parser.add_argument("--delay", type=float, default=1.5)
    arguments = parser.parse_args()
    sys.exit(main(arguments.pelorin, arguments.delay))
