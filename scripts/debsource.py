#!/usr/bin/env python3
"""Which Debian revision of a pinned upstream source the setup builds, and its fetch.

The setup pins only what must never change: the SHA-256 of each upstream (.orig) tarball.
The Debian part (patches, security fixes) is taken from the newest revision of that
upstream version the source index lists; apt checks those files against the signed index.
A revision that cannot be fetched gives way to the next older one listed; one whose index
entry or fetched file does not carry the pinned tarball is refused.

    debsource.py choose PACKAGE UPSTREAM --pin FILE=SHA256 ... [--have REVISION]
                 [--index FILE]

prints the revision fetched (or REVISION, the one already unpacked, when it is the newest
that can be had) and logs each step on stderr; it runs in the folder the tarballs go to.
Every failure ends with one line "setup: ..." that says what to check.
"""

import argparse
import functools
import hashlib
import os
import subprocess
import sys


class Refused(Exception):
    """The one line that ends the setup."""


def split_version(version):
    """(epoch, upstream, revision) of a Debian version; a missing revision is ""."""
    epoch = 0
    rest = version
    if ":" in rest:
        head, rest = rest.split(":", 1)
        epoch = int(head)
    upstream, revision = rest, ""
    if "-" in rest:
        upstream, revision = rest.rsplit("-", 1)
    return epoch, upstream, revision


def compare_versions(a, b):
    """-1, 0 or 1 as Debian orders the two versions: dpkg's own comparison."""
    for relation, result in (("lt", -1), ("gt", 1)):
        if subprocess.run(["dpkg", "--compare-versions", a, relation, b]).returncode == 0:
            return result
    return 0


def parse_index(text):
    """The records of `apt-cache showsrc` output: a list of (package, version, {file: sha256})."""
    records = []
    for stanza in text.split("\n\n"):
        fields = {}
        key = None
        for line in stanza.splitlines():
            if line.startswith((" ", "\t")) and key:
                fields[key].append(line.strip())
            elif ":" in line:
                key, value = line.split(":", 1)
                fields[key] = [value.strip()] if value.strip() else []
        if "Package" not in fields or "Version" not in fields:
            continue
        files = {}
        for entry in fields.get("Checksums-Sha256", []):
            parts = entry.split()
            if len(parts) == 3:
                files[parts[2]] = parts[0]
        records.append((fields["Package"][0], fields["Version"][0], files))
    return records


def candidates(records, package, upstream, pins, log):
    """The listed revisions of package at upstream whose index entry carries each pinned
    tarball with its pinned SHA-256, newest first. Refusals are logged."""
    found = {}
    for name, version, files in records:
        if name != package or split_version(version)[1] != upstream:
            continue
        wrong = [f for f, sha in pins.items() if files.get(f) != sha]
        if wrong:
            f = wrong[0]
            if f in files:
                log("%s %s refused: the index lists %s with SHA-256 %s, not the pinned %s"
                    % (package, version, f, files[f], pins[f]))
            else:
                log("%s %s refused: its index entry has no %s" % (package, version, f))
            continue
        found[version] = True
    # Newest first.
    return sorted(found, key=functools.cmp_to_key(compare_versions), reverse=True)


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def choose(package, upstream, pins, index_text, fetch, have=None, folder=".", log=None):
    """The revision to build: the newest listed one that has the pinned tarballs, or `have`
    (already unpacked) once the revisions newer than it cannot be had. fetch(version) gets a
    revision's files into folder and returns True, or False or what went wrong. Raises
    Refused."""
    log = log or (lambda text: None)
    listed = candidates(parse_index(index_text), package, upstream, pins, log)
    if not listed:
        raise Refused(
            "no Debian revision of %s %s with the pinned tarballs is listed in the source index "
            "(apt-cache showsrc %s): check the deb-src lines in /etc/apt/sources.list* and run "
            "apt-get update; if Debian has moved %s to another upstream version, pin its "
            ".orig tarballs' SHA-256 in scripts/setup.sh" % (package, upstream, package, package))
    tried = []
    for version in listed:
        if version == have:
            log("%s: Debian revision %s (already unpacked%s)"
                % (package, version, "; newer ones could not be had" if tried else ""))
            return version
        fetched = fetch(version)
        if fetched is not True:
            log("%s %s could not be fetched%s%s"
                % (package, version, " (%s)" % fetched if fetched else "",
                   "; trying the next older revision listed" if version != listed[-1] else ""))
            tried.append(version + " (not fetched)")
            continue
        bad = None
        for f, sha in pins.items():
            path = os.path.join(folder, f)
            if not os.path.isfile(path):
                bad = "%s did not come with it" % f
            elif sha256_of(path) != sha:
                os.remove(path)
                bad = "%s does not match the pinned SHA-256 (removed)" % f
            if bad:
                break
        if bad:
            log("%s %s refused: %s" % (package, version, bad))
            tried.append(version + " (refused)")
            continue
        log("%s: Debian revision %s, the newest of %d listed that could be had"
            % (package, version, len(listed)) if tried else
            "%s: Debian revision %s, the newest listed" % (package, version))
        return version
    raise Refused(
        "cannot fetch the source package %s %s: tried %s; check the network and the deb-src "
        "lines in /etc/apt/sources.list*" % (package, upstream, ", ".join(tried)))


def apt_fetch(package):
    def fetch(version):
        result = subprocess.run(["apt-get", "source", "-q", "--download-only",
                                 "%s=%s" % (package, version)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if result.returncode == 0:
            return True
        # apt's first error names the file and the server's answer.
        errors = [line for line in result.stderr.splitlines() if line.startswith("E: ")]
        return "apt-get source: " + (errors[0][3:] if errors else "exit code %d" % result.returncode)
    return fetch


def main(argv):
    parser = argparse.ArgumentParser(prog="debsource.py")
    sub = parser.add_subparsers(dest="command", required=True)
    c = sub.add_parser("choose")
    c.add_argument("package")
    c.add_argument("upstream")
    c.add_argument("--pin", action="append", default=[], metavar="FILE=SHA256")
    c.add_argument("--have", default=None)
    c.add_argument("--index", default=None, help="showsrc text to read instead of apt-cache's")
    args = parser.parse_args(argv)
    pins = dict(p.split("=", 1) for p in args.pin)

    def log(text):
        print("setup: " + text, file=sys.stderr)

    try:
        if args.index:
            with open(args.index, encoding="utf-8") as f:
                index = f.read()
        else:
            index = subprocess.run(["apt-cache", "showsrc", args.package],
                                   capture_output=True, text=True).stdout
        version = choose(args.package, args.upstream, pins, index, apt_fetch(args.package),
                         have=args.have or None, log=log)
    except Refused as e:
        log(str(e))
        return 1
    print(version)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
