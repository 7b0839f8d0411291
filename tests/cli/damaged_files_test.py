#!/usr/bin/env python3
"""Converts damaged copies of small STEP files, and checks that each conversion ends well.

usage: damaged_files_test.py PELORIN [--copies N] [--seed S] [--jobs J] [--keep DIR] [FILE...]

Each copy keeps the syntax of its original, but some of its values are wrong: references point
elsewhere (also into cycles), numbers become 0, -1 or 1.E308, values are unset, lists are emptied.
`pelorin convert COPY OUT --validate` must end within 10 seconds with exit 0, 1 or 3, and say
nothing of a sanitizer. Without FILEs, the small files of $PELORIN_TEST_DATA/corpus are damaged;
without that folder, the test is skipped (exit 77). Failing copies are kept in DIR.
"""
import argparse
import concurrent.futures
import glob
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
TIME_LIMIT = 10
SMALL = 160_000  # bytes
GOOD_EXITS = {0, 1, 3}
SANITIZER = re.compile(r"AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:")

TOKEN = re.compile(r"""
    (?P<string>'(?:[^']|'')*')
  | (?P<comment>/\*.*?\*/)
  | (?P<reference>\#\d+)
  | (?P<real>[+-]?\d+\.\d*(?:[eE][+-]?\d+)?)
  | (?P<integer>[+-]?\d+)
  | (?P<enumeration>\.[A-Za-z_][A-Za-z0-9_]*\.)
  | (?P<binary>"[0-9A-Fa-f]*")
  | (?P<keyword>!?[A-Za-z_][A-Za-z0-9_]*)
  | (?P<space>\s+)
  | (?P<other>.)
""", re.S | re.X)


class Instance:
    """The tokens of one instance's parameters, after its "#n=" and before its ";"."""

    def __init__(self, number, tokens):
        self.number = number
        self.tokens = tokens  # (kind, text)

    def positions(self, *kinds):
        return [i for i, (kind, _) in enumerate(self.tokens) if kind in kinds]

    def text(self):
        return "".join(text for _, text in self.tokens)

    def family(self):
        """Roughly what the instance is: instances of one family can stand in each other's place."""
        names = [text for i, (kind, text) in enumerate(self.tokens)
                 if kind == "keyword" and (i == 0 or self.tokens[0][1] == "(")]
        for family in ("CURVE", "SURFACE", "REPRESENTATION", "PLACEMENT", "ITEM", "UNIT"):
            if any(family in name for name in names):
                return family
        if any(name in ("LINE", "CIRCLE", "ELLIPSE", "POLYLINE", "PARABOLA", "HYPERBOLA")
               for name in names):
            return "CURVE"
        if any(name in ("PLANE", "ADVANCED_FACE", "FACE_SURFACE") for name in names):
            return "SURFACE"
        return names[0] if names else None


def parse(text):
    """The text before the data, the instances, and the text after them."""
    start = re.search(r"\bDATA\s*(\([^;]*\))?\s*;", text)
    end = text.rfind("ENDSEC")
    head, body, tail = text[:start.end()], text[start.end():end], text[end:]
    instances, tokens = [], []
    for match in TOKEN.finditer(body):
        kind, value = match.lastgroup, match.group()
        if kind in ("space", "comment"):
            continue
        tokens.append((kind, value))
    # "#n = ... ;" at the top level; strings and comments are single tokens already.
    i = 0
    while i < len(tokens):
        if tokens[i][0] == "reference" and i + 1 < len(tokens) and tokens[i + 1][1] == "=":
            number, i = tokens[i][1], i + 2
            begin = i
            while i < len(tokens) and tokens[i][1] != ";":
                i += 1
            instances.append(Instance(number, tokens[begin:i]))
        i += 1
    return head, instances, tail


def write(head, instances, tail):
    lines = [head]
    lines += [f"{instance.number}={instance.text()};" for instance in instances]
    lines.append(tail)
    return "\n".join(lines)


def matching(tokens, opening):
    depth = 0
    for i in range(opening, len(tokens)):
        depth += {"(": 1, ")": -1}.get(tokens[i][1], 0)
        if depth == 0:
            return i
    return len(tokens) - 1


