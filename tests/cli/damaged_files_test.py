#!/usr/bin/env python3
"""Opens and converts damaged copies of small files, and checks that each ends well.

usage: damaged_files_test.py PELORIN [--copies N] [--seed S] [--jobs J] [--keep DIR] [FILE...]

Each copy of a STEP file keeps the syntax of its original, but some of its values are wrong:
references point elsewhere (also into cycles), numbers become 0, -1 or 1.E308, the numbers of an
instance are scaled until the largest is at the edge of a double (which an inch file's unit then
carries beyond it), values are unset, lists are emptied, one member of a list of references is
repeated up to 16,000 times, as a mesh node that lists one child again and again, or a value of
another type stands where an enumeration item or a count belongs (a string, a number or a reference
for an item; a string, an item, a reference, 1.5 or 3.E9 for a count). Every inch file
has copies of its own whose numbers are scaled so, and every Part 21 file copies whose values are of
another type so. A copy of an AP242 XML file loses, repeats or redirects some of its lines and
values. A copy of a native or .wvr file has some of its bytes changed, moved, added or cut, under
a header whose checksum is right again, so that its content is read. `pelorin open COPY` (for a
native or .wvr file) and `pelorin convert COPY OUT --validate` must each end within 10 seconds
with exit 0, 1 or 3, and say nothing of a sanitizer. Without FILEs, the small files of
$PELORIN_TEST_DATA/corpus are damaged, with native and .wvr files that PELORIN makes of them and of
a shared nested assembly, inch files that it writes, and a .wvr whose node lists one child 16,000
times below twelve levels whose turns multiply; without that folder, the test is skipped
(exit 77). Failing copies are
kept in DIR.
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
import zlib

SKIPPED = 77
TIME_LIMIT = 10
SMALL = 160_000  # bytes
REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NATIVE_SIGNATURE = b"Pelorin\x1a"
NATIVE_HEADER = len(NATIVE_SIGNATURE) + 8  # then the format's version and the body's CRC-32
NATIVE = (".VRNPart", ".VRNProduct", ".wvr")
GOOD_EXITS = {0, 1, 3}
EDGE = 1.7976931348623157e308  # the largest double
SCALED_COPIES = 3  # of each inch file
RETYPED_COPIES = 2  # of each Part 21 file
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


class Damages:
    """Applies damages of the kinds that a subclass names, chosen at random."""

    KINDS = ()

    def apply(self, count):
        kinds = [getattr(self, name) for name in self.KINDS]
        done = []
        for _ in range(count):
            kind = self.rng.choice(kinds)
            kind()
            done.append(kind.__name__)
        return done


class Damage(Damages):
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

    def scale(self):
        """Scales the numbers of one instance until the largest of them is at the edge of a
        double."""
        instance, _ = self.pick("real")
        if not instance:
            return
        reals = instance.positions("real")
        largest = max(abs(float(instance.tokens[i][1])) for i in reals)
        factor = EDGE / largest if largest > 0 else EDGE
        for i in reals:
            scaled = min(abs(float(instance.tokens[i][1])) * factor, EDGE)
            sign = "-" if instance.tokens[i][1].startswith("-") else ""
            instance.tokens[i] = ("real", f"{sign}{scaled:.16E}".replace("E+", "E"))

    def repeat(self):
        """Repeats one member of a list of references many times over."""
        lists = [(instance, i) for instance in self.instances
                 for i in instance.positions("reference")
                 if i + 1 < len(instance.tokens) and instance.tokens[i - 1][1] in "(,"
                 and instance.tokens[i + 1][1] in "),"]
        if lists:
            instance, at = self.rng.choice(lists)
            times = self.rng.choice([2, 100, 16_000])
            member = instance.tokens[at]
            instance.tokens[at:at + 1] = [member, *[("other", ","), member] * (times - 1)]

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

    def retype(self):
        """Puts a value of another type where an enumeration item, a measure or a count stands: a
        string, a number, a reference or "*" for an item; a string, an item or a reference in a
        measure such as LENGTH_MEASURE(25.4); a string, an item, a reference, 0, a number that is
        no whole number or one out of range for a count or any other integer."""
        def counts(instance):
            keywords = {text for kind, text in instance.tokens if kind == "keyword"}
            if keywords & {"INTEGER_REPRESENTATION_ITEM", "COUNT_MEASURE"}:
                return instance.positions("integer", "real")
            return instance.positions("integer")

        def measures(instance):
            tokens = instance.tokens
            return [i for i in instance.positions("real", "integer")
                    if i >= 2 and tokens[i - 1][1] == "(" and tokens[i - 2][0] == "keyword"
                    and tokens[i - 2][1].endswith("_MEASURE")]

        places = [(instance, i, kind) for instance in self.instances
                  for kind, found in (("item", instance.positions("enumeration")),
                                      ("measure", measures(instance)),
                                      ("count", counts(instance)))
                  for i in found]
        if not places:
            return
        instance, at, kind = self.rng.choice(places)
        reference = ("reference", self.rng.choice(self.instances).number)
        if kind == "item":
            choices = [("string", "'MILLI'"), ("integer", "3"), ("real", "1.E-03"), reference,
                       ("other", "*")]
        elif kind == "measure":
            choices = [("string", "'25.4'"), ("enumeration", ".T."), reference]
        else:
            choices = [("string", "'twelve'"), ("enumeration", ".MILLI."), ("real", "1.5"),
                       ("real", "1.9999999"), ("real", "3.E9"), ("integer", "0"), reference]
        instance.tokens[at] = self.rng.choice(choices)

    KINDS = ("redirect", "cycle", "renumber", "scale", "unset", "empty", "repeat", "retype")


class BytesDamage(Damages):
    """Of a native file's body: bytes changed, moved, added or cut."""

    def __init__(self, body, rng):
        self.body = bytearray(body)
        self.rng = rng

    def at(self):
        return self.rng.randrange(len(self.body)) if self.body else 0

    def flip(self):
        if self.body:
            self.body[self.at()] ^= 1 << self.rng.randrange(8)

    def overwrite(self):
        """A byte, often one of a count or a size, becomes an extreme value."""
        if self.body:
            self.body[self.at()] = self.rng.choice([0x00, 0x01, 0x7F, 0x80, 0xFF])

    def move(self):
        """A stretch of bytes is copied over another, as a count or an index taken elsewhere."""
        start, length = self.at(), self.rng.choice([1, 2, 4, 8, 24, 72])
        piece = self.body[start:start + length]
        to = self.at()
        self.body[to:to + len(piece)] = piece

    def insert(self):
        to = self.at()
        self.body[to:to] = bytes(self.rng.randrange(256) for _ in range(self.rng.choice([1, 4, 9])))

    def cut(self):
        start = self.at()
        del self.body[start:start + self.rng.choice([1, 3, 8, 64, len(self.body)])]

    KINDS = ("flip", "overwrite", "move", "insert", "cut")


