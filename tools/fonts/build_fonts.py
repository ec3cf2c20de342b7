#!/usr/bin/python3
"""Builds the game's fonts from installed Debian font packages (see make-fonts.sh).

SDL_ttf renders a text with one font file and has no fallback, so every font a text can be
given must itself cover every script of the language table. Each output is one TrueType
font merged from: Noto Sans (Latin, Vietnamese, Greek, Cyrillic), Noto Sans Thai, Noto Sans
Arabic, and a subset of Noto Sans CJK (kana, the common ideographs of GB 2312, JIS X 0208
and Big5 level 1, the KS X 1001 Hangul syllables). The Korean font puts NanumSquareRound in
front for Hangul, so Korean text keeps Nanum's shapes. Hinting is dropped (the game scales its
texts) and CJK outlines are converted to quadratic curves so all parts share the glyf format.
Outputs are byte-identical between runs.
"""
import io
import sys

from fontTools import subset
from fontTools.merge import Merger
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont, newTable

NOTO = "/usr/share/fonts/truetype/noto/"
NOTO_CJK = "/usr/share/fonts/opentype/noto/"
NANUM = "/usr/share/fonts/truetype/nanum/"
CJK_SC_FACE = 2  # index of "Noto Sans CJK SC" in the collection


def ranges(*pairs):
    out = set()
    for lo, hi in pairs:
        out.update(range(lo, hi + 1))
    return out


def from_codec(codec, lead, trail):
    chars = set()
    for b1 in lead:
        for b2 in trail:
            try:
                chars.update(ord(c) for c in bytes([b1, b2]).decode(codec))
            except UnicodeDecodeError:
                pass
    return chars


LATIN = ranges((0x20, 0x7E), (0xA0, 0x24F), (0x250, 0x2FF), (0x300, 0x36F), (0x370, 0x3FF),
               (0x400, 0x52F), (0x1E00, 0x1EFF), (0x2000, 0x206F), (0x20A0, 0x20BF),
               (0x2100, 0x215F), (0x2190, 0x21FF), (0x2200, 0x22FF), (0x25A0, 0x25FF),
               (0x2600, 0x26FF), (0xFB00, 0xFB06), (0xFFFD, 0xFFFD))
THAI = ranges((0x0E00, 0x0E7F), (0x200B, 0x200D), (0x25CC, 0x25CC))
ARABIC = ranges((0x0600, 0x06FF), (0x0750, 0x077F), (0x08A0, 0x08FF), (0xFB50, 0xFDFF),
                (0xFE70, 0xFEFF), (0x200C, 0x200F))
HANGUL_KSX1001 = from_codec("euc_kr", range(0xB0, 0xC9), range(0xA1, 0xFF))
IDEOGRAPHS = (from_codec("gb2312", range(0xB0, 0xF8), range(0xA1, 0xFF))
              | from_codec("euc_jp", range(0xB0, 0xF5), range(0xA1, 0xFF))
              | from_codec("big5", range(0xA4, 0xC7), list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))))
CJK_COMMON = ranges((0x3000, 0x303F), (0x3040, 0x309F), (0x30A0, 0x30FF), (0x31F0, 0x31FF),
                    (0xFF00, 0xFFEF), (0x3130, 0x318F))
CJK = CJK_COMMON | IDEOGRAPHS | HANGUL_KSX1001
HANGUL_ALL = ranges((0xAC00, 0xD7A3), (0x1100, 0x11FF), (0x3130, 0x318F), (0xA960, 0xA97F),
                    (0xD7B0, 0xD7FF))


def subset_font(font, unicodes):
    opts = subset.Options()
    opts.hinting = False
    opts.desubroutinize = True
    opts.name_IDs = ["*"]
    opts.name_languages = [0x409]
    opts.notdef_outline = True
    opts.glyph_names = False
    opts.layout_features = ["*"]  # Thai marks and Arabic joining need them
    opts.drop_tables += ["DSIG", "BASE", "VORG", "vhea", "vmtx", "kern", "gasp", "meta"]
    s = subset.Subsetter(opts)
    s.populate(unicodes=unicodes)
    s.subset(font)
    return font


def cff_to_glyf(font):
    """Replaces the CFF outlines with quadratic TrueType outlines (the glyf table)."""
    glyph_order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = glyph_order
    glyf.glyphs = {}
    for name in glyph_order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, max_err=1.0, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    del font["CFF "]
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for field in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs",
                  "maxInstructionDefs", "maxStackElements", "maxSizeOfInstructions"):
        setattr(maxp, field, 0)
    maxp.maxZones = 1
    maxp.maxComponentElements = max((len(g.components) for g in glyf.glyphs.values()
                                     if hasattr(g, "components")), default=0)
    maxp.maxComponentDepth = 1 if maxp.maxComponentElements else 0
    font["head"].glyphDataFormat = 0
    post = font["post"]
    post.formatType = 3.0
    font.sfntVersion = "\x00\x01\x00\x00"
    return roundtrip(font)


