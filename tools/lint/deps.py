"""Dependencies run one way: nothing outside tests/ reads from tests/, and the
product reads nothing from the harness, the test PC, the tests, the bench or
the tools. A read is a path into one of those folders in a line of code (CMake,
shell, Python, JavaScript, C++ and assembly); comment lines and prose (*.md)
name paths without reading them.

usage: python3 tools/lint/deps.py [--root DIR]
Exit code 0 when every arrow holds, 1 with each fault printed.
"""

import argparse
import os
import re
import sys

PRODUCT = ("rt", "pc", "vga", "console", "vesa2", "framemeter", "starfield", "boot")
NOT_FOR_PRODUCT = ("harness", "testpc", "tests", "bench", "tools")

# (file, line pattern or None for the whole file, why it may name tests/).
EXCEPTIONS = [
    ("CMakeLists.txt", r"^\s*add_subdirectory\(tests\b", "hooks the tests into the build"),
    ("web/CMakeLists.txt", r"^\s*add_subdirectory\(\S*/tests/web\s", "hooks the page's tests into the build"),
    ("harness/stars_screen.json", r'^\s*"about":', "prose: says which test holds the program to the file"),
    ("tools/lint/eslint.config.mjs", r'files:\s*\["tests/',
     "the linter's rules for the tests' files: it checks them, uses nothing of them"),
    ("tools/lint/deps.py", None, "this check: names the folders it looks for"),
    ("tools/lint/deps_fixtures", None, "this check's fixtures: they hold faults on purpose"),
]

SKIP_DIRS = {".git", "node_modules", "out"}
COMMENT = re.compile(r"^\s*(#\s|#$|//|/\*|\*|;)")


def into(folders):
    # A path that starts at one of the folders: after a blank, quote, slash,
    # brace or bracket, never inside a longer name (mytests/, build-tests/).
    return re.compile(r"(?<![\w.-])(%s)/" % "|".join(folders))


def files(root):
    for top, dirs, names in os.walk(root):
        rel_top = os.path.relpath(top, root)
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not (rel_top == "." and d.startswith("build")))
        for name in sorted(names):
            if not name.endswith(".md"):
                yield os.path.normpath(os.path.join(rel_top, name))


def excepted(path, line):
    for where, pattern, _why in EXCEPTIONS:
        if path == where or path.startswith(where + "/"):
            if pattern is None or re.search(pattern, line):
                return True
    return False


def faults(root):
    to_tests, to_host = into(("tests",)), into(NOT_FOR_PRODUCT)
    for path in files(root):
        top = path.split("/", 1)[0]
        in_product, in_tests = top in PRODUCT, top == "tests"
        if in_tests:
            continue
        try:
            with open(os.path.join(root, path), encoding="utf-8") as f:
                lines = f.read().splitlines()
        except (UnicodeDecodeError, OSError):
            continue  # binary files name no paths
        for number, line in enumerate(lines, 1):
            if COMMENT.match(line) or excepted(path, line):
                continue
            pattern = to_host if in_product else to_tests
            m = pattern.search(line)
            if m:
                who = "the product" if in_product else "a file outside tests/"
                yield "%s:%d: %s reads from %s/: %s" % (path, number, who, m.group(1), line.strip())


def main():
    parser = argparse.ArgumentParser(description="Dependencies run one way (see the top of this file).")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")),
                        help="the tree to check (default: this source tree)")
    args = parser.parse_args()
    found = list(faults(args.root))
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
