#!/usr/bin/env python3
"""Writes one face of an installed Noto CJK collection as a font of its own for the reports.

A PDF writer names each embedded glyph by the lowest code point the font maps to it. The CJK
fonts draw many ideographs with the same glyph as a Kangxi radical or a radical supplement
character (白 and ⽩, 目 and ⽬), so a saved report would read back as radicals: searching or
copying it fails. The face written here leaves those radicals out of its character map, so every
such glyph is named by its ideograph; the glyphs themselves are untouched. It gets a family name of
its own, so the program never mixes it up with the installed face.

usage: make-report-font.py SOURCE.ttc "Noto Serif CJK SC" "Vellidor Serif" OUT.otf
"""
import sys

from fontTools.ttLib import TTCollection

RADICALS = range(0x2E80, 0x2FE0)  # CJK Radicals Supplement and Kangxi Radicals


def is_ideograph(u):
    return 0x3400 <= u <= 0x4DBF or 0x4E00 <= u <= 0x9FFF or 0xF900 <= u <= 0xFAFF or u >= 0x20000


def main(source, face, family, out):
    fonts = TTCollection(source, lazy=True).fonts
    font = next((f for f in fonts if f["name"].getDebugName(1) == face), None)
    if font is None:
        sys.exit(f"{source}: no face {face!r}")
    # Plain glyph names keep the outlines (CFF) from being read and written again: the character
    # map needs only glyph numbers, and the run stays a few seconds.
    font.setGlyphOrder([f"glyph{i:05d}" for i in range(font["maxp"].numGlyphs)])
    ideograph_glyphs = set()
    for table in font["cmap"].tables:
        if table.isUnicode():
            ideograph_glyphs.update(g for u, g in table.cmap.items() if is_ideograph(u))
    dropped = 0
    for table in font["cmap"].tables:
        if not table.isUnicode() or table.format == 14:
            continue
        for u in [u for u in table.cmap if u in RADICALS and table.cmap[u] in ideograph_glyphs]:
            del table.cmap[u]
            dropped += 1
    if dropped == 0:
        sys.exit(f"{source}: {face!r} maps no radical to an ideograph's glyph; nothing to do")

    style = font["name"].getDebugName(2) or "Regular"
    postscript = family.replace(" ", "") + "-" + style.replace(" ", "")
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (16, 17, 21, 22):
            names.removeNames(nameID=record.nameID)
    for name_id, text in ((1, family), (2, style), (3, f"{postscript};{font['head'].fontRevision:.3f}"),
                          (4, f"{family} {style}"), (6, postscript)):
        names.removeNames(nameID=name_id)
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)
    font.save(out)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
