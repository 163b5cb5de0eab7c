#!/usr/bin/env python3
"""Writes the mutated GUI documents of tests/data/documents (mutated-*.xml).

The documents of the game's asset project (data/Kestrun.assetproject) and of the widget show
(tests/app/WidgetShow.xml) are mutated with a fixed seed: byte flips, truncations, attribute
values swapped, hostile values for IDs, AttachTo, Flags and sizes, tooltips inserted, classes
swapped and elements duplicated. Each file is a GUI group (the defaults and one document) that
DocumentCorpusTest runs through GUI::Loader. The same seed gives the same files; run it from
anywhere after changing the documents, and commit what it writes:

    python3 gui/widgets/tests/MakeDocumentCorpus.py
"""

import os
import random
import re

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
OUT = os.path.join(HERE, "data", "documents")
SEED = 20261224
PER_KIND = 5

# A short set of defaults: the colours and sections change nothing the loader could trip on.
GROUP_OPEN = ('<AssetGroup Type="GUIComponent" TextTable="GUI" Font="GUI.Default" '
              'Color.BTNFACE="FFD4D0C8" Color.WINDOWTEXT="FF000000" Color.HIGHLIGHT="FF0A246A" '
              'CustomSection.Button="GUI.Skin.Button" CustomSection.ArrowUp="GUI.Skin.ArrowUp">\n')
GROUP_CLOSE = '</AssetGroup>\n'

CLASSES = ["Button", "Checkbox", "RadioButton", "Combobox", "Dialog", "Edit", "Hottip", "Image",
           "ImageList", "Label", "Listbox", "ListControl", "GUI.ProgressBar", "PullIn", "Scrollbar",
           "Slider", "TreeControl", "GUI.Component", "Screen", "NoSuchClass", ""]

HOSTILE = ["2147483648", "2147483647", "-2147483648", "-2147483649", "4294967295", "4294967296",
           "99999999999999999999", "-1", "0", "64", "65", "127", "0x7fffffff", "#40", "1e9", "",
           "abc", "-0", "  12", "12abc", "[", "]", "[GUI.Language]", "[x][x][x]", "\\n\\n\\n",
           "\x80\xff\xfe"]

ATTRIBUTES = ["ID", "AttachTo", "Flags", "HottipID", "X", "Y", "W", "H", "Width", "Height", "Edge",
              "Style", "TextAlignment", "Caption", "HotTipText", "Visible", "Enabled", "Min",
              "Max", "VisibleArea", "FullLength", "SliderLength", "ItemWidth", "ItemHeight",
              "CaptionSize", "HeaderHeight", "MaxCharacters", "AllowedCharacters"]

ATTRIBUTE_RE = re.compile(r'([A-Za-z][A-Za-z0-9_.]*)="([^"]*)"')
ELEMENT_RE = re.compile(r'<Component[^<>]*/?>')


def documents():
    """(base name, document text) of the game's GUI group and of the widget show."""
    found = []
    with open(os.path.join(REPO, "data", "Kestrun.assetproject"), encoding="latin-1") as f:
        project = f.read()
    group = re.search(r'<AssetGroup Type="GUIComponent"[^>]*>\n(.*?)</AssetGroup>', project, re.S)
    text = group.group(1)
    # Top-level documents: each starts with a Name and ends where the next one starts.
    starts = [m.start() for m in re.finditer(r'^<Component Name="', text, re.M)] + [len(text)]
    for a, b in zip(starts, starts[1:]):
        doc = text[a:b]
        name = re.match(r'<Component Name="([^"]*)"', doc).group(1)
        found.append((name.lower(), doc))
    with open(os.path.join(HERE, "app", "WidgetShow.xml"), encoding="latin-1") as f:
        show = f.read()
    show = show[show.index('<Component Name="Widgets"'):]
    show = re.sub(r'<!--.*?-->\n?', '', show, flags=re.S)
    found.append(("widgets", show))
    return found


def ids_of(doc):
    return [m.group(1) for m in re.finditer(r' ID="([^"]*)"', doc)] or ["1"]


def flip(rng, doc):
    data = bytearray(doc.encode("latin-1"))
    for _ in range(rng.randint(1, 8)):
        at = rng.randrange(len(data))
        data[at] = rng.choice(b'<>"=/ \x00\xff0123456789AZaz&;[]\n')
    return data.decode("latin-1")


