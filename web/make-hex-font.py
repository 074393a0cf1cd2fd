#!/usr/bin/python3
"""Makes web/page/hex-boxes.ttf: for every byte b, the character U+F700 + b drawn as a framed
box holding b in hex, half a cell wide, as the desktop editor draws a byte that is no
character. The page's text area holds such bytes as these characters.

Needs python3-fonttools; run it again after a change here and commit the result.
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPM = 1000
ADVANCE = 500
# Digits on a grid of 3 x 5 dots, rows top to bottom.
DIGITS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"], "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"], "3": ["###", "..#", "###", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"], "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"], "7": ["###", "..#", ".#.", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"], "9": ["###", "#.#", "###", "..#", "###"],
    "A": [".#.", "#.#", "###", "#.#", "#.#"], "B": ["##.", "#.#", "##.", "#.#", "##."],
    "C": ["###", "#..", "#..", "#..", "###"], "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "E": ["###", "#..", "###", "#..", "###"], "F": ["###", "#..", "###", "#..", "#.."],
}
DOT_W, DOT_H = 60, 124
BOX = (16, -110, 484, 860)  # left, bottom, right, top
LINE = 40


def rect(pen, x0, y0, x1, y1, clockwise=True):
    points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    if not clockwise:
        points.reverse()
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()


def box_glyph(byte):
    pen = TTGlyphPen(None)
    l, b, r, t = BOX
    rect(pen, l, b, r, t)
    rect(pen, l + LINE, b + LINE, r - LINE, t - LINE, clockwise=False)
    text = f"{byte:02X}"
    width = 7 * DOT_W
    x = (l + r - width) // 2
    y_top = (b + t) // 2 + 5 * DOT_H // 2
    for k, ch in enumerate(text):
        for row, bits in enumerate(DIGITS[ch]):
            for col, bit in enumerate(bits):
                if bit == "#":
                    x0 = x + (k * 4 + col) * DOT_W
                    y1 = y_top - row * DOT_H
                    rect(pen, x0, y1 - DOT_H, x0 + DOT_W, y1)
    return pen.glyph()


def main(out):
    names = [".notdef"] + [f"byte{b:02X}" for b in range(256)]
    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0xF700 + b: f"byte{b:02X}" for b in range(256)})
    empty = TTGlyphPen(None).glyph()
    glyphs = {".notdef": empty}
    glyphs.update({f"byte{b:02X}": box_glyph(b) for b in range(256)})
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (ADVANCE, 0) for n in names})
    fb.setupHorizontalHeader(ascent=880, descent=-120)
    fb.setupNameTable({"familyName": "Kelpo Hex Boxes", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
    fb.setupPost()
    fb.save(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "web/page/hex-boxes.ttf")
