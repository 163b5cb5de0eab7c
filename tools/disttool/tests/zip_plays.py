#!/usr/bin/env python3
"""The players' zip as a Windows player meets it: unpacked into an empty folder, started in
a Wine prefix of its own that has never seen the game, it shows the textured main menu.

  zip_plays.py ZIP WORK

WORK is emptied first. Needs wine, xdotool, an X display (DISPLAY) and Pillow. Each step
waits for its effect (the prefix, the window, the F3 screenshot), never a fixed pause.
"""

import os
import shutil
import subprocess
import sys
import time
import zipfile

from PIL import Image

# What a player's folder must hold and must not.
NEEDED = ["Kestrun.exe", "Pentarch.dll", "Harrowgate.dll", "Kestrun.assetproject", "ReadMe.txt",
          "Licences.txt",
          "images/Frame.png", "images/Tiles.png", "images/Title.png", "images/Units.png",
          "fonts/GUI.tga", "data/Kestrun.db", "data/tutdoor.dat", "data/title.dat"]


def fail(message):
    print("zip_plays: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = probe()
        if result:
            return result
        time.sleep(0.2)
    fail("no %s within %d s" % (what, seconds))


def check_contents(names):
    for n in NEEDED:
        if n not in names:
            fail("%s is not in the zip" % n)
    for n in names:
        low = n.lower()
        if "bench" in low or "test" in low or low.endswith((".pdb", ".cfg")) or \
                os.path.basename(low).startswith("shot"):
            fail("%s should not be in the zip" % n)


def stripped(path):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-h", path], capture_output=True,
                         text=True).stdout
    return ".debug_" not in out


def gold(p):
    # The gold ramp (A0-A2): warm, red well above blue.
    return p[0] > 130 and p[0] > p[2] + 80


def main(zip_path, work):
    shutil.rmtree(work, ignore_errors=True)
    folder = os.path.join(work, "Kestrun")
    os.makedirs(folder)
    with zipfile.ZipFile(zip_path) as z:
        names = z.namelist()
        check_contents(names)
        z.extractall(folder)
    if shutil.which("x86_64-w64-mingw32-objdump") and not stripped(
            os.path.join(folder, "Kestrun.exe")):
        fail("Kestrun.exe still carries its debug information")

    env = dict(os.environ)
    env.update(WINEPREFIX=os.path.join(work, "prefix"), WINEARCH="win64", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    # A prefix of its own: no configuration and no per-user folder from earlier runs.
    subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env)
    game = None
    try:
        game = subprocess.Popen(["wine", "Kestrun.exe"], cwd=folder, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def window():
            if game.poll() is not None:
                fail("the game ended with %d" % game.returncode)
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Kestrun$"],
                               capture_output=True, text=True)
            ids = r.stdout.split()
            return ids[-1] if ids else None

        win = wait_for("game window", window, 240)
        shot = os.path.join(folder, "shot1.tga")
        # F3 again while the file does not come: a press may fall before the menu takes keys.
        picture = None
        deadline = time.monotonic() + 180
        while picture is None and time.monotonic() < deadline:
            if game.poll() is not None:
                fail("the game ended with %d" % game.returncode)
            subprocess.run(["xdotool", "windowfocus", "--sync", win, "key", "F3"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            until = time.monotonic() + 5
            while time.monotonic() < until:
                try:
                    if os.path.getsize(shot) > 18:
                        image = Image.open(shot)
                        image.load()
                        picture = image.convert("RGB")
                        break
                except (OSError, ValueError):
                    pass
                time.sleep(0.2)
        if picture is None:
            fail("no F3 screenshot")
        picture.convert("RGB").save(os.path.join(work, "shot1.png"))
        w, h = picture.size
        px = picture.load()

        def area(x0, y0, x1, y1):
            return [px[x * w // 800, y * h // 600] for y in range(y0, y1, 2)
                    for x in range(x0, x1, 2)]

        # The drawn title (gold lettering) and the menu's gold frame with its blue face: an
        # untextured game shows flat grey boxes and neither.
        title = area(20, 100, 780, 227)
        frame_top = area(210, 402, 590, 414)
        face = area(240, 436, 560, 530)
        gold_title = sum(gold(p) for p in title) / len(title)
        gold_frame = sum(gold(p) for p in frame_top) / len(frame_top)
        blue_face = sum(p[2] > p[0] + 60 and p[2] > 120 for p in face) / len(face)
        print("zip_plays: title %.2f gold, frame %.2f gold, face %.2f blue" %
              (gold_title, gold_frame, blue_face))
        if gold_title < 0.05:
            fail("the title is not drawn")
        if gold_frame < 0.3:
            fail("the menu's frame is not drawn")
        if blue_face < 0.6:
            fail("the menu's face is not drawn")
        subprocess.run(["xdotool", "windowfocus", "--sync", win, "key", "Escape"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            game.wait(60)
        except subprocess.TimeoutExpired:
            fail("Esc in the menu did not end the game")
    finally:
        if game and game.poll() is None:
            game.kill()
        # Only this prefix's own server.
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        # The prefix is hundreds of megabytes; the unpacked folder and the shot stay.
        shutil.rmtree(env["WINEPREFIX"], ignore_errors=True)
    print("zip_plays: the unpacked zip shows the textured menu")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        fail("usage: zip_plays.py ZIP WORK")
    sys.exit(main(sys.argv[1], sys.argv[2]))
