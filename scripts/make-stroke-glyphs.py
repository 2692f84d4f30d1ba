#!/usr/bin/python3
"""Writes plot/stroke_glyphs.cpp, the stroke font of the plot text writer,
from the Hershey fonts of Debian's hershey-fonts-data package.

  apt-get install -y hershey-fonts-data
  scripts/make-stroke-glyphs.py > plot/stroke_glyphs.cpp

Character codes 32..126 come from the Roman simplex font, the Greek letters
from the Greek simplex font, the mathematical signs from the simplex
mathematics and symbol fonts, the plot markers from the marker font; the
few signs none of them holds are put together from their strokes here.

Word format: bit 14 set draws to the point, clear moves to it; the low 14
bits hold (dx + 64) * 128 + (dy + 64), the pen's displacement in font units
(y up).  A glyph starts at its left edge on the line 10 units above the
foot of the capitals and ends with the pen 24 units left of the next
glyph's start.
"""
import math
import os
import sys

DIR = "/usr/share/hershey-fonts"


def load(name):
    text = open(os.path.join(DIR, name + ".jhf")).read().replace("\n", "")
    glyphs, i = [], 0
    while i < len(text):
        count = int(text[i + 5:i + 8])
        body = text[i + 8:i + 8 + 2 * count]
        i += 8 + 2 * count
        left, right = ord(body[0]) - 82, ord(body[1]) - 82
        strokes, cur = [], []
        for j in range(2, len(body), 2):
            pair = body[j:j + 2]
            if pair == " R":
                if cur:
                    strokes.append(cur)
                cur = []
            else:
                cur.append((ord(pair[0]) - 82, ord(pair[1]) - 82))
        if cur:
            strokes.append(cur)
        glyphs.append((left, right, strokes))
    return glyphs


ROMAN = load("rowmans")
GREEK = load("greeks")
MATH = load("mathlow")
SYMBOL = load("symbolic")
MARKER = load("markers")


def pos(font, char_index):
    """The glyph at a font position (0 = the blank position, ASCII 32)."""
    return font[char_index]


def ascii_glyph(c):
    return ROMAN[ord(c) - 32]


def shifted(g, dx=0, dy=0):
    l, r, s = g
    return (l, r, [[(x + dx, y + dy) for (x, y) in st] for st in s])


def combine(*gs, left=None, right=None):
    l = min(g[0] for g in gs) if left is None else left
    r = max(g[1] for g in gs) if right is None else right
    return (l, r, [st for g in gs for st in g[2]])


def lines(left, right, *strokes):
    return (left, right, [list(st) for st in strokes])


def circle(r, n=16, cx=0, cy=0):
    return [(round(cx + r * math.cos(2 * math.pi * k / n)), round(cy + r * math.sin(2 * math.pi * k / n)))
            for k in range(n + 1)]


def flipped_vertically(g, axis=-1.5):
    l, r, s = g
    return (l, r, [[(x, round(2 * axis - y)) for (x, y) in st] for st in s])


# Signs put together here (Hershey coordinates, y down, baseline 9).
TILDE = pos(MATH, 95)
approx = combine(shifted(TILDE, dy=-3), shifted(TILDE, dy=3))
langle = lines(-7, 7, [(3, -16), (-3, 0), (3, 16)])
rangle = lines(-7, 7, [(-3, -16), (3, 0), (-3, 16)])
hbar = combine(ascii_glyph("h"), lines(0, 0, [(-8, -8), (0, -10)]))
lambar = combine(GREEK[33 + 10 + 32], lines(0, 0, [(-6, -9), (4, -11)]))
leftright = lines(-13, 13, [(-9, 0), (9, 0)], [(-6, -3), (-9, 0), (-6, 3)], [(6, -3), (9, 0), (6, 3)])
oint = combine(pos(MATH, 80), lines(0, 0, circle(3)))
notin = combine(pos(MATH, 72), lines(0, 0, [(4, -9), (-4, 9)]))
underscore = ascii_glyph("_")
overbar = lines(-8, 8, [(-6, -14), (6, -14)])
forall = flipped_vertically(ascii_glyph("A"))
oplus = lines(-10, 10, circle(7), [(-7, 0), (7, 0)], [(0, -7), (0, 7)])
otimes = lines(-10, 10, circle(7), [(-5, -5), (5, 5)], [(5, -5), (-5, 5)])
cents = combine(ascii_glyph("c"), lines(0, 0, [(0, -8), (0, 12)]))
fdiamond = lines(-8, 8, *[[(0, -k), (k, 0), (0, k), (-k, 0), (0, -k)] for k in (5, 4, 3, 2, 1)])
fcross = lines(-8, 8, [(-4, -5), (5, 4)], [(-5, -4), (4, 5)], [(-4, -4), (4, 4)],
               [(4, -5), (-5, 4)], [(5, -4), (-4, 5)], [(4, -4), (-4, 4)])