def sealed(header, body):
    """The header with the checksum of the body, then the body."""
    version = header[len(NATIVE_SIGNATURE):len(NATIVE_SIGNATURE) + 4]
    return NATIVE_SIGNATURE + version + zlib.crc32(body).to_bytes(4, "little") + bytes(body)


class XmlDamage(Damages):
    """Of an XML file's lines: lost, repeated or swapped; references and numbers changed."""
    REFERENCE = re.compile(r'uidRef="[^"]*"')
    NUMBER = re.compile(r"(?<=>)-?\d+(\.\d*)?([eE][+-]?\d+)?(?=<)")

    def __init__(self, lines, rng):
        self.lines = lines
        self.rng = rng

    def line(self):
        return self.rng.randrange(len(self.lines))

    def lose(self):
        del self.lines[self.line()]

    def repeat(self):
        at = self.line()
        self.lines.insert(at, self.lines[at])

    def swap(self):
        a, b = self.line(), self.line()
        self.lines[a], self.lines[b] = self.lines[b], self.lines[a]

    def redirect(self):
        references = [(i, m.group()) for i, text in enumerate(self.lines)
                      for m in self.REFERENCE.finditer(text)]
        if references:
            at, old = self.rng.choice(references)
            uid = self.rng.choice([re.search(r'uid="[^"]*"', text) for text in self.lines
                                   if 'uid="' in text] or [None])
            new = f'uidRef="{uid.group()[5:-1]}"' if uid else 'uidRef="nothing"'
            self.lines[at] = self.lines[at].replace(old, new, 1)

    def renumber(self):
        numbered = [i for i, text in enumerate(self.lines) if self.NUMBER.search(text)]
        if numbered:
            at = self.rng.choice(numbered)
            self.lines[at] = self.NUMBER.sub(self.rng.choice(["0", "-1", "1E308", "x"]),
                                             self.lines[at], count=1)

    KINDS = ("lose", "repeat", "swap", "redirect", "renumber")


