"""The setup's choice of the Debian revision it builds a pinned upstream source from."""

import contextlib
import hashlib
import io
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import debsource  # noqa: E402

ORIG = b"the upstream tarball\n"
OTHER = b"another tarball under the same name\n"
PIN = hashlib.sha256(ORIG).hexdigest()
WRONG = hashlib.sha256(OTHER).hexdigest()
TARBALL = "libpng1.6_1.6.39.orig.tar.gz"


def entry(version, orig_sha=PIN, package="libpng1.6", orig=TARBALL):
    """One record as `apt-cache showsrc` prints it."""
    return ("Package: %s\nBinary: libpng16-16, libpng-dev\nVersion: %s\nFiles:\n"
            " 0123 2292 %s_%s.dsc\nChecksums-Sha256:\n"
            " %s 2292 %s_%s.dsc\n %s 1519415 %s\n %s 49904 %s_%s.debian.tar.xz\n"
            "Package-List: \n libpng-dev deb libdevel optional arch=any\n"
            % (package, version, package, version, "ab" * 32, package, version, orig_sha,
               orig, "cd" * 32, package, version))


def index(*entries):
    return "\n".join(entries) + "\n"


class Fetcher:
    """Stands in for apt-get source: writes the revision's orig tarball (ORIG, or the bytes
    given for it) into the folder, or fails for the revisions named."""

    def __init__(self, folder, fails=(), serves=None):
        self.folder, self.fails, self.serves, self.asked = folder, set(fails), serves or {}, []

    def __call__(self, version):
        self.asked.append(version)
        if version in self.fails:
            return "404  Not Found"
        with open(os.path.join(self.folder, TARBALL), "wb") as f:
            f.write(self.serves.get(version, ORIG))
        return True


