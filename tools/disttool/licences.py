"""Licences.txt for players: the notice of every library linked into the shipped programs.

The programs link statically, so what they hold is read from their linker maps: every
archive a member was taken from and every object file loaded. notices.ini says which
library each of those belongs to and where the library's notice is read (the sources the
setup built, the toolchain's Debian copyright files). A linked file that no library
claims, or a notice that cannot be read, is a fault: the players' zip must not ship
without it.
"""

import configparser
import fnmatch
import os
import re
import textwrap

# An archive member in a map ("lib/libz.a(inflate.o)"), an object loaded whole.
MEMBER = re.compile(r"(\S+?\.a)\([^)\s]*\)")
LOADED = re.compile(r"^LOAD (\S+)$", re.M)
RULE = "=" * 72


class Library:
    def __init__(self, name, title, linked, statements, notices):
        self.name = name
        self.title = title
        self.linked = linked
        self.statements = statements
        self.notices = notices
        self.programs = []


def real(path):
    return os.path.normcase(os.path.realpath(path))


def linked_files(map_path, base):
    """The files a linker map took code from (archives, objects), as real paths; relative
    names are relative to base, the folder the linker ran in."""
    with open(map_path, encoding="latin-1") as f:
        text = f.read()
    found = set(MEMBER.findall(text))
    found.update(f for f in LOADED.findall(text) if not f.endswith(".a"))
    return {real(os.path.join(base, f)) for f in found}


def load_libraries(ini_path, values):
    """The libraries of notices.ini in its order, placeholders replaced by values."""
    parser = configparser.ConfigParser(interpolation=None)
    with open(ini_path, encoding="utf-8") as f:
        parser.read_file(f)

    def lines(section, key):
        text = parser.get(section, key, fallback="")
        try:
            text = text.format(**values)
        except KeyError as e:
            raise ValueError("%s: [%s] %s names {%s}, which the build does not give"
                             % (ini_path, section, key, e.args[0]))
        return [line.strip() for line in text.splitlines() if line.strip()]

    libraries = []
    for name in parser.sections():
        linked = [pattern for line in lines(name, "linked") for pattern in line.split()]
        libraries.append(Library(name, parser.get(name, "title", fallback=name), linked,
                                 lines(name, "statement"), lines(name, "notice")))
    return libraries


def pattern_matches(pattern, path):
    # Only the last part of a pattern holds wildcards: its folder is compared as a real path.
    folder, last = os.path.split(pattern)
    return fnmatch.fnmatchcase(path, os.path.join(real(folder), last))


def excerpt(text, start, end):
    lines = text.splitlines()
    first = next((i for i, line in enumerate(lines) if line.startswith(start)), None)
    if first is None:
        return None, "has no line starting with %r" % start
    stop = next((i for i in range(first + 1, len(lines)) if lines[i].startswith(end)), None)
    if stop is None:
        return None, "has no line starting with %r after %r" % (end, start)
    return "\n".join(lines[first:stop]), None


def copyright_paragraphs(text, wanted):
    """The paragraphs of a Debian machine-readable copyright file whose Files cover one of
    the wanted source paths (equal, or below one ending in /), then the stand-alone
    licence paragraphs they name."""
    paragraphs = [p.strip("\n") for p in re.split(r"\n[ \t]*\n", text) if p.strip()]

    def field(paragraph, name):
        match = re.search(r"^%s:(.*(?:\n[ \t].*)*)" % name, paragraph, re.M)
        return match.group(1) if match else None

    kept, named = [], []
    for paragraph in paragraphs:
        files = field(paragraph, "Files")
        if files is None:
            continue
        patterns = files.split()
        if any(p == w or (w.endswith("/") and p.startswith(w)) for p in patterns
               for w in wanted):
            kept.append(paragraph)
            licence = (field(paragraph, "License") or "").split("\n")[0]
            for part in re.split(r"\s+(?:and|or)\s+|,", licence):
                if part.strip() and part.strip() not in named:
                    named.append(part.strip())
    if not kept:
        return None, "has no paragraph for %s" % " ".join(wanted)
    for name in named:
        for paragraph in paragraphs:
            if field(paragraph, "Files") is None and field(paragraph, "Format") is None and \
                    (field(paragraph, "License") or "").split("\n")[0].strip() == name:
                kept.append(paragraph)
                break
    return "\n\n".join(kept), None


