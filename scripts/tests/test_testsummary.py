"""scripts/test.sh's closing lines: a run that tested nothing fails, skips are told, and in
CI they fail."""

import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import testsummary  # noqa: E402


def junit(*cases):
    """A JUnit report as CTest writes it; each case (name, status[, output])."""
    body = []
    for case in cases:
        name, status = case[0], case[1]
        out = case[2] if len(case) > 2 else ""
        inner = '<skipped message="SKIP_RETURN_CODE=77"/>' if status == "skipped" else ""
        body.append('<testcase name="%s" classname="%s" time="0.1" status="%s">%s'
                    '<system-out>%s</system-out></testcase>'
                    % (name, name, "notrun" if status == "skipped" else status, inner, out))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="x" tests="%d">%s'
            '</testsuite>\n' % (len(cases), "".join(body)))


class Summary(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.skips = os.path.join(self.folder, "testskips")

    def run_summary(self, report, records=(), ci=None):
        path = os.path.join(self.folder, "junit.xml")
        if report is not None:
            with open(path, "w", encoding="utf-8") as f:
                f.write(report)
        elif os.path.exists(path):
            os.remove(path)
        shutil.rmtree(self.skips, ignore_errors=True)
        os.makedirs(self.skips)
        for i, text in enumerate(records):
            with open(os.path.join(self.skips, "skipped.%d" % i), "w", encoding="utf-8") as f:
                f.write(text)
        environ = {} if ci is None else {"CI": ci}
        return testsummary.summarise(path, testsummary.read_records(self.skips), environ)

    # report, records, CI; exit code and the words of the first line, and the lines that
    # follow it up to the counts, which close the summary.
    CASES = [
        ("nothing skipped", junit(("a", "run"), ("b", "fail")), (), None,
         0, "nothing skipped: every case of the 2 tests run ran", []),
        ("nothing skipped in CI", junit(("a", "run")), (), "true", 0, "nothing skipped", []),
        ("no test selected", junit(), (), None, 1, "no test ran (0 selected", []),
        ("every test skipped whole", junit(("a", "skipped"), ("b", "skipped")),
         ("a\tA.One: xdotool is not installed\n",), None, 1, "no test ran (2 selected, 2 of",
         []),
        ("no report at all", None, (), None, 1, "CTest wrote no report", []),
        ("cases skipped locally: told, and the run passes",
         junit(("game_app_KestrunAppTest", "run"), ("t", "run"), ("s", "skipped")),
         ("game_app_KestrunAppTest\tKestrunApp.Plays: xdotool is not installed\n"
          "game_app_KestrunAppTest\tKestrunApp.Quits: xdotool is not installed\n",
          "s\tS.All: ImageMagick's import is not installed\n"), None,
         0, "SKIPPED 1 test skipped whole, 3 cases skipped: this run did not test everything",
         ["  game_app_KestrunAppTest: KestrunApp.Plays: xdotool is not installed",
          "  game_app_KestrunAppTest: KestrunApp.Quits: xdotool is not installed",
          "  s (skipped whole): S.All: ImageMagick's import is not installed"]),
        ("the same in CI fails",
         junit(("t", "run"),), ("t\tT.One: xdotool is not installed\n",), "true",
         1, "FAILED, CI=true and 1 case skipped: CI runs every case",
         ["  t: T.One: xdotool is not installed"]),
        ("CI=false is a local run", junit(("t", "run"),), ("t\tT.One: gone\n",), "false",
         0, "SKIPPED 1 case skipped", ["  t: T.One: gone"]),
        ("a test skipped whole without a record",
         junit(("t", "run"), ("u", "skipped")), (), None, 0, "SKIPPED 1 test skipped whole",
         ["  u (skipped whole)"]),
        ("Python's skipped cases are counted",
         junit(("py", "run", "...s\n----\nRan 4 tests in 0.1s\n\nOK (skipped=1)\n"),
               ("py2", "fail", "FAILED (failures=1, skipped=2)\n")), (), None,
         0, "SKIPPED 3 Python cases skipped",
         ["  py: 1 Python case skipped", "  py2: 2 Python cases skipped"]),
    ]

    def test_the_closing_lines(self):
        for name, report, records, ci, rc, first, rest in self.CASES:
            with self.subTest(name):
                got_rc, lines = self.run_summary(report, records, ci)
                self.assertEqual(got_rc, rc, lines)
                self.assertTrue(lines[0].startswith("test: "), lines)
                self.assertIn(first, lines[0])
                if report is None:
                    self.assertEqual(lines[1:], rest)
                else:
                    self.assertEqual(lines[1:-1], rest)
                    self.assertRegex(lines[-1], r"^test: \d+ passed, \d+ failed, \d+ skipped$")

    def test_the_closing_line_counts(self):
        report = junit(("a", "run"), ("b", "fail"), ("c", "run"), ("d", "skipped"))
        rc, lines = self.run_summary(report, ("a\tA.One: gone\n", "a\tA.Two: gone\n"))
        self.assertEqual((rc, lines[-1]), (0, "test: 2 passed, 1 failed, 3 skipped"))
        rc, lines = self.run_summary(junit(("a", "skipped")))
        self.assertEqual((rc, lines[-1]), (1, "test: 0 passed, 0 failed, 1 skipped"))


if __name__ == "__main__":
    unittest.main()
