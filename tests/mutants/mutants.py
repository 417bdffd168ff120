#!/usr/bin/env python3
"""Plants each fault of faults.txt, one at a time, in a scratch copy of the sources, runs the
tests that cover it and prints a table of the faults caught and missed. Every fault must be
caught: the command fails when one is missed, or when a fault no longer applies (its text is
not found exactly once) or no longer compiles, or when a check fails with no fault planted.

    mutants.py ROOT [NAME-PART...]   only the faults whose name holds one of the parts
"""

import os
import re
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass, field

JOBS = os.environ.get("JOBS", str(os.cpu_count() or 2))


@dataclass
class Fault:
    name: str
    file: str = ""
    find: str = ""
    put: str = ""
    check: list = field(default_factory=list)


def unescape(text):
    """\\n a line break, \\t a tab, \\\\ a backslash; any other backslash stays as it is."""
    marks = {"n": "\n", "t": "\t", "\\": "\\"}
    return re.sub(r"\\(.)", lambda m: marks.get(m.group(1), m.group(0)), text)


def read_faults(path):
    faults, current = [], None
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            key, _, value = line.partition(": ")
            if key == "fault":
                current = Fault(value)
                faults.append(current)
            elif current is None or key not in ("in", "find", "put", "check"):
                sys.exit(f"mutants: {path}:{number}: expected 'fault:', 'in:', 'find:', "
                         "'put:' or 'check:'")
            elif key == "in":
                current.file = value
            elif key == "check":
                current.check = value.split()
            else:
                setattr(current, key, unescape(value))
    for fault in faults:
        if not (fault.file and fault.find and fault.check):
            sys.exit(f"mutants: '{fault.name}' needs in:, find: and check:")
    return faults


def run(command, cwd, log):
    with open(log, "a", encoding="utf-8") as out:
        out.write(f"\n$ {' '.join(command)}\n")
        out.flush()
        return subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT,
                              check=False).returncode


def copy_sources(root, scratch):
    """The tracked and untracked (not ignored) files, as they are now, into scratch/src."""
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=root,
                            capture_output=True, check=True).stdout.decode().split("\0")
    source = os.path.join(scratch, "src")
    kept = set(filter(None, listed))
    # Files gone from the sources go from the copy too.
    for folder, _, files in os.walk(source):
        for name in files:
            path = os.path.join(folder, name)
            if os.path.relpath(path, source) not in kept:
                os.remove(path)
    for name in kept:
        origin = os.path.join(root, name)
        if not os.path.isfile(origin):
            continue
        target = os.path.join(source, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if not os.path.exists(target) or open(origin, "rb").read() != open(target, "rb").read():
            shutil.copy2(origin, target)
    return source


def check_command(check, build):
    kind, *words = check
    if kind == "ctest":
        return ["ctest", "--test-dir", build, "-j", JOBS, "--timeout", "60", "-R", words[0]]
    if kind == "label":
        return ["ctest", "--test-dir", build, "-j", JOBS, "--timeout", "60", "-L", words[0]]
    if kind == "script":
        return ["bash", words[0], os.path.join(build, "figurinhas")]
    if kind == "web":
        return ["bash", "web/test.sh", *words]
    sys.exit(f"mutants: unknown check kind '{kind}'")


def main():
    root = os.path.abspath(sys.argv[1])
    wanted = sys.argv[2:]
    faults = [f for f in read_faults(os.path.join(root, "tests/mutants/faults.txt"))
              if not wanted or any(part in f.name for part in wanted)]
    scratch = os.path.join(root, "build-mutants")
    log = os.path.join(scratch, "mutants.log")
    os.makedirs(scratch, exist_ok=True)
    open(log, "w", encoding="utf-8").close()
    source = copy_sources(root, scratch)
    build = os.path.join(scratch, "build")
    print(f"mutants: {len(faults)} faults, planted one at a time in {source} (log {log})",
          flush=True)
    if run(["cmake", "-S", source, "-B", build, "-DFIG_TESTS=ON", "-DFIG_BENCH=OFF",
            "-DFIG_TEST_FLAGS=-O0"], source, log) or run(
                ["cmake", "--build", build, "-j", JOBS], source, log):
        sys.exit(f"mutants: the scratch copy does not build without faults (log {log})")
    # A check that fails with no fault planted would count every fault it covers as caught:
    # each check is run once on the sources as they are, and must pass.
    failing = set()
    for check in dict.fromkeys(tuple(fault.check) for fault in faults):
        if run(check_command(list(check), build), source, log) != 0:
            failing.add(check)
            print(f"  the check '{' '.join(check)}' fails with no fault planted (log {log})",
                  flush=True)
    rows, failed = [], False
    for fault in faults:
        path = os.path.join(source, fault.file)
        original = open(path, encoding="utf-8").read() if os.path.isfile(path) else ""
        started = time.monotonic()
        if original.count(fault.find) != 1:
            verdict = "STALE: its text is not found exactly once"
        elif tuple(fault.check) in failing:
            verdict = "CHECK FAILS WITHOUT IT"
        else:
            with open(path, "w", encoding="utf-8") as planted:
                planted.write(original.replace(fault.find, fault.put))
            try:
                if run(["cmake", "--build", build, "-j", JOBS], source, log) != 0:
                    verdict = "DOES NOT COMPILE"
                elif run(check_command(fault.check, build), source, log) != 0:
                    verdict = "caught"
                else:
                    verdict = "MISSED"
            finally:
                with open(path, "w", encoding="utf-8") as restored:
                    restored.write(original)
        failed |= verdict != "caught"
        rows.append((fault.name, fault.file, verdict, time.monotonic() - started))
        print(f"  {verdict:8}  {fault.name}  ({fault.file}, {rows[-1][3]:.0f} s)", flush=True)
    run(["cmake", "--build", build, "-j", JOBS], source, log)
    width = max(len(name) for name, *_ in rows) if rows else 0
    print("\n| fault".ljust(width + 3) + " | where | verdict |")
    print("|" + "-" * (width + 2) + "|---|---|")
    for name, where, verdict, _ in rows:
        print(f"| {name.ljust(width)} | `{where}` | {verdict} |")
    caught = sum(1 for row in rows if row[2] == "caught")
    print(f"\nmutants: {caught} of {len(rows)} faults caught")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