def notice_text(spec):
    """(the text of one notice line of notices.ini, None) or (None, the fault)."""
    path, rest = (spec.split(None, 1) + [""])[:2]
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return None, "%s cannot be read (scripts/setup.sh keeps the notices of the "\
                     "libraries it builds; the toolchain's come with its packages)" % path
    if not rest:
        text, fault = text.strip("\n"), None
    elif rest.startswith("from ") and " until " in rest:
        start, end = rest[len("from "):].split(" until ", 1)
        text, fault = excerpt(text, start, end)
    elif rest.startswith("paragraphs "):
        text, fault = copyright_paragraphs(text, rest.split()[1:])
    else:
        text, fault = None, "does not say what to take (%r)" % rest
    if fault:
        return None, "%s %s" % (path, fault)
    if not text.strip():
        return None, "%s is empty" % path
    return text.strip("\n"), None


def program_list(programs):
    return programs[0] if len(programs) == 1 else \
        "%s and %s" % (", ".join(programs[:-1]), programs[-1])


def compose(libraries, programs):
    """(the text of Licences.txt, faults)."""
    faults, sections, statements = [], [], []
    used = [lib for lib in libraries if lib.programs and lib.notices]
    for lib in used:
        texts = []
        for spec in lib.notices:
            text, fault = notice_text(spec)
            if fault:
                faults.append("the notice of %s: %s" % (lib.title, fault))
            else:
                texts.append(text)
        statements += [s for s in lib.statements if s not in statements]
        sections.append("%s\n%s\nIn %s.\n%s\n\n%s" % (RULE, lib.title,
                                                     program_list(lib.programs), RULE,
                                                     "\n\n".join(texts)))
    head = ["Licences of the libraries in Kestrun", "=" * 36, ""]
    head += textwrap.wrap("%s link their libraries statically: they hold code of the "
                          "libraries below, whose copyright and licence notices follow as "
                          "their sources give them." % program_list(programs), 88)
    head += [""] + statements + ([""] if statements else [])
    width = max(len(lib.title) for lib in used) if used else 0
    head += ["  %-*s  %s" % (width, lib.title, ", ".join(lib.programs)) for lib in used]
    text = "\n".join(head) + "\n\n" + "\n\n\n".join(sections) + "\n"
    return "\n".join(line.rstrip() for line in text.split("\n")), faults


def licences(out, ini_path, maps, values):
    """Writes Licences.txt to out; returns the faults (then out is left as it was)."""
    from toolsupport import replacing
    try:
        libraries = load_libraries(ini_path, values)
    except (OSError, configparser.Error, ValueError) as e:
        return ["%s cannot be read: %s" % (ini_path, e)]
    faults, programs = [], []
    for map_path in maps:
        program = os.path.basename(map_path)
        program = program[:-4] if program.endswith(".map") else program
        programs.append(program)
        try:
            files = linked_files(map_path, values.get("build", os.path.dirname(map_path)))
        except OSError:
            faults.append("the link map %s cannot be read" % map_path)
            continue
        for path in sorted(files):
            lib = next((lib for lib in libraries
                        if any(pattern_matches(p, path) for p in lib.linked)), None)
            if lib is None:
                faults.append("%s is linked into %s but no library of %s claims it"
                              % (path, program, os.path.basename(ini_path)))
            elif program not in lib.programs:
                lib.programs.append(program)
    # Only our own code goes without a notice.
    faults += ["%s is linked into %s but %s names no notice for it"
               % (lib.title, program_list(lib.programs), os.path.basename(ini_path))
               for lib in libraries if lib.programs and not lib.notices and lib.name != "ours"]
    if faults:
        return faults
    text, faults = compose(libraries, programs)
    if faults:
        return faults
    # Players read it on Windows: CRLF, as ReadMe.txt.
    with replacing(out) as partial:
        with open(partial, "w", encoding="utf-8", newline="\r\n") as f:
            f.write(text)
    return []
