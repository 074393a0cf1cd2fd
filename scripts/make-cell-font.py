#!/usr/bin/python3
"""Makes data/fonts/KelpoCells-Regular.otf from Debian's Noto Serif CJK SC.

Kelpo lays text out in cells: a GBK character of two bytes is one cell, a byte of ASCII half
a cell, so two spaces stand for one character in vertical text. Noto Serif CJK SC draws its
Latin letters, Greek, Cyrillic, pinyin and some punctuation proportionally. This font holds
only those characters: ASCII in the font's own half-width forms (its hwid feature), and the
two-byte GBK characters that are not one em wide in its full-width forms (fwid) where it has
them, else as drawn, centred in one em. Put before Noto Serif CJK SC in a font's families,
it makes every character fill its cells.

Needs python3-fonttools and fonts-noto-cjk; run it again after either changes and commit the
result. The output is under the SIL Open Font License, as the font it comes from.
"""
import sys
from pathlib import Path

from fontTools import subset
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTCollection

SOURCE = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc"
FAMILY = "Kelpo Cells"
POSTSCRIPT = "KelpoCells-Regular"


def noto_sc():
    for font in TTCollection(SOURCE).fonts:
        if font["name"].getDebugName(1) == "Noto Serif CJK SC":
            return font
    sys.exit("Noto Serif CJK SC not found in " + SOURCE)


def single_substitutions(font, tag):
    """glyph -> glyph of the font's single substitutions under the feature tag."""
    gsub = font["GSUB"].table
    mapping = {}
    for record in gsub.FeatureList.FeatureRecord:
        if record.FeatureTag != tag:
            continue
        for index in record.Feature.LookupListIndex:
            lookup = gsub.LookupList.Lookup[index]
            for sub in lookup.SubTable:
                if lookup.LookupType == 7:  # extension
                    sub = sub.ExtSubTable
                if hasattr(sub, "mapping"):
                    for src, dst in sub.mapping.items():
                        mapping.setdefault(src, dst)
    return mapping


def centre_glyphs(font, widths):
    """Redraws each glyph of widths moved right to sit in the middle of its new width."""
    cff = font["CFF "].cff
    top = cff.topDictIndex[0]
    glyph_set = font.getGlyphSet()
    hmtx = font["hmtx"].metrics
    for glyph, width in widths.items():
        old_width, lsb = hmtx[glyph]
        shift = (width - old_width) // 2
        charstring = top.CharStrings[glyph]
        private = charstring.private
        pen = T2CharStringPen(width - getattr(private, "nominalWidthX", 0), None)
        glyph_set[glyph].draw(TransformPen(pen, (1, 0, 0, 1, shift, 0)))
        new = pen.getCharString(private=private, globalSubrs=cff.GlobalSubrs)
        top.CharStrings[glyph] = new
        hmtx[glyph] = (width, lsb + shift)


def gbk_width(ch):
    try:
        return len(ch.encode("gbk"))
    except UnicodeEncodeError:
        return 0


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else
               Path(__file__).resolve().parent.parent / "data/fonts/KelpoCells-Regular.otf")
    font = noto_sc()
    em = font["head"].unitsPerEm
    cmap = font.getBestCmap()
    hmtx = font["hmtx"].metrics
    half = single_substitutions(font, "hwid")
    full = single_substitutions(font, "fwid")

    chosen = {}  # code point -> glyph of the right width
    centred = {}  # code point -> the em width its glyph is centred in
    for code, glyph in cmap.items():
        if code > 0xFFFF:
            continue
        want = gbk_width(chr(code))
        if code < 0x80 and code >= 0x20:
            want = 1
        if want == 0 or hmtx[glyph][0] * 2 == want * em:
            continue
        table = half if want == 1 else full
        other = table.get(glyph)
        if other and hmtx[other][0] * 2 == want * em:
            chosen[code] = other
        elif want == 2:
            chosen[code] = glyph
            centred[code] = em
    if 0x20 not in chosen:
        sys.exit("no half-width space: the font's hwid feature changed")

    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap = {c: g for c, g in chosen.items()}
    options = subset.Options()
    options.layout_features = []
    options.drop_tables += ["GSUB", "GPOS", "vhea", "vmtx", "VORG", "BASE"]
    options.name_IDs = [0, 13, 14]
    options.notdef_outline = True
    options.desubroutinize = True
    sub = subset.Subsetter(options)
    sub.populate(unicodes=chosen.keys())
    sub.subset(font)
    centre_glyphs(font, {font.getBestCmap()[c]: w for c, w in centred.items()})

    names = font["name"]
    for name_id, text in ((1, FAMILY), (2, "Regular"), (3, POSTSCRIPT), (4, FAMILY),
                          (6, POSTSCRIPT)):
        names.setName(text, name_id, 3, 1, 0x409)
    font["CFF "].cff.fontNames = [POSTSCRIPT]
    top = font["CFF "].cff.topDictIndex[0]
    for key in ("FullName", "FamilyName", "CIDFontName"):
        if hasattr(top, key):
            setattr(top, key, POSTSCRIPT if key == "CIDFontName" else FAMILY)
    out.parent.mkdir(parents=True, exist_ok=True)
    font.save(out)
    print(f"{out}: {len(chosen)} characters, {out.stat().st_size} bytes")


if __name__ == "__main__":
    main()