class Damage:
    def __init__(self, instances, rng):
        self.instances = instances
        self.by_number = {instance.number: instance for instance in instances}
        self.rng = rng

    def pick(self, *kinds):
        candidates = [instance for instance in self.instances if instance.positions(*kinds)]
        if not candidates:
            return None, None
        instance = self.rng.choice(candidates)
        return instance, self.rng.choice(instance.positions(*kinds))

    def redirect(self):
        """Points a reference at any instance, or at one of the same family as its own target."""
        instance, at = self.pick("reference")
        if not instance:
            return
        target = self.by_number.get(instance.tokens[at][1])
        alike = [other for other in self.instances
                 if target and other.family() == target.family()]
        choice = self.rng.choice(alike if alike and self.rng.random() < 0.5 else self.instances)
        instance.tokens[at] = ("reference", choice.number)

    def cycle(self):
        """Makes an instance that a short path of references reaches refer back to one on it."""
        instance, at = self.pick("reference")
        if not instance:
            return
        path, last = [instance], instance
        for _ in range(self.rng.choice([0, 1, 1, 2, 5, 10])):
            child = self.by_number.get(last.tokens[at][1])
            if not child or not child.positions("reference"):
                break
            path.append(child)
            last, at = child, self.rng.choice(child.positions("reference"))
        # Rather an instance of the family that the reference expects, so that readers follow it.
        target = self.by_number.get(last.tokens[at][1])
        alike = [other for other in path if target and other.family() == target.family()]
        last.tokens[at] = ("reference", self.rng.choice(alike or path).number)

    def renumber(self):
        instance, at = self.pick("real", "integer")
        if instance:
            kind = instance.tokens[at][0]
            value = self.rng.choice(["0", "-1", "1.E308"] if kind == "integer" else
                                    ["0.", "-1.", "1.E308", "-1.E308"])
            instance.tokens[at] = (kind, value)

    def unset(self):
        """Puts "$" in the place of one whole value."""
        instance, at = self.pick("reference", "real", "integer", "string", "enumeration", "keyword")
        if not instance:
            return
        if instance.tokens[at][0] == "keyword":
            # A typed value, or a keyword of a complex instance: leave entity names alone.
            if at == 0 or instance.tokens[at + 1][1] != "(" or instance.tokens[at - 1][1] == "(":
                return
            instance.tokens[at:matching(instance.tokens, at + 1) + 1] = [("other", "$")]
        else:
            instance.tokens[at] = ("other", "$")

    def empty(self):
        """Empties a list: a bracket that no keyword opens."""
        def is_list(tokens, i):
            return (tokens[i][1] == "(" and i > 0 and tokens[i - 1][0] != "keyword"
                    and tokens[i + 1][1] != ")")

        lists = [(instance, i) for instance in self.instances
                 for i in instance.positions("other") if is_list(instance.tokens, i)]
        if lists:
            instance, at = self.rng.choice(lists)
            instance.tokens[at + 1:matching(instance.tokens, at)] = []

    def apply(self, count):
        kinds = [self.redirect, self.cycle, self.renumber, self.unset, self.empty]
        done = []
        for _ in range(count):
            kind = self.rng.choice(kinds)
            kind()
            done.append(kind.__name__)
        return done


def damaged_copy(original, text, seed, folder):
    rng = random.Random(seed)
    head, instances, tail = parse(text)
    done = Damage(instances, rng).apply(rng.choice([1, 1, 2, 3, 5, 10, 30]))
    path = os.path.join(folder, f"{os.path.basename(original)[:-4]}_{seed}.stp")
    with open(path, "w", encoding="latin-1") as out:
        out.write(write(head, instances, tail))
    return path, done


def convert(program, path):
    target = tempfile.mkdtemp(prefix="damaged-", dir=os.path.dirname(path))
    environment = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:exitcode=86",
                       UBSAN_OPTIONS="print_stacktrace=1:exitcode=87",)
    try:
        result = subprocess.run([program, "convert", path, os.path.join(target, "out.stp"),
                                 "--validate"], capture_output=True, text=True,
                                errors="replace", timeout=TIME_LIMIT, env=environment)
    except subprocess.TimeoutExpired:
        return f"took more than {TIME_LIMIT} s"
    finally:
        shutil.rmtree(target, ignore_errors=True)
    if SANITIZER.search(result.stderr):
        return "a sanitizer finding:\n" + result.stderr[-3000:]
    if result.returncode not in GOOD_EXITS:
        return f"exit {result.returncode}:\n" + result.stderr[-3000:]
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("files", nargs="*")
    parser.add_argument("--copies", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--keep")
    arguments = parser.parse_intermixed_args()

    files = arguments.files
    if not files:
        data = os.environ.get("PELORIN_TEST_DATA")
        if not data:
            print("PELORIN_TEST_DATA is not set: skipped")
            return SKIPPED
        files = sorted(path for path in glob.glob(os.path.join(data, "corpus", "*.stp"))
                       if os.path.getsize(path) <= SMALL)
    texts = {path: open(path, encoding="latin-1").read() for path in files}

    folder = tempfile.mkdtemp(prefix="pelorin-damage-")
    failures = 0
    try:
        copies = [damaged_copy(files[n % len(files)], texts[files[n % len(files)]],
                               arguments.seed * 100_000 + n, folder)
                  for n in range(arguments.copies)]
        with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
            results = pool.map(lambda copy: convert(arguments.program, copy[0]), copies)
            for (path, done), finding in zip(copies, results):
                if finding is None:
                    os.remove(path)
                    continue
                failures += 1
                print(f"{os.path.basename(path)} ({', '.join(done)}): {finding}\n", flush=True)
                if arguments.keep:
                    os.makedirs(arguments.keep, exist_ok=True)
                    shutil.copy(path, arguments.keep)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(f"{arguments.copies - failures} of {arguments.copies} damaged copies converted well")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
