#!/usr/bin/env python3
"""Checks that the program's folders are layers: what each folder may include and link.

Rules, each reported with the file or target that breaks it:
  - A file of a folder includes only headers of the tree that its folder may see (its own
    folder, the folders below it, and the public interface of the platform), never a private
    header (platform/qt, platform/testing, platform/driver/internal), whatever the spelling:
    paths are resolved as the compiler resolves them, from the file's folder and from the root.
  - A program folder includes no header from outside the tree but the C and C++ standard
    library's: no toolkit or database header in any spelling (<QString>, <QtCore/QString>,
    "sqlite3.h", ...). An include it cannot read (a macro) is refused too.
  - The Unicode library's headers (<unicode/...>) are included by the sources of
    platform/runtime alone, never by its headers, so the program sees none of its types.
  - The resources' own includes are walled as the platform's are: they include only their own
    headers, and their headers no toolkit header, so a program file that includes one sees no
    toolkit type.
  - Every file under a layer's folder is read for includes, whatever its name ends with
    (.hxx, .inl, ...); a file that is not text (an image) has none.
  - A program library links only libraries of the layers: no toolkit or database library
    directly, no test library, nothing of the tests' folders or from outside the tree.
  - No library of a layer passes a toolkit, database or Unicode (ICU) library on to whoever links
    it: it links them privately, so the wall holds for the program above it. The runtime's and
    the driver's headers include no ICU header either; their sources may. (An object library, whose
    objects go into whoever links it, passes on what its objects need.)
  - Folders and libraries form no loop, and every arrow points down the order of the layers.

Usage: check_layers.py ROOT LINKS   (LINKS: the file the build writes, one target per line:
folder<TAB>target<TAB>linked;linked;...[<TAB>passed;passed;...<TAB>type])
"""

import os
import re
import sys

# Layers from the top down; a folder may include and link only folders after it, and itself.
LAYERS = [
    "app",
    "browse",
    "reports",
    "preview",
    "common",
    "data",
    "platform/testing",
    "platform/qt",
    "platform/driver",
    "platform/runtime",
    "resources",
]
PROGRAM = {"app", "browse", "reports", "preview", "common", "data"}
# What the program may see of the platform: its interfaces.
PUBLIC_PLATFORM = {"platform/runtime", "platform/driver"}
PRIVATE_PREFIXES = ("platform/driver/internal/",)
# Folders below the program whose own includes are checked for their walls.
PLATFORM_WALLS = {
    "platform/runtime": {"platform/runtime"},
    "platform/driver": {"platform/driver", "platform/runtime"},
    "resources": {"resources"},
}
# Walled folders whose sources (not their headers) may use the toolkit.
TOOLKIT_IN_SOURCES = {"resources"}
# The walled folder whose sources (not its headers) may use the Unicode library.
UNICODE_IN_SOURCES = "platform/runtime"
HEADER_ENDINGS = (".h", ".hpp", ".hh", ".hxx", ".inl", ".inc", ".ipp", ".tpp")
TOOLKIT_OR_DATABASE = re.compile(r"qt|sqlite|icu", re.I)

STD_HEADERS = set(
    """algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex
    concepts condition_variable coroutine deque exception execution expected filesystem format
    forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream
    iterator latch limits list locale map memory memory_resource mutex new numbers numeric
    optional ostream queue random ranges ratio regex scoped_allocator semaphore set shared_mutex
    source_location span sstream stack stdexcept stop_token streambuf string string_view
    syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map
    unordered_set utility valarray variant vector version cassert cctype cerrno cfenv cfloat
    cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib
    cstring ctime cuchar cwchar cwctype""".split()
)
INCLUDE = re.compile(r'^\s*#\s*include\s*(.*?)\s*(?://.*|/\*.*)?$')


def folder_of(rel):
    """The layer a path of the tree belongs to, or None."""
    for layer in sorted(LAYERS, key=len, reverse=True):
        if rel == layer or rel.startswith(layer + "/"):
            return layer
    return None


def rank(layer):
    return LAYERS.index(layer)