def damaged_copy(original, content, seed, folder, kinds=None):
    """A copy with damages chosen at random; only of `kinds`, if it is given."""
    rng = random.Random(seed)
    count = rng.choice([1, 1, 2, 3, 5, 10, 30])
    stem, extension = os.path.splitext(os.path.basename(original))
    # A native file that we made lies beside the documents that it links to.
    made_here = os.path.commonpath([folder, original]) == folder
    path = os.path.join(os.path.dirname(original) if made_here else folder,
                        f"{stem}_{seed}{extension}")
    if extension in NATIVE:
        damage = BytesDamage(content[NATIVE_HEADER:], rng)
        done = damage.apply(min(count, 10))
        data = sealed(content[:NATIVE_HEADER], damage.body)
    elif extension == ".stpx":
        lines = content.decode("utf-8").splitlines(keepends=True)
        done = XmlDamage(lines, rng).apply(count)
        data = "".join(lines).encode("utf-8")
        # The parts that the XML file names lie beside it.
        for part in glob.glob(os.path.join(os.path.dirname(original), "*.stp")):
            shutil.copy(part, folder)
    else:
        head, instances, tail = parse(content.decode("latin-1"))
        damage = Damage(instances, rng)
        if kinds:
            damage.KINDS = kinds
        done = damage.apply(count)
        data = write(head, instances, tail).encode("latin-1")
    with open(path, "wb") as out:
        out.write(data)
    return path, done


def run(program, arguments):
    """What went wrong when pelorin ran, or None."""
    environment = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:exitcode=86",
                       UBSAN_OPTIONS="print_stacktrace=1:exitcode=87",)
    try:
        result = subprocess.run([program, *arguments], capture_output=True, text=True,
                                errors="replace", timeout=TIME_LIMIT, env=environment)
    except subprocess.TimeoutExpired:
        return f"{arguments[0]} took more than {TIME_LIMIT} s"
    if SANITIZER.search(result.stderr):
        return f"{arguments[0]}: a sanitizer finding:\n" + result.stderr[-3000:]
    if result.returncode not in GOOD_EXITS:
        return f"{arguments[0]}: exit {result.returncode}:\n" + result.stderr[-3000:]
    return None


def convert(program, path):
    if path.endswith(NATIVE):
        finding = run(program, ["open", path, "--validate"])
        if finding:
            return finding
    target = tempfile.mkdtemp(prefix="damaged-", dir=os.path.dirname(path))
    try:
        return run(program, ["convert", path, os.path.join(target, "out.stp"), "--validate"])
    finally:
        shutil.rmtree(target, ignore_errors=True)


def nesting(folder, name, *arguments):
    path = os.path.join(folder, name)
    with open(path, "w") as out:
        subprocess.run([sys.executable, os.path.join(REPOSITORY, "benchmarks", "make_nesting.py"),
                        *arguments], stdout=out, check=True)
    return path