def roundtrip(font):
    buf = io.BytesIO()
    font.save(buf)
    buf.seek(0)
    return TTFont(buf)


def part(path, unicodes, face=None):
    if face is None:
        font = TTFont(path)
    else:
        font = TTCollection(path).fonts[face]
    subset_font(font, unicodes)
    if "CFF " in font:
        font = cff_to_glyf(font)
    return roundtrip(font)


def save_part(font, path):
    font.save(path)
    return path


def merge(parts, family, style, out_path, workdir):
    files = [save_part(f, f"{workdir}/part{i}.ttf") for i, f in enumerate(parts)]
    copyrights = []
    for f in parts:
        line = f["name"].getDebugName(0)
        if line and line not in copyrights:
            copyrights.append(line)
    merged = Merger().merge(files)
    set_names(merged, family, style, " ".join(copyrights))
    unicode_cmap_only(merged)
    # Tall enough for Thai marks above and Arabic below; SDL_ttf spaces lines by these.
    merged["hhea"].ascent = 1160
    merged["hhea"].descent = -400
    merged["hhea"].lineGap = 0
    os2 = merged["OS/2"]
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = 1160, -400, 0
    os2.usWinAscent, os2.usWinDescent = 1160, 400
    # Fixed dates (2021-01-01), so every run writes the same bytes.
    merged["head"].created = merged["head"].modified = 3692217600
    merged.recalcTimestamp = False
    merged.save(out_path, reorderTables=True)


def unicode_cmap_only(font):
    """One full-Unicode cmap (format 12): the scattered CJK subset overflows format 4."""
    from fontTools.ttLib.tables._c_m_a_p import cmap_classes
    mapping = font.getBestCmap()
    tables = []
    for platform, encoding in ((0, 4), (3, 10)):
        sub = cmap_classes[12](12)
        sub.platformID, sub.platEncID, sub.language = platform, encoding, 0
        sub.cmap = dict(mapping)
        tables.append(sub)
    font["cmap"].tables = tables


def set_names(font, family, style, copyright_line):
    name = font["name"]
    keep = {0, 13, 14}  # copyright, licence, licence URL
    name.names = [n for n in name.names if n.nameID in keep]
    full = f"{family} {style}"
    ps = f"{family.replace(' ', '')}-{style}"
    for nid, text in ((1, family), (2, style), (3, ps), (4, full), (6, ps), (5, "Version 1.000")):
        name.setName(text, nid, 3, 1, 0x409)
    name.setName(copyright_line, 0, 3, 1, 0x409)
    name.setName("SIL Open Font License, Version 1.1", 13, 3, 1, 0x409)
    name.setName("https://openfontlicense.org", 14, 3, 1, 0x409)


def main(out_dir, workdir):
    outputs = [
        ("Bold", "NotoSans-Bold.ttf", "NotoSansThai-Bold.ttf", "NotoSansArabic-Bold.ttf",
         "NotoSansCJK-Bold.ttc", None, "GameSans-Bold.ttf"),
        ("Regular", "NotoSans-Regular.ttf", "NotoSansThai-Regular.ttf",
         "NotoSansArabic-Regular.ttf", "NotoSansCJK-Regular.ttc", None, "GameSans-Regular.ttf"),
        ("Bold", "NotoSans-Bold.ttf", "NotoSansThai-Bold.ttf", "NotoSansArabic-Bold.ttf",
         "NotoSansCJK-Bold.ttc", "NanumSquareRoundB.ttf", "GameSansKR-Bold.ttf"),
    ]
    for style, latin, thai, arabic, cjk, korean, out in outputs:
        parts = []
        cjk_set = CJK
        if korean:
            # Nanum for Hangul only: its Latin lacks most accented letters, and mixing two
            # designs inside one word looks broken.
            kr = part(NANUM + korean, HANGUL_ALL)
            parts.append(kr)
            cjk_set = CJK - HANGUL_KSX1001
        parts.append(part(NOTO + latin, LATIN))
        parts.append(part(NOTO + thai, THAI))
        parts.append(part(NOTO + arabic, ARABIC))
        parts.append(part(NOTO_CJK + cjk, cjk_set, face=CJK_SC_FACE))
        family = "Game Sans KR" if korean else "Game Sans"
        merge(parts, family, style, f"{out_dir}/{out}", workdir)
        print(out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
