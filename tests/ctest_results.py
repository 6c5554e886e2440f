#!/usr/bin/env python3
"""Counts what a ctest run's JUnit file holds, for the test summary.
    ctest_results.py JUNIT_FILE [FAILURES_FILE]
Prints "passed N", "failed N" and "skipped N", then a line "skip NAME: WHY"
for each skipped test (its GTEST_SKIP message) and "fail NAME" for each
failed one. FAILURES_FILE gets the output of each failed test.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree


def skip_reason(output):
    # gtest prints "file:line: Skipped", the message, then "[  SKIPPED ]".
    found = re.search(r": Skipped\n(.*?)\n\[  SKIPPED \]", output, re.S)
    if found and found.group(1).strip():
        return " ".join(found.group(1).split())
    return "no reason given"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    cases = ElementTree.parse(sys.argv[1]).getroot().iter("testcase")
    passed, failed, skipped, notes, outputs = 0, 0, 0, [], []
    for case in cases:
        name, status = case.get("name"), case.get("status")
        skip = case.find("skipped")
        if status == "run":
            passed += 1
        elif status == "disabled":
            skipped += 1
            notes.append("skip %s: disabled" % name)
        elif skip is not None and skip.get("message") == "SKIP_REGULAR_EXPRESSION_MATCHED":
            skipped += 1
            notes.append("skip %s: %s" % (name, skip_reason(case.findtext("system-out") or "")))
        else:  # failed, timed out, or could not be started
            failed += 1
            notes.append("fail %s" % name)
            outputs.append("---- %s\n%s\n" % (name, (case.findtext("system-out") or "").rstrip()))
    print("passed %d\nfailed %d\nskipped %d" % (passed, failed, skipped))
    for note in notes:
        print(note)
    if len(sys.argv) == 3:
        with open(sys.argv[2], "w", encoding="utf-8", errors="replace") as failures:
            failures.write("".join(outputs))


if __name__ == "__main__":
    main()