def repeating_mesh(program, folder):
    """A mesh STEP file of twelve levels whose turns multiply, whose first set that holds a body
    alone holds it 16,000 times."""
    turned = nesting(folder, "turned.stp", "12", "2", "turned")
    mesh, step = os.path.join(folder, "turned.wvr"), os.path.join(folder, "turned_mesh.stp")
    for source, target in ((turned, mesh), (mesh, step)):
        subprocess.run([program, "convert", source, target], capture_output=True, check=True)
    with open(step) as file:
        text = file.read()
    alone = re.search(r"TESSELLATED_GEOMETRIC_SET\(\((#\d+)\)\)", text)
    repeated = ",".join([alone.group(1)] * 16_000)
    path = os.path.join(folder, "repeating_mesh.stp")
    with open(path, "w") as file:
        file.write(text.replace(alone.group(), f"TESSELLATED_GEOMETRIC_SET(({repeated}))", 1))
    return path


def made_originals(program, data, folder):
    """Native, .wvr and AP242 XML files made of corpus files, of a shared nested assembly and of a
    mesh that repeats a child; inch files written of corpus files; and the corpus's AP242 XML
    file."""
    nested = nesting(folder, "nesting.stp", "40", "2")
    corpus = os.path.join(data, "corpus")
    made = []
    sources = [(nested, "nested.wvr", []), (nested, "nested.VRNProduct", []),
               (nested, "nested.stpx", []),
               (os.path.join(corpus, "tessellated_cube_inch_ap242.stp"), "mesh.wvr", []),
               (os.path.join(corpus, "pmi_block_ap242.stp"), "pmi_block.VRNPart", []),
               (repeating_mesh(program, folder), "repeating.wvr", []),
               (os.path.join(corpus, "cube_hole_ap214.stp"), "cube_hole_inch.stp",
                ["--unit", "inch"]),
               (os.path.join(corpus, "pmi_block_ap242.stp"), "pmi_block_inch.stp",
                ["--unit", "inch"])]
    for number, (source, target, options) in enumerate(sources):
        # Each in a folder of its own, with the documents that it links to.
        own = os.path.join(folder, f"made{number}")
        os.mkdir(own)
        subprocess.run([program, "convert", source, os.path.join(own, target), *options],
                       capture_output=True, check=True)
        made.append(os.path.join(own, target))
    made.append(os.path.join(corpus, "xml_assembly", "top.stpx"))
    return made


def is_inch_file(path, content):
    return path.endswith((".stp", ".step")) and re.search(rb"'INCH'", content, re.I) is not None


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
    data = os.environ.get("PELORIN_TEST_DATA")
    if not files and not data:
        print("PELORIN_TEST_DATA is not set: skipped")
        return SKIPPED
    folder = tempfile.mkdtemp(prefix="pelorin-damage-")
    failures = 0
    try:
        if not files:
            files = sorted(path for path in glob.glob(os.path.join(data, "corpus", "*.stp"))
                           if os.path.getsize(path) <= SMALL)
            files += made_originals(arguments.program, data, folder)
        texts = {path: open(path, "rb").read() for path in files}
        copies = [damaged_copy(files[n % len(files)], texts[files[n % len(files)]],
                               arguments.seed * 100_000 + n, folder)
                  for n in range(arguments.copies)]
        inch_files = [path for path in files if is_inch_file(path, texts[path])]
        copies += [damaged_copy(path, texts[path], arguments.seed * 100_000 + 50_000 + n, folder,
                                ("scale",))
                   for path in inch_files for n in range(SCALED_COPIES)]
        part21_files = [path for path in files if path.endswith((".stp", ".step"))]
        copies += [damaged_copy(path, texts[path], arguments.seed * 100_000 + 70_000 + n, folder,
                                ("retype",))
                   for path in part21_files for n in range(RETYPED_COPIES)]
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
    print(f"{len(copies) - failures} of {len(copies)} damaged copies converted well")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
