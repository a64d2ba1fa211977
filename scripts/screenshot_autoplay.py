#!/usr/bin/env python3
"""Plays the game on the X server (DISPLAY) until several objects are in flight, for screenshots.sh.

Usage: screenshot_autoplay.py REFERENCE.xwd OUT.xwd WANTED SECONDS

REFERENCE is a picture of the field without objects (the game-over screen serves: below its texts
it shows the play field's pictures). The player looks at the screen through xwd, finds the objects
as blobs that differ from the reference, works out where each comes down next and moves the mouse
with xdotool so that the catcher waits in that lane. The first frame with WANTED objects or more in
view is written to OUT and the status is 0; after SECONDS without one, the frame with the most
objects is written and the status is 1. Needs only python3, xwd and xdotool. With AUTOPLAY_LOG
set to a file name, every look is written there: the lane and each object's x, y, speed and size.
"""
import os
import struct
import subprocess
import sys
import time

STEP = 4                    # grid of looked-at pixels, in screen pixels
TOP, BOTTOM = 256, 496      # rows looked at: below the game-over texts, above the launchers
MIN_CELLS = 40              # grid cells of a blob that counts as an object
IN_VIEW_CELLS = 120         # grid cells of an object well in view (a whole ball covers about 400)
STEPS_PER_SECOND = 33       # play steps per second
ARC = 187.2                 # x span of one arc at the slow speed (144 steps of 1.3 pixels)
LAUNCH_X = 30
CLEAR_OF_LAUNCHER = 125     # centre x from which a ball is clear of the launcher's drum
CLEAR_OF_RIGHT_EDGE = 750   # centre x up to which a ball is wholly on the screen
LANE_MOUSE_X = {1: 160, 2: 410, 3: 650}
BALL = 90                   # width of a ball in pixels


def lane_of(x):
    return 1 if x <= 314 else 2 if x <= 504 else 3


def picture(data):
    """An xwd dump as (raw bytes, offset of the first pixel, bytes per line); pixels are B, G, R, pad."""
    header = struct.unpack(">25I", data[:100])
    if header[11] != 32 or header[7] != 0:
        sys.exit("screenshot_autoplay: needs a 24-bit X screen (32 bits per pixel, LSB first)")
    return data, header[0] + header[19] * 12, header[12]


def grab():
    return picture(subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout)


