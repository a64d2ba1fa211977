#!/usr/bin/env python3
"""Checks for the end-to-end test of the setup.

lit ROWS             prints how many pixels of the help line rows (320x16 grey bytes) are lit
differ ROWS1 ROWS2   succeeds when the two help lines show different text: no horizontal shift
                     of the one matches the other (the shading by position is ignored)
saved FILE           succeeds when allegro.cfg holds what Save and Exit writes
"""
import sys

WIDTH, HEIGHT = 320, 16
SOUND_KEYS = ["digi_card", "midi_card", "quality", "digi_volume", "midi_volume",
              "digi_voices", "midi_voices", "flip_pan", "patches"]


def mask(path):
    data = open(path, "rb").read()
    return [[data[y * WIDTH + x] > 0 for x in range(WIDTH)] for y in range(HEIGHT)]


def lit(path):
    return sum(sum(row) for row in mask(path))


def same_text_shifted(a, b):
    # Columns 30..289 are bright enough to be seen in both pictures at any shift that is tried.
    for dx in range(-200, 201):
        agree = total = 0
        for y in range(HEIGHT):
            for x in range(30, 290):
                if 30 <= x + dx < 290:
                    total += 1
                    agree += a[y][x] == b[y][x + dx]
        if total >= 60 * HEIGHT and agree == total:
            return True
    return False


def parse(path):
    sections, section = {}, ""
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("["):
            section = line[1:line.index("]")]
        elif "=" in line:
            key, value = line.split("=", 1)
            sections.setdefault(section, {})[key.strip()] = value.strip()
    return sections


def saved(path):
    cfg = parse(path)
    expected = [("graphics", "gfx_card", "XWIN"), ("system", "keyboard", "de"),
                ("system", "language", "en"), ("sound", "digi_card", "0"),
                ("sound", "patches", ""), ("joystick", "joytype", "0")]
    ok = True
    for section, key, value in expected:
        got = cfg.get(section, {}).get(key)
        if got != value:
            print(f"[{section}] {key} is {got!r}, expected {value!r}")
            ok = False
    missing = [k for k in SOUND_KEYS if k not in cfg.get("sound", {})]
    if missing:
        print("missing sound keys:", missing)
        ok = False
    if not cfg.get("mouse", {}).get("mouse"):
        print("[mouse] mouse missing")
        ok = False
    return ok


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "lit":
        print(lit(sys.argv[2]))
    elif command == "differ":
        sys.exit(1 if same_text_shifted(mask(sys.argv[2]), mask(sys.argv[3])) else 0)
    elif command == "saved":
        sys.exit(0 if saved(sys.argv[2]) else 1)
