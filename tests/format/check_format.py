"""Every C++ source of the tree is as clang-format leaves it, with the repository's
.clang-format. Names each file and line that is not; `clang-format -i FILE` mends it.

    check_format.py SOURCE_DIR CLANG_FORMAT

A badly formatted sample is checked first, so that a checker that passes everything cannot
pass for a formatted tree."""

import os
import shutil
import subprocess
import sys
import tempfile

SCANNED = ("src", "tools", "tests", "bench")
SOURCES = (".cpp", ".h", ".hpp", ".cc")


def sources(root):
    found = []
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            found += [os.path.join(folder, n) for n in sorted(files) if n.endswith(SOURCES)]
    return found


def unformatted(clang_format, files, cwd):
    """The clang-format complaints about `files` (empty when all are formatted)."""
    done = subprocess.run([clang_format, "--dry-run", "--Werror"] + files, cwd=cwd,
                          capture_output=True, text=True)
    if done.returncode != 0 and not done.stderr:
        raise SystemExit("%s failed: %s" % (clang_format, done.stdout))
    return done.stderr if done.returncode != 0 else ""


def main():
    root, clang_format = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory() as sample:
        shutil.copy(os.path.join(root, ".clang-format"), sample)
        with open(os.path.join(sample, "sample.cpp"), "w") as f:
            f.write("int  main( ) {return 0 ;}\n")
        if not unformatted(clang_format, ["sample.cpp"], sample):
            print("clang-format passes a badly formatted sample")
            return 1

    files = sources(root)
    complaints = unformatted(clang_format, [os.path.relpath(f, root) for f in files], root)
    if complaints:
        print(complaints)
        print("not formatted: run clang-format -i on the files named above")
        return 1
    print("%d files formatted as .clang-format asks" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