octagon = lines(-8, 8, [(round(5 * math.cos(math.pi * (k + 0.5) / 4)), round(5 * math.sin(math.pi * (k + 0.5) / 4)))
                        for k in range(9)])

# The capital A is drawn as the text writer's own definition gives it (13
# words as (draw, dx, dy)), so that it advances 20 units like the digits.
CAPITAL_A = [(0, -2, 11), (1, -7, -21), (0, 7, 21), (1, 7, -21), (0, -7, 18), (1, 6, -18), (0, -11, 6),
             (1, 9, 0), (0, -13, -6), (1, 6, 0), (0, 6, 0), (1, 6, 0), (0, -11, 10)]

glyph = {}
for code in range(32, 127):
    glyph[code] = ascii_glyph(chr(code))
glyph[94] = cents
glyph[96] = pos(MATH, 74)  # up arrow
markers = [pos(MARKER, 39), pos(MARKER, 40), pos(MARKER, 36), pos(MARKER, 34), fdiamond,
           pos(MARKER, 43), pos(MARKER, 38), fcross, pos(MARKER, 41), octagon]
for k, g in enumerate(markers):
    glyph[176 + k] = g
for k in range(24):
    glyph[193 + k] = GREEK[33 + k]
    glyph[225 + k] = GREEK[65 + k]
signs_128 = [pos(MATH, 62), pos(MATH, 80), pos(MATH, 3), pos(MATH, 89), approx, pos(MATH, 77),
             pos(MATH, 71), pos(MATH, 94), langle, rangle, pos(SYMBOL, 75), pos(MATH, 1),
             pos(MATH, 6), pos(SYMBOL, 73), hbar, lambar]
for k, g in enumerate(signs_128):
    glyph[128 + k] = g
signs_160 = [pos(MATH, 69), pos(MATH, 64), pos(MATH, 78), pos(MATH, 76), pos(MATH, 75),
             pos(MATH, 73), leftright, oint, pos(MATH, 72), notin, pos(MATH, 66), underscore,
             overbar, pos(MATH, 86), pos(MATH, 7), forall]
for k, g in enumerate(signs_160):
    glyph[160 + k] = g
for k, g in enumerate([pos(MATH, 68), oplus, otimes, pos(SYMBOL, 74), pos(MATH, 31), pos(MATH, 70)]):
    glyph[186 + k] = g
glyph[255] = pos(MATH, 63)


def words_of(g):
    left, right, strokes = g
    out = []
    px, py = 0, 0

    def step(x, y, draw):
        nonlocal px, py
        # Split displacements beyond -64..63 into pieces along the line.
        dx, dy = x - px, y - py
        n = max(1, math.ceil(max(abs(dx), abs(dy)) / 63))
        for k in range(1, n + 1):
            tx, ty = px + round(dx * k / n) - (px + round(dx * (k - 1) / n)), py + round(dy * k / n) - (py + round(dy * (k - 1) / n))
            out.append((16384 if draw else 0) + (tx + 64) * 128 + (ty + 64))
        px, py = x, y

    for st in strokes:
        for k, (x, y) in enumerate(st):
            step(x - left, -y - 1, k > 0)
    step(right - left - 24, 0, False)
    return out


start, count, words = [0] * 256, [0] * 256, []
for code in range(256):
    if code == ord("A"):
        w = [(16384 if draw else 0) + (dx + 64) * 128 + (dy + 64) for draw, dx, dy in CAPITAL_A]
        start[code], count[code] = len(words), len(w)
        words.extend(w)
    elif code in glyph:
        w = words_of(glyph[code])
        start[code], count[code] = len(words), len(w)
        words.extend(w)


def rows(values, per=12):
    for i in range(0, len(values), per):
        yield "    " + " ".join("%d," % v for v in values[i:i + per])


print("""// Generated by scripts/make-stroke-glyphs.py; do not edit.
//
// Made from the Hershey fonts of Debian's hershey-fonts-data package
// (Roman, Greek, mathematics, symbol and marker simplex fonts), which are
// in the public domain.  Their distribution asks for this acknowledgement:
// the Hershey Fonts were originally created by Dr. A. V. Hershey while
// working at the U. S. National Bureau of Standards; the format of the font
// data was originally created by James Hurt, Cognition, Inc., 900
// Technology Park Drive, Billerica, MA 01821.
#include "plot/stroke_glyphs.h"

const uint16_t stroke_glyph_words[%d] = {""" % len(words))
print("\n".join(rows(words)))
print("};\n\nconst uint16_t stroke_glyph_start[256] = {")
print("\n".join(rows(start)))
print("};\n\nconst uint8_t stroke_glyph_count[256] = {")
print("\n".join(rows(count)))
print("};\n\nconst int stroke_glyph_word_total = %d;" % len(words))
assert max(count) < 256
