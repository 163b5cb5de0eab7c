#!/usr/bin/env python3
"""The closing lines of scripts/test.sh: what the run did not test.

    testsummary.py JUNIT SKIPS

JUNIT is CTest's JUnit report of the run, SKIPS the folder where cmake/wine-run.sh.in kept
the cases that passing test programs skipped ("test<TAB>Suite.Case: reason" lines). A run
that executed no test fails. The last line is "test: N passed, N failed, N skipped". Skips (tests CTest reports as skipped, cases a test program
skipped, Python cases unittest counts as skipped) are listed; in CI (CI set to anything but
"", "0", "false" or "no") they fail the run, as a gate must not pass on what never ran.
"""

import os
import re
import sys
import xml.etree.ElementTree as ElementTree

# unittest's closing line: "OK (skipped=2)", "FAILED (failures=1, skipped=1)".
PYTHON_SKIPS = re.compile(r"^(?:OK|FAILED) \((?:.*, )?skipped=(\d+)", re.M)


def in_ci(environ):
    return environ.get("CI", "").strip().lower() not in ("", "0", "false", "no")


def read_records(folder):
    """{test: [case lines]} from the wine-run records."""
    found = {}
    if not os.path.isdir(folder):
        return found
    for name in sorted(os.listdir(folder)):
        if not name.startswith("skipped."):
            continue
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
            for line in f:
                test, _, case = line.rstrip("\n").partition("\t")
                if case:
                    found.setdefault(test, []).append(case)
    return found


def summarise(junit, records, environ):
    """(exit code, lines) for the run; the last line counts the tests that passed and
    failed and what was skipped (tests skipped whole and cases skipped in the others)."""
    rc, lines, counts = _summarise(junit, records, environ)
    if counts:
        lines.append("test: %d passed, %d failed, %d skipped" % counts)
    return rc, lines


def _summarise(junit, records, environ):
    try:
        root = ElementTree.parse(junit).getroot()
    except (OSError, ElementTree.ParseError) as e:
        return 1, ["test: CTest wrote no report of the run (%s): nothing can be said to have "
                   "passed" % e], None
    ran, failed, skipped_tests, lines = 0, 0, [], []
    python = {}
    for case in root.iter("testcase"):
        name, status = case.get("name", "?"), case.get("status", "")
        if status in ("run", "fail"):
            ran += 1
            failed += status == "fail"
            out = case.findtext("system-out") or ""
            count = sum(int(n) for n in PYTHON_SKIPS.findall(out))
            if count:
                python[name] = count
        elif status == "notrun" and case.find("skipped") is not None:
            skipped_tests.append(name)
    cases = sum(len(v) for v in records.values())
    skips = len(skipped_tests) + cases + sum(python.values())
    counts = (ran - failed, failed, skips)
    if ran == 0:
        lines.append("test: no test ran (%d selected, %d of them skipped): a run that tests "
                     "nothing fails" % (len(list(root.iter("testcase"))), len(skipped_tests)))
        return 1, lines, counts
    if skips == 0:
        lines.append("test: nothing skipped: every case of the %d tests run ran" % ran)
        return 0, lines, counts
    parts = []
    if skipped_tests:
        parts.append("%d test%s skipped whole" % (len(skipped_tests),
                                                  "" if len(skipped_tests) == 1 else "s"))
    if cases:
        parts.append("%d case%s skipped" % (cases, "" if cases == 1 else "s"))
    if python:
        n = sum(python.values())
        parts.append("%d Python case%s skipped" % (n, "" if n == 1 else "s"))
    ci = in_ci(environ)
    lines.append("test: %s: %s" % (
        "FAILED, CI=true and " + ", ".join(parts) if ci else "SKIPPED " + ", ".join(parts),
        "CI runs every case" if ci else "this run did not test everything (in CI these fail)"))
    for test in sorted(set(records) | set(skipped_tests) | set(python)):
        whole = " (skipped whole)" if test in skipped_tests else ""
        for case in records.get(test, []):
            lines.append("  %s%s: %s" % (test, whole, case))
        if test in python:
            lines.append("  %s: %d Python case%s skipped" % (test, python[test],
                                                           "" if python[test] == 1 else "s"))
        if test not in records and test not in python:
            lines.append("  %s%s" % (test, whole))
    return (1 if ci else 0), lines, counts


def main(argv):
    if len(argv) != 2:
        print("usage: testsummary.py JUNIT SKIPS", file=sys.stderr)
        return 2
    rc, lines = summarise(argv[0], read_records(argv[1]), os.environ)
    for line in lines:
        print(line)
    return rc


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