class Choice(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    # Each case: the index, the revisions whose fetch fails, the bytes a fetch serves, the
    # revision already unpacked; then the revision chosen (None: refused), the fetches
    # made, and words the log (or the refusal) holds.
    CASES = [
        ("newest taken",
         index(entry("1.6.39-2+deb12u5"), entry("1.6.39-2+deb12u6")), (), {}, None,
         "1.6.39-2+deb12u6", ["1.6.39-2+deb12u6"], "revision 1.6.39-2+deb12u6, the newest"),
        ("newest taken, whatever the order listed and counting digits as numbers",
         index(entry("1.6.39-2+deb12u10"), entry("1.6.39-2+deb12u9"), entry("1.6.39-2")),
         (), {}, None, "1.6.39-2+deb12u10", ["1.6.39-2+deb12u10"], "newest"),
        ("the same revision listed by two suites is one revision",
         index(entry("1.6.39-2+deb12u6"), entry("1.6.39-2+deb12u6"), entry("1.6.39-2+deb12u5")),
         ("1.6.39-2+deb12u6",), {}, None,
         "1.6.39-2+deb12u5", ["1.6.39-2+deb12u6", "1.6.39-2+deb12u5"], "trying the next older"),
        ("the next older one when the newest cannot be fetched",
         index(entry("1.6.39-2+deb12u5"), entry("1.6.39-2+deb12u6")), ("1.6.39-2+deb12u6",),
         {}, None, "1.6.39-2+deb12u5", ["1.6.39-2+deb12u6", "1.6.39-2+deb12u5"],
         "1.6.39-2+deb12u6 could not be fetched (404  Not Found); trying the next older"),
        ("the one unpacked when nothing newer can be fetched, without fetching it again",
         index(entry("1.6.39-2+deb12u5"), entry("1.6.39-2+deb12u6")), ("1.6.39-2+deb12u6",),
         {}, "1.6.39-2+deb12u5", "1.6.39-2+deb12u5", ["1.6.39-2+deb12u6"], "already unpacked"),
        ("the one unpacked when it is the newest: nothing fetched",
         index(entry("1.6.39-2+deb12u5"), entry("1.6.39-2+deb12u6")), (), {},
         "1.6.39-2+deb12u6", "1.6.39-2+deb12u6", [], "already unpacked"),
        ("a newer revision than the one unpacked is fetched",
         index(entry("1.6.39-2+deb12u5"), entry("1.6.39-2+deb12u6")), (), {},
         "1.6.39-2+deb12u5", "1.6.39-2+deb12u6", ["1.6.39-2+deb12u6"], "the newest listed"),
        ("a revision the index lists with another tarball is refused unfetched",
         index(entry("1.6.39-2+deb12u5"), entry("1.6.39-2+deb12u6", orig_sha=WRONG)), (), {},
         None, "1.6.39-2+deb12u5", ["1.6.39-2+deb12u5"],
         "1.6.39-2+deb12u6 refused: the index lists %s with SHA-256 %s" % (TARBALL, WRONG)),
        ("a revision without the pinned tarball's name is refused",
         index(entry("1.6.39-2+deb12u6", orig="libpng1.6_1.6.39+repack.orig.tar.gz")), (), {},
         None, None, [], "no Debian revision of libpng1.6 1.6.39"),
        ("a fetched tarball whose SHA-256 differs is refused and removed",
         index(entry("1.6.39-2+deb12u5"), entry("1.6.39-2+deb12u6")), (),
         {"1.6.39-2+deb12u6": OTHER}, None,
         "1.6.39-2+deb12u5", ["1.6.39-2+deb12u6", "1.6.39-2+deb12u5"],
         "does not match the pinned SHA-256"),
        ("only other upstream versions listed: refused",
         index(entry("1.6.40-1"), entry("1.6.38-1")), (), {}, None, None, [],
         "no Debian revision of libpng1.6 1.6.39 with the pinned tarballs is listed"),
        ("nothing listed at all: refused",
         "", (), {}, None, None, [], "apt-cache showsrc libpng1.6"),
        ("every listed revision fails: refused, naming those tried",
         index(entry("1.6.39-2+deb12u5"), entry("1.6.39-2+deb12u6")),
         ("1.6.39-2+deb12u5", "1.6.39-2+deb12u6"), {}, None, None,
         ["1.6.39-2+deb12u6", "1.6.39-2+deb12u5"],
         "tried 1.6.39-2+deb12u6 (not fetched), 1.6.39-2+deb12u5 (not fetched)"),
        ("another package's entries do not count",
         index(entry("1.6.39-2+deb12u7", package="libpng1.6-other"), entry("1.6.39-2+deb12u5")),
         (), {}, None, "1.6.39-2+deb12u5", ["1.6.39-2+deb12u5"], "the newest listed"),
    ]

    def test_the_revision_chosen(self):
        for (name, text, fails, serves, have, chosen, fetched, words) in self.CASES:
            with self.subTest(name):
                for f in os.listdir(self.folder):
                    os.remove(os.path.join(self.folder, f))
                fetch = Fetcher(self.folder, fails, serves)
                lines = []
                try:
                    got = debsource.choose("libpng1.6", "1.6.39", {TARBALL: PIN}, text, fetch,
                                           have=have, folder=self.folder, log=lines.append)
                except debsource.Refused as e:
                    got = None
                    lines.append(str(e))
                self.assertEqual(got, chosen, lines)
                self.assertEqual(fetch.asked, fetched)
                self.assertTrue(any(words in line for line in lines), lines)
                if serves:
                    # The refused file is gone and the one kept is the pinned one.
                    with open(os.path.join(self.folder, TARBALL), "rb") as f:
                        self.assertEqual(f.read(), ORIG)

    def test_an_epoch_and_a_tilde_revision(self):
        jpeg = "libjpeg-turbo_2.1.5.orig.tar.gz"
        text = index(entry("1:2.1.5-2", package="libjpeg-turbo", orig=jpeg),
                     entry("1:2.1.5-2+deb12u1", package="libjpeg-turbo", orig=jpeg),
                     entry("1:2.1.6-1", package="libjpeg-turbo", orig=jpeg))
        fetch = Fetcher(self.folder)
        fetch_jpeg = lambda version: fetch(version) and (
            os.replace(os.path.join(self.folder, TARBALL), os.path.join(self.folder, jpeg))
            or True)
        self.assertEqual(debsource.choose("libjpeg-turbo", "2.1.5", {jpeg: PIN}, text, fetch_jpeg,
                                          folder=self.folder), "1:2.1.5-2+deb12u1")
        node = "nodejs_18.20.4+dfsg.orig.tar.xz"
        text = index(entry("18.20.4+dfsg-1~deb12u2", package="nodejs", orig=node),
                     entry("18.20.4+dfsg-1~deb12u3", package="nodejs", orig=node),
                     entry("18.20.4+dfsg-1", package="nodejs", orig=node))
        # 1~deb12u3 comes before 1: the stable update is older than the upload it backports.
        self.assertEqual(debsource.choose("nodejs", "18.20.4+dfsg", {node: PIN}, text,
                                          lambda v: True, have="18.20.4+dfsg-1",
                                          folder=self.folder), "18.20.4+dfsg-1")


class Order(unittest.TestCase):
    PAIRS = [
        ("1.6.39-2+deb12u6", "1.6.39-2+deb12u5", 1),
        ("1.6.39-2+deb12u10", "1.6.39-2+deb12u9", 1),
        ("18.20.4+dfsg-1~deb12u3", "18.20.4+dfsg-1~deb12u2", 1),
        ("18.20.4+dfsg-1~deb12u3", "18.20.4+dfsg-1", -1),
        ("1.0~rc1", "1.0", -1),
        ("1.0", "1.0-0", 0),
        ("1:1.0", "2.0", 1),
        ("1.0-10", "1.0-9", 1),
        ("1.0a", "1.0+", -1),
        ("1.0", "1.00", 0),
        ("2.1.5-2", "2.1.5-2+b1", -1),
    ]

    def test_versions_in_debians_order(self):
        for a, b, expected in self.PAIRS:
            with self.subTest(a=a, b=b):
                self.assertEqual(debsource.compare_versions(a, b), expected)
                self.assertEqual(debsource.compare_versions(b, a), -expected)


class CommandLine(unittest.TestCase):
    def run_main(self, text, *args):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        path = os.path.join(folder, "index")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            rc = debsource.main(["choose", "libpng1.6", "1.6.39", "--pin", TARBALL + "=" + PIN,
                                 "--index", path] + list(args))
        return rc, out.getvalue(), err.getvalue()

    def test_prints_the_revision_and_logs_it(self):
        rc, out, err = self.run_main(index(entry("1.6.39-2+deb12u6")),
                                     "--have", "1.6.39-2+deb12u6")
        self.assertEqual((rc, out), (0, "1.6.39-2+deb12u6\n"))
        self.assertIn("setup: libpng1.6: Debian revision 1.6.39-2+deb12u6", err)

    def test_no_listed_revision_ends_with_one_setup_line(self):
        rc, out, err = self.run_main(index(entry("1.6.40-1")))
        self.assertEqual((rc, out), (1, ""))
        self.assertEqual(len(err.splitlines()), 1, err)
        self.assertTrue(err.startswith("setup: no Debian revision of libpng1.6 1.6.39"), err)


if __name__ == "__main__":
    unittest.main()