def cells(shot, reference):
    """Set of grid cells (column, row) in the looked-at band whose colour differs clearly."""
    data, offset, line = shot
    ref, ref_offset, ref_line = reference
    found = set()
    for row in range((BOTTOM - TOP) // STEP):
        y = TOP + row * STEP
        a, b = offset + y * line, ref_offset + y * ref_line
        for col in range(800 // STEP):
            i, j = a + col * STEP * 4, b + col * STEP * 4
            if (abs(data[i] - ref[j]) + abs(data[i + 1] - ref[j + 1]) +
                    abs(data[i + 2] - ref[j + 2])) > 90:
                found.add((col, row))
    return found


def blobs(found):
    """Connected groups of cells large enough to be an object, as (centre x, centre y, cells)."""
    result = []
    while found:
        stack = [found.pop()]
        members = []
        while stack:
            c, r = stack.pop()
            members.append((c, r))
            for dc in (-1, 0, 1):
                for dr in (-1, 0, 1):
                    n = (c + dc, r + dr)
                    if n in found:
                        found.remove(n)
                        stack.append(n)
        if len(members) < MIN_CELLS:
            continue
        left = min(c for c, _ in members) * STEP
        right = (max(c for c, _ in members) + 1) * STEP
        # Two balls that touch make one group wider than a ball: each end is taken as one.
        parts = [(left, right)] if right - left <= 2 * BALL - 40 else [(left, left + BALL), (right - BALL, right)]
        for a, b in parts:
            rows = [r for c, r in members if a <= c * STEP < b]
            top, bottom = TOP + min(rows) * STEP, TOP + max(rows) * STEP
            # The band cuts off the top of a ball near the peak of an arc and its bottom near a
            # landing.
            y = top + BALL / 2 if top > TOP + STEP else bottom - BALL / 2
            result.append(((a + b) / 2, y, len(rows)))
    return result


def next_landing(x, speed):
    """x of the next landing of an object at x moving at speed (landings every 144 steps)."""
    span = ARC * speed / 1.3
    # A little slack past each landing: the estimate of x is a few pixels off either way.
    k = int((x - LAUNCH_X - 3 * speed) // span) + 1
    return LAUNCH_X + k * span


def guessed_speed(x, y):
    """The speed that fits an object seen once: its height follows the phase of its arc."""
    best, error = 1.3, None
    for speed in (1.3, 2.6):
        span = ARC * speed / 1.3
        s = ((x - LAUNCH_X) / span) % 1.0
        predicted = 510 - 1024 * s * (1 - s)
        if error is None or abs(predicted - y) < error:
            best, error = speed, abs(predicted - y)
    return best


class Track:
    def __init__(self, x, y, size, now):
        self.x, self.y, self.size, self.first_x, self.first_time, self.now = x, y, size, x, now, now

    def speed(self):
        steps = (self.now - self.first_time) * STEPS_PER_SECOND
        if steps < 8:
            return guessed_speed(self.x, self.y)
        return 2.6 if (self.x - self.first_x) / steps > 1.95 else 1.3


def follow(tracks, seen, now):
    """Matches the blobs seen now to the tracks of the last look; unmatched blobs start tracks."""
    result = []
    free = list(tracks)
    for x, y, size in sorted(seen):
        match = None
        for t in free:
            reach = 2.6 * (now - t.now) * STEPS_PER_SECOND * 1.5 + 8
            if t.x - 8 <= x <= t.x + reach and abs(y - t.y) < 90:
                if match is None or abs(x - t.x) < abs(x - match.x):
                    match = t
        if match:
            free.remove(match)
            match.x, match.y, match.size, match.now = x, y, size, now
            result.append(match)
        else:
            result.append(Track(x, y, size, now))
    return result


def wanted_lane(tracks):
    """The lane where the next object comes down left of the fixed catcher, or None."""
    soonest, lane = None, None
    for t in tracks:
        speed = t.speed()
        landing = next_landing(t.x, speed)
        if landing > 700:
            continue
        steps = (landing - t.x) / speed
        if soonest is None or steps < soonest:
            soonest, lane = steps, lane_of(landing)
    return lane


def play_again_if_over(shot, reference):
    """On the game-over screen (no counters at the top left), P starts a new game."""
    data, offset, line = shot
    ref, ref_offset, ref_line = reference
    for y in range(12, 36, 2):
        for x in range(10, 120, 2):
            i, j = offset + y * line + x * 4, ref_offset + y * ref_line + x * 4
            if data[i:i + 3] != ref[j:j + 3]:
                return False
    subprocess.run(["xdotool", "keydown", "p", "sleep", "0.1", "keyup", "p"], check=True)
    return True


LOG = open(os.environ["AUTOPLAY_LOG"], "w") if os.environ.get("AUTOPLAY_LOG") else None


def main():
    reference_path, out_path, wanted, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
    with open(reference_path, "rb") as file:
        reference = picture(file.read())
    tracks, lane, best, best_count = [], None, None, -1
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        shot = grab()
        now = time.monotonic()
        if play_again_if_over(shot, reference):
            tracks = []
            continue
        tracks = follow(tracks, blobs(cells(shot, reference)), now)
        # Objects still at the launcher hide behind its drum, one leaving on the right is cut off,
        # and a ball that the band shows only a sliver of may be a piece of one seen in two parts:
        # none of them counts as in view.
        in_view = sum(1 for t in tracks if CLEAR_OF_LAUNCHER <= t.x <= CLEAR_OF_RIGHT_EDGE and
                      t.size >= IN_VIEW_CELLS)
        if in_view > best_count:
            best, best_count = shot[0], in_view
            if best_count >= wanted:
                break
        if LOG:
            LOG.write(f"{now - start:7.2f} lane {lane} " +
                      " ".join(f"({t.x:.0f},{t.y:.0f},{t.speed()},{t.size})" for t in tracks) + "\n")
        target = wanted_lane(tracks)
        if target and target != lane:
            lane = target
            subprocess.run(["xdotool", "mousemove", str(LANE_MOUSE_X[lane]), "300"], check=True)
    with open(out_path, "wb") as out:
        out.write(best)
    print(f"{best_count} objects in view after {time.monotonic() - start:.0f} s of play")
    return 0 if best_count >= wanted else 1


if __name__ == "__main__":
    sys.exit(main())