def truncate(rng, doc):
    cut = doc[:rng.randrange(1, len(doc))]
    return cut + rng.choice(["", "\n", '"', "<", "</Component>", "<Component Class=\"Label\""])


def swap(rng, doc):
    spans = list(ATTRIBUTE_RE.finditer(doc))
    if len(spans) < 2:
        return doc
    for _ in range(rng.randint(1, 4)):
        spans = list(ATTRIBUTE_RE.finditer(doc))
        a, b = sorted(rng.sample(range(len(spans)), 2))
        va, vb = spans[a].group(2), spans[b].group(2)
        sa, sb = spans[a].span(2), spans[b].span(2)
        doc = doc[:sa[0]] + vb + doc[sa[1]:sb[0]] + va + doc[sb[1]:]
    return doc


def set_attribute(doc, element, name, value):
    """doc with the attribute name of the element at span element set to value."""
    start, end = element
    tag = doc[start:end]
    pattern = re.compile(' ' + re.escape(name) + '="[^"]*"')
    if pattern.search(tag):
        tag = pattern.sub(lambda m: ' %s="%s"' % (name, value), tag, count=1)
    else:
        close = 2 if tag.endswith("/>") else 1
        tag = tag[:-close] + ' %s="%s"' % (name, value) + tag[-close:]
    return doc[:start] + tag + doc[end:]


def hostile(rng, doc):
    for _ in range(rng.randint(1, 4)):
        elements = [m.span() for m in ELEMENT_RE.finditer(doc)]
        element = rng.choice(elements)
        name = rng.choice(ATTRIBUTES[:5] * 3 + ATTRIBUTES)
        value = rng.choice(HOSTILE + ids_of(doc))
        doc = set_attribute(doc, element, name, value)
    return doc


def tooltips(rng, doc):
    ids = ids_of(doc)
    for _ in range(rng.randint(1, 3)):
        own = rng.choice(ids + ["10", "2147483648", "2147483647"])
        target = rng.choice([own, own, rng.choice(ids), "2147483647", "2147483648", "0", "-1"])
        tip = '<Component Class="Hottip" ID="%s" AttachTo="%s" Caption="tip %s" Flags="%s"/>\n' % (
            own, target, own, rng.choice(["0", "1", "64", "4294967295"]))
        # Inside the document: after its own tag, before its closing one.
        lines = doc.split("\n")
        if lines[0].endswith("/>"):
            lines[0] = lines[0][:-2] + ">"
            lines.insert(1, "</Component>")
        last = max(i for i, line in enumerate(lines) if line.strip() == "</Component>")
        lines.insert(rng.randrange(1, last + 1), tip.rstrip("\n"))
        doc = "\n".join(lines)
    return doc


def classes(rng, doc):
    for _ in range(rng.randint(1, 4)):
        spans = [m.span(1) for m in re.finditer(r'Class="([^"]*)"', doc)]
        a, b = rng.choice(spans)
        doc = doc[:a] + rng.choice(CLASSES) + doc[b:]
    return doc


def duplicate(rng, doc):
    lines = doc.split("\n")
    for _ in range(rng.randint(1, 3)):
        if len(lines) < 3:
            break
        line = rng.choice(lines[1:-1])
        lines.insert(rng.randrange(1, len(lines)), line)
    return "\n".join(lines)


KINDS = [("flip", flip), ("truncate", truncate), ("swap", swap), ("hostile", hostile),
         ("tooltip", tooltips), ("class", classes), ("duplicate", duplicate)]


def main():
    rng = random.Random(SEED)
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        if old.startswith("mutated-"):
            os.remove(os.path.join(OUT, old))
    written = 0
    for base, doc in documents():
        for kind, mutate in KINDS:
            for i in range(PER_KIND):
                text = GROUP_OPEN + mutate(rng, doc)
                if not text.endswith("\n"):
                    text += "\n"
                # A truncated document keeps its cut end: the group stays open.
                if kind != "truncate":
                    text += GROUP_CLOSE
                name = "mutated-%s-%s-%d.xml" % (base, kind, i + 1)
                with open(os.path.join(OUT, name), "w", encoding="latin-1", newline="\n") as f:
                    f.write(text)
                written += 1
    print("%d documents in %s" % (written, OUT))


if __name__ == "__main__":
    main()
