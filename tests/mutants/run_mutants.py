#!/usr/bin/env python3
"""make mutants: plants each fault of tests/mutants/*.mutant, one at a time,
in a scratch copy of the tree, builds it incrementally and runs the tests the
fault names. Fails naming every fault that no test caught, and every fault
that no longer applies to the tree or does not build.

    run_mutants.py SOURCE_DIR WORK_DIR [--jobs N] [--only NAME...] [--check]

--check only tells whether each fault still applies (after files moved or
changed), without building anything.

A .mutant file holds lines "key: value":
    breaks:  what the fault breaks, in one line
    file:    the file to change, from the tree's top
    find:    the exact text to replace; it must occur once in the file
    replace: what it becomes
    tests:   a ctest regular expression for the tests that can see it
             (left out: the whole ctest suite of the build)
In find and replace, \\n stands for a line end and \\\\ for a backslash.
Lines starting with # are comments.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

KEYS = ("breaks", "file", "find", "replace", "tests")


class MutantError(Exception):
    pass


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in "n\\":
            out.append("\n" if text[i + 1] == "n" else "\\")
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def read_mutant(path):
    fields = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            key, sep, value = line.partition(":")
            key = key.strip()
            if not sep or key not in KEYS:
                raise MutantError(f"{path}:{number}: not a 'key: value' line of {', '.join(KEYS)}")
            if key in fields:
                raise MutantError(f"{path}:{number}: {key} given twice")
            fields[key] = value[1:] if value.startswith(" ") else value
    for key in ("breaks", "file", "find", "replace"):
        if key not in fields:
            raise MutantError(f"{path}: no {key}")
    fields["find"] = unescape(fields["find"])
    fields["replace"] = unescape(fields["replace"])
    if fields["find"] == fields["replace"]:
        raise MutantError(f"{path}: find and replace are the same")
    fields["name"] = os.path.basename(path)[: -len(".mutant")]
    return fields


def tree_files(source):
    listed = subprocess.run(
        ["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
        check=True, capture_output=True).stdout.decode().split("\0")
    return [name for name in listed if name and os.path.isfile(os.path.join(source, name))]


def same_file(a, b):
    try:
        if os.path.getsize(a) != os.path.getsize(b):
            return False
        with open(a, "rb") as fa, open(b, "rb") as fb:
            return fa.read() == fb.read()
    except OSError:
        return False


def sync_tree(source, tree):
    """Copies what differs, so that the build after it stays incremental."""
    files = tree_files(source)
    for name in files:
        src, dst = os.path.join(source, name), os.path.join(tree, name)
        if not same_file(src, dst):
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copyfile(src, dst)
            shutil.copymode(src, dst)
    wanted = set(files)
    for top, dirs, names in os.walk(tree):
        dirs[:] = [d for d in dirs if not (top == tree and (d == "build" or d == ".git"))]
        for n in names:
            rel = os.path.relpath(os.path.join(top, n), tree)
            if rel not in wanted:
                os.remove(os.path.join(top, n))


def run(command, log, cwd=None):
    with open(log, "w") as out:
        return subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT).returncode


def tail(path, lines=25):
    with open(path, errors="replace") as f:
        return "".join(f.readlines()[-lines:])


def formatted(path, tree, log):
    """A planted C++ fault must keep the layout, as a real one would have to."""
    if not path.endswith((".cpp", ".h", ".c")) or shutil.which("clang-format") is None:
        return True
    return run(["clang-format", "--dry-run", "-Werror", path], log, cwd=tree) == 0


def build(build_dir, jobs, log):
    return run(["cmake", "--build", build_dir, "-j", str(jobs)], log) == 0


def listed_tests(build_dir, tests):
    """The names of the tests a filter picks (all of them for none)."""
    command = ["ctest", "--test-dir", build_dir, "-N"] + (["-R", tests] if tests else [])
    listed = subprocess.run(command, capture_output=True, text=True).stdout
    return set(re.findall(r"^\s*Test\s+#\d+: (\S+)", listed, re.M))


FAILED_LINE = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (\S+) \.+\s*\*+(Failed|Timeout|Exception|Not Run)")


def run_tests(build_dir, tests, jobs, log):
    """Runs ctest; returns (ran, failures in the order ctest reported them)."""
    command = ["ctest", "--test-dir", build_dir, "-j", str(jobs), "--output-on-failure"]
    if tests:
        command += ["-R", tests]
    run(command, log)
    failures, ran = [], 0
    with open(log, errors="replace") as f:
        for line in f:
            if re.match(r"^\s*\d+/\d+ Test\s+#\d+:", line):
                ran += 1
            match = FAILED_LINE.match(line)
            if match:
                failures.append(match.group(1))
    return ran, failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("work")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--only", nargs="*", default=None, help="the faults to plant, by name")
    parser.add_argument("--check", action="store_true",
                        help="only whether each fault still applies to the tree: nothing is built")
    args = parser.parse_args()
    source = os.path.abspath(args.source)
    work = os.path.abspath(args.work)
    mutant_dir = os.path.join(source, "tests", "mutants")
    tree = os.path.join(work, "tree")
    build_dir = os.path.join(tree, "build")
    logs = os.path.join(work, "logs")
    os.makedirs(tree, exist_ok=True)
    os.makedirs(logs, exist_ok=True)
    started = time.time()

    errors = []
    mutants = []
    for name in sorted(os.listdir(mutant_dir)):
        if not name.endswith(".mutant"):
            continue
        try:
            mutant = read_mutant(os.path.join(mutant_dir, name))
        except MutantError as error:
            errors.append(str(error))
            continue
        if args.only is None or mutant["name"] in args.only:
            mutants.append(mutant)
    if not mutants and not errors:
        print("No faults to plant")
        return 1

    # Each fault must still apply to the tree as it is: its text once in its file.
    for mutant in mutants:
        path = os.path.join(source, mutant["file"])
        if not os.path.isfile(path):
            errors.append(f"{mutant['name']}: no file {mutant['file']}")
            mutant["bad"] = True
            continue
        with open(path, encoding="utf-8") as f:
            count = f.read().count(mutant["find"])
        if count != 1:
            errors.append(f"{mutant['name']}: its text occurs {count} times in {mutant['file']}, not once")
            mutant["bad"] = True
    mutants = [m for m in mutants if not m.get("bad")]
    if args.check:
        for error in errors:
            print("ERROR", error)
        print(f"{len(mutants)} of {len(mutants) + len(errors)} faults apply to the tree")
        return 0 if not errors else 1

    print(f"Copying the tree into {tree}")
    sync_tree(source, tree)
    configure_log = os.path.join(logs, "configure.log")
    if run(["cmake", "-S", tree, "-B", build_dir, "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DQUIREVALE_WERROR=ON",
            "-DBUILD_TESTING=ON", "-DQUIREVALE_BENCHMARKS=OFF"], configure_log) != 0:
        print(tail(configure_log))
        print("The scratch copy does not configure")
        return 1
    baseline_log = os.path.join(logs, "baseline-build.log")
    print("Building the scratch copy as it is")
    if not build(build_dir, args.jobs, baseline_log):
        print(tail(baseline_log))
        print("The tree does not build without any fault")
        return 1

    # The tests that the faults name must pass without any fault. ctest's
    # expressions take only a few groups, so each filter runs on its own,
    # unless the runs before it took in all its tests already.
    print("Running the faults' tests without any fault")
    filters = sorted(set(m.get("tests") or "" for m in mutants))
    passed = set()
    for number, tests in enumerate(filters):
        names = listed_tests(build_dir, tests)
        if not names:
            continue  # that fault's own run says so
        if names <= passed:
            continue
        log = os.path.join(logs, f"baseline-tests-{number}.log")
        ran, failures = run_tests(build_dir, tests, args.jobs, log)
        if failures:
            print(f"They do not pass as the tree is: {' '.join(failures)} (log: {log})")
            return 1
        passed |= names

    results = []
    for mutant in mutants:
        name = mutant["name"]
        path = os.path.join(tree, mutant["file"])
        with open(path, encoding="utf-8") as f:
            original = f.read()
        mutant_start = time.time()
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original.replace(mutant["find"], mutant["replace"], 1))
            build_log = os.path.join(logs, f"{name}-build.log")
            if not formatted(path, tree, build_log):
                results.append((name, "ERROR", "does not pass the format check (log: " + build_log + ")", mutant))
            elif not build(build_dir, args.jobs, build_log):
                results.append((name, "ERROR", "does not build (log: " + build_log + ")", mutant))
            else:
                test_log = os.path.join(logs, f"{name}-tests.log")
                ran, failures = run_tests(build_dir, mutant.get("tests"), args.jobs, test_log)
                if ran == 0:
                    results.append((name, "ERROR", "its test filter matches no test", mutant))
                elif failures:
                    results.append((name, "caught", failures[0], mutant))
                else:
                    results.append((name, "MISSED", f"{ran} tests passed (log: {test_log})", mutant))
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)
        status, what = results[-1][1], results[-1][2]
        print(f"  {status:7} {name:44} {what}  ({time.time() - mutant_start:.0f} s)", flush=True)

    # The tree left as it was, built, for the next run.
    build(build_dir, args.jobs, os.path.join(logs, "rebuild.log"))

    print()
    print("Fault".ljust(44), "target".ljust(46), "caught by")
    for name, status, what, mutant in results:
        by = what if status == "caught" else status + ": " + what
        print(name.ljust(44), mutant["file"].ljust(46), by)
        print("    breaks:", mutant["breaks"])
    for error in errors:
        print("ERROR", error)
    missed = [r[0] for r in results if r[1] == "MISSED"]
    broken = [r[0] for r in results if r[1] == "ERROR"]
    caught = len(results) - len(missed) - len(broken)
    minutes, seconds = divmod(int(time.time() - started), 60)
    print(f"{caught} of {len(results) + len(errors)} faults caught in {minutes}:{seconds:02d}")
    if missed:
        print("Not caught: " + " ".join(missed))
    if broken or errors:
        print("Could not be planted: " + " ".join(broken + [e.split(":")[0] for e in errors]))
    return 0 if not missed and not broken and not errors else 1


if __name__ == "__main__":
    sys.exit(main())