def includes_of(path):
    """(line number, spelling) of every include directive, continuation lines joined; none for a
    file that is not text."""
    with open(path, "rb") as f:
        raw = f.read()
    if b"\0" in raw[:8192]:
        return
    text = raw.decode("utf-8", errors="replace")
    text = re.sub(r"\\\r?\n", "", text)
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    for number, line in enumerate(text.splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            yield number, m.group(1)


def check_includes(root, problems, edges):
    for layer in LAYERS:
        top = os.path.join(root, layer)
        if not os.path.isdir(top):
            continue
        for dirpath, _, files in os.walk(top):
            for name in sorted(files):
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                here = folder_of(rel)
                if here != layer:
                    continue  # a deeper layer's own file
                for number, spelling in includes_of(path):
                    check_one(root, rel, here, number, spelling, problems, edges)


def check_one(root, rel, here, number, spelling, problems, edges):
    where = f"{rel}:{number}"
    program = here in PROGRAM
    walled = program or here in PLATFORM_WALLS
    m = re.fullmatch(r'<([^>]+)>|"([^"]+)"', spelling)
    if not m:
        if walled:
            problems.append(f"{where}: an include the check cannot read: #include {spelling}")
        return
    name = m.group(1) or m.group(2)
    quoted = m.group(2) is not None
    # Resolve as the compiler would: quoted names from the file's folder first, then the root.
    candidates = []
    if quoted:
        candidates.append(os.path.normpath(os.path.join(os.path.dirname(rel), name)))
    candidates.append(os.path.normpath(name))
    target = None
    for c in candidates:
        c = c.replace(os.sep, "/")
        if not c.startswith("../") and os.path.isfile(os.path.join(root, c)):
            target = c
            break
    if target is None:
        if program and name not in STD_HEADERS:
            problems.append(f"{where}: {spelling} is not a header of the tree nor of the "
                            "C++ standard library")
        elif here in PLATFORM_WALLS and re.search(r"(^|/)Q|^qt|Qt", name) and (
                here not in TOOLKIT_IN_SOURCES or rel.endswith(HEADER_ENDINGS)):
            problems.append(f"{where}: {spelling} is a toolkit header; {here} stays free of it")
        elif here in PLATFORM_WALLS and name.startswith("unicode/") and (
                here != UNICODE_IN_SOURCES or rel.endswith(HEADER_ENDINGS)):
            problems.append(f"{where}: {spelling} is a header of the Unicode library; only the "
                            f"sources of {UNICODE_IN_SOURCES} include it")
        return
    there = folder_of(target)
    if there is None or there == here:
        if there == here:
            return
        if walled:
            problems.append(f"{where}: {spelling} is outside the layers")
        return
    edges.setdefault(here, {}).setdefault(there, where)
    if program:
        if there in PROGRAM or there == "resources":
            pass
        elif there not in PUBLIC_PLATFORM:
            problems.append(f"{where}: {spelling} is private to {there}")
            return
        if target.startswith(PRIVATE_PREFIXES):
            problems.append(f"{where}: {spelling} is private to {there}")
            return
    elif here in PLATFORM_WALLS and there not in PLATFORM_WALLS[here]:
        problems.append(f"{where}: {here} may not include {there} ({spelling})")
        return
    if rank(there) < rank(here):
        problems.append(f"{where}: {here} includes {there}, a layer above it ({spelling})")


def check_links(links_path, problems, edges):
    targets = {}
    rows = []
    with open(links_path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) not in (3, 5):
                continue
            folder, target, linked = parts[:3]
            passed, kind = (parts[3], parts[4]) if len(parts) == 5 else ("", "")
            targets[target] = folder
            rows.append((folder, target, list(dict.fromkeys(l for l in linked.split(";") if l)),
                         [l for l in passed.split(";") if l], kind))
    for folder, target, linked, passed, kind in rows:
        here = folder_of(folder)
        if here is None:
            continue
        for lib in passed if kind != "OBJECT_LIBRARY" else []:
            if TOOLKIT_OR_DATABASE.search(lib) and lib not in targets and \
                    not lib.startswith("$<"):
                problems.append(f"{target} ({folder}) passes {lib} on to whoever links it; "
                                "it links it privately")
        for lib in linked:
            lib_clean = re.sub(r"^\$<LINK_ONLY:(.*)>$", r"\1", lib)
            if here in PROGRAM and TOOLKIT_OR_DATABASE.search(lib_clean) and \
                    lib_clean not in targets:
                problems.append(f"{target} ({folder}) links {lib_clean} directly")
                continue
            there = folder_of(targets.get(lib_clean, "")) if lib_clean in targets else None
            if here in PROGRAM and there is None:
                problems.append(f"{target} ({folder}) links {lib_clean}, which is no library of "
                                "the layers")
                continue
            if there is None or there == here:
                continue
            if here in PROGRAM and there == "platform/testing":
                problems.append(f"{target} ({folder}) links the test library {lib_clean}")
            edges.setdefault(here, {}).setdefault(there, f"{target} links {lib_clean}")
            if rank(there) < rank(here):
                problems.append(f"{target} ({folder}) links {lib_clean} of {there}, a layer "
                                "above it")


def check_loops(edges, problems):
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(edges.get(node, {})):
            if state.get(nxt) == 1:
                cycle = stack[stack.index(nxt):] + [nxt]
                steps = [f"{a} -> {b} ({edges[a][b]})" for a, b in zip(cycle, cycle[1:])]
                problems.append("a loop between folders: " + "; ".join(steps))
            elif state.get(nxt) is None:
                visit(nxt)
        stack.pop()
        state[node] = 2

    for node in sorted(edges):
        if node not in state:
            visit(node)


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    root, links = argv[1], argv[2]
    problems, edges = [], {}
    check_includes(root, problems, edges)
    check_links(links, problems, edges)
    check_loops(edges, problems)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} layering problem(s)")
        return 1
    print("layers hold: " + ", ".join(f"{a} -> {', '.join(sorted(b))}" for a, b in sorted(edges.items())))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
