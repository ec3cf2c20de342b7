#!/usr/bin/env python3
"""Draws the interface art of the screens: panels, buttons, tabs, icons, badges, gauges, the
title logo and the backdrops, as SVG rasterised with rsvg-convert into assets/Textures/ui_*.png.

    ui_art.py [OUTPUT_DIR]        (default: assets/Textures of this repository)

Pictures hold no writing: every word on screen comes from the language table. Everything is
drawn from the shapes and colours below, so every run writes the same bytes. The panels are
drawn at the size the screens show them (the interface stretches pictures as they are), so
corners keep their round.
"""
import math
import os
import subprocess
import sys
import tempfile

INK = "#363D5A"  # outlines, as in the rest of the game's art
CREAM = "#FFF7EC"
CREAM_EDGE = "#F0DFC8"
WHITE = "#FFFFFF"

# Button faces: light, main, dark lip.
COLOURS = {
    "green": ("#8DF08D", "#3EB553", "#25803A"),
    "orange": ("#FFD27A", "#F5922A", "#B45F12"),
    "blue": ("#9ED2FF", "#3F8FE8", "#2459A6"),
    "red": ("#FF9A92", "#E8494F", "#A8222E"),
    "purple": ("#D3B5FF", "#8A5CE6", "#5A34A8"),
    "gray": ("#D9DDE6", "#A4ABBD", "#6F7689"),
    "yellow": ("#FFF3A0", "#FFC928", "#C48A00"),
}


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{body}\n</svg>\n')


def gradient(gid, top, bottom):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
            f'</linearGradient>')


# --- Panels ---------------------------------------------------------------------------------

def popup(width, height, header=None):
    """A rounded cream panel with a drop shadow; optionally a coloured band at the top."""
    r = 56
    band = ""
    if header:
        light, main, dark = COLOURS[header]
        band = f"""
<clipPath id="inside"><rect x="10" y="10" width="{width - 20}" height="{height - 34}" rx="{r}"/></clipPath>
<g clip-path="url(#inside)">
  <rect x="0" y="0" width="{width}" height="150" fill="url(#band)"/>
  <rect x="0" y="146" width="{width}" height="8" fill="{dark}" opacity="0.6"/>
</g>"""
        band = f"<defs>{gradient('band', light, main)}</defs>" + band
    return svg(width, height, f"""
<rect x="10" y="26" width="{width - 20}" height="{height - 34}" rx="{r}" fill="{INK}" opacity="0.35"/>
<rect x="10" y="10" width="{width - 20}" height="{height - 34}" rx="{r}" fill="{CREAM}"/>
{band}
<rect x="10" y="10" width="{width - 20}" height="{height - 34}" rx="{r}" fill="none"
      stroke="{INK}" stroke-width="8"/>
<rect x="28" y="{168 if header else 28}" width="{width - 56}" height="{height - (206 if header else 70)}"
      rx="{r - 18}" fill="none" stroke="{CREAM_EDGE}" stroke-width="5"/>""")


def sheet(width, height):
    """The upgrade screen's sheet: rounded at the top, running off the bottom of the screen."""
    r = 64
    return svg(width, height, f"""
<defs>{gradient('face', '#FFFDF8', CREAM)}</defs>
<path d="M 0 {r + 14} Q 0 14 {r} 14 L {width - r} 14 Q {width} 14 {width} {r + 14}
         L {width} {height} L 0 {height} Z" fill="{INK}" opacity="0.3"/>
<path d="M 4 {r + 22} Q 4 22 {r + 4} 22 L {width - r - 4} 22 Q {width - 4} 22 {width - 4} {r + 22}
         L {width - 4} {height + 10} L 4 {height + 10} Z" fill="url(#face)" stroke="{INK}"
      stroke-width="8"/>
<path d="M 40 {r + 40} Q 40 48 {r + 24} 48 L {width - r - 24} 48 Q {width - 40} 48 {width - 40} {r + 40}"
      fill="none" stroke="{CREAM_EDGE}" stroke-width="5"/>""")


def box(width, height, fill="#FFFFFF", stroke="#E5D3BA"):
    """An inset box inside a panel (information lines, counters)."""
    return svg(width, height, f"""
<rect x="4" y="4" width="{width - 8}" height="{height - 8}" rx="{min(36, height // 3)}"
      fill="{fill}" stroke="{stroke}" stroke-width="6"/>
<rect x="14" y="12" width="{width - 28}" height="{max(8, height // 8)}" rx="{max(4, height // 16)}"
      fill="{INK}" opacity="0.06"/>""")


def pill(width, height):
    """Dark translucent counter background (coins, lives)."""
    r = height // 2
    return svg(width, height, f"""
<rect x="3" y="7" width="{width - 6}" height="{height - 10}" rx="{r - 4}" fill="{INK}" opacity="0.3"/>
<rect x="3" y="3" width="{width - 6}" height="{height - 10}" rx="{r - 4}" fill="#1F2440"
      opacity="0.72" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="4"/>""")


def card(width, height):
    """Carousel card frame of the shops."""
    return svg(width, height, f"""
<defs><radialGradient id="g" cx="0.5" cy="0.45" r="0.7">
  <stop offset="0" stop-color="#FFFFFF"/><stop offset="1" stop-color="#DCEBFF"/>
</radialGradient></defs>
<rect x="10" y="24" width="{width - 20}" height="{height - 32}" rx="48" fill="{INK}" opacity="0.3"/>
<rect x="10" y="10" width="{width - 20}" height="{height - 32}" rx="48" fill="url(#g)"
      stroke="{INK}" stroke-width="8"/>
<rect x="30" y="30" width="{width - 60}" height="{height - 72}" rx="34" fill="none"
      stroke="#FFFFFF" stroke-width="6" opacity="0.8"/>""")


def ribbon(width, height, colour):
    light, main, dark = COLOURS[colour]
    t = 26  # fold depth
    return svg(width, height, f"""
<defs>{gradient('face', light, main)}</defs>
<path d="M 0 {t + 16} L 70 {t + 16} L 70 {height - 6} L 0 {height - 6} L 30 {(t + height) // 2 + 5} Z"
      fill="{dark}" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>
<path d="M {width} {t + 16} L {width - 70} {t + 16} L {width - 70} {height - 6} L {width} {height - 6}
         L {width - 30} {(t + height) // 2 + 5} Z" fill="{dark}" stroke="{INK}" stroke-width="6"
      stroke-linejoin="round"/>
<rect x="50" y="6" width="{width - 100}" height="{height - 32}" rx="22" fill="url(#face)"
      stroke="{INK}" stroke-width="7"/>
<rect x="76" y="18" width="{width - 152}" height="16" rx="8" fill="#FFFFFF" opacity="0.4"/>""")


# --- Buttons and tabs -----------------------------------------------------------------------

def button(width, height, colour):
    light, main, dark = COLOURS[colour]
    r = (height - 24) // 2
    return svg(width, height, f"""
<defs>{gradient('face', light, main)}</defs>
<rect x="5" y="18" width="{width - 10}" height="{height - 23}" rx="{r}" fill="{dark}"
      stroke="{INK}" stroke-width="6"/>
<rect x="5" y="5" width="{width - 10}" height="{height - 25}" rx="{r}" fill="url(#face)"
      stroke="{INK}" stroke-width="6"/>
<rect x="{r}" y="18" width="{width - 2 * r}" height="{height // 6}" rx="{height // 12}"
      fill="#FFFFFF" opacity="0.4"/>""")


def round_button(size, colour):
    light, main, dark = COLOURS[colour]
    c = size / 2
    return svg(size, size, f"""
<defs>{gradient('face', light, main)}</defs>
<circle cx="{c}" cy="{c + 7}" r="{c - 6}" fill="{dark}" stroke="{INK}" stroke-width="6"/>
<circle cx="{c}" cy="{c - 2}" r="{c - 8}" fill="url(#face)" stroke="{INK}" stroke-width="6"/>
<ellipse cx="{c}" cy="{c * 0.5}" rx="{c * 0.5}" ry="{c * 0.16}" fill="#FFFFFF" opacity="0.4"/>""")


def tab(width, height, selected):
    if selected:
        top, bottom, stroke = "#FFFFFF", "#FFF2D6", INK
    else:
        top, bottom, stroke = "#C9D6F2", "#9DB0DB", "#56618A"
    return svg(width, height, f"""
<defs>{gradient('face', top, bottom)}</defs>
<rect x="5" y="{14 if selected else 22}" width="{width - 10}" height="{height - (20 if selected else 28)}"
      rx="34" fill="{INK}" opacity="0.3"/>
<rect x="5" y="{5 if selected else 14}" width="{width - 10}" height="{height - (20 if selected else 28)}"
      rx="34" fill="url(#face)" stroke="{stroke}" stroke-width="6"/>""")


# --- Icons (128 × 128 unless told) ----------------------------------------------------------

def icon(body, size=128):
    return svg(size, size, body)


def heart():
    return icon(f"""
<path d="M 64 112 C 20 82 8 60 10 40 C 12 18 32 8 48 12 C 56 14 61 20 64 26 C 67 20 72 14 80 12
         C 96 8 116 18 118 40 C 120 60 108 82 64 112 Z" fill="#F2455A" stroke="{INK}"
      stroke-width="7" stroke-linejoin="round"/>
<ellipse cx="38" cy="38" rx="12" ry="8" fill="#FFFFFF" opacity="0.6" transform="rotate(-30 38 38)"/>""")


def coin(size=128):
    c = size / 2
    k = size / 128
    star = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = (26 if i % 2 == 0 else 11) * k
        star.append(f"{c + rr * math.cos(a):.1f},{c + rr * math.sin(a):.1f}")
    return icon(f"""
<circle cx="{c}" cy="{c + 4 * k}" r="{56 * k}" fill="#C48A00" stroke="{INK}" stroke-width="{6 * k}"/>
<circle cx="{c}" cy="{c - 2 * k}" r="{54 * k}" fill="#FFD23F" stroke="{INK}" stroke-width="{6 * k}"/>
<circle cx="{c}" cy="{c - 2 * k}" r="{40 * k}" fill="none" stroke="#E8A800" stroke-width="{6 * k}"/>
<polygon points="{' '.join(star)}" fill="#FFF3A0" stroke="#C48A00" stroke-width="{3 * k}"
         transform="translate(0 {-2 * k})"/>
<ellipse cx="{c - 22 * k}" cy="{c - 30 * k}" rx="{11 * k}" ry="{6 * k}" fill="#FFFFFF" opacity="0.6"
         transform="rotate(-35 {c - 22 * k} {c - 30 * k})"/>""", size)


def coins_pile():
    parts = []
    for x, y in ((40, 112), (88, 112), (64, 100), (40, 88), (88, 88), (64, 76), (64, 52)):
        parts.append(f'<ellipse cx="{x}" cy="{y + 6}" rx="30" ry="12" fill="#C48A00" stroke="{INK}" stroke-width="5"/>'
                     f'<ellipse cx="{x}" cy="{y}" rx="30" ry="12" fill="#FFD23F" stroke="{INK}" stroke-width="5"/>'
                     f'<ellipse cx="{x}" cy="{y}" rx="18" ry="6" fill="none" stroke="#E8A800" stroke-width="4"/>')
    return icon("\n".join(parts), 128)


def pause():
    return icon(f"""
<rect x="30" y="24" width="24" height="80" rx="8" fill="#FFFFFF" stroke="{INK}" stroke-width="6"/>
<rect x="74" y="24" width="24" height="80" rx="8" fill="#FFFFFF" stroke="{INK}" stroke-width="6"/>""")


def gear():
    teeth = []
    for i in range(8):
        teeth.append(f'<rect x="54" y="6" width="20" height="30" rx="5" fill="#FFFFFF" stroke="{INK}" '
                     f'stroke-width="6" transform="rotate({i * 45} 64 64)"/>')
    return icon("\n".join(teeth) + f"""
<circle cx="64" cy="64" r="38" fill="#FFFFFF" stroke="{INK}" stroke-width="6"/>
<circle cx="64" cy="64" r="38" fill="#FFFFFF"/>
<circle cx="64" cy="64" r="15" fill="#8EA0C8" stroke="{INK}" stroke-width="6"/>""")


def cannon():
    return icon(f"""
<rect x="50" y="8" width="28" height="62" rx="8" fill="#5FA8FF" stroke="{INK}" stroke-width="6"/>
<rect x="44" y="10" width="40" height="14" rx="6" fill="#9ED2FF" stroke="{INK}" stroke-width="5"/>
<path d="M 30 70 Q 64 40 98 70 Z" fill="#3F8FE8" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>
<rect x="14" y="68" width="100" height="34" rx="14" fill="#3F8FE8" stroke="{INK}" stroke-width="6"/>
<circle cx="34" cy="108" r="14" fill="#6F7689" stroke="{INK}" stroke-width="6"/>
<circle cx="94" cy="108" r="14" fill="#6F7689" stroke="{INK}" stroke-width="6"/>""")


def picture():
    return icon(f"""
<rect x="10" y="18" width="108" height="92" rx="14" fill="#9ED8FF" stroke="{INK}" stroke-width="6"/>
<circle cx="88" cy="44" r="12" fill="#FFD23F"/>
<path d="M 16 100 L 48 56 L 72 86 L 86 70 L 112 100 Z" fill="#4CC46A" stroke="{INK}" stroke-width="5"
      stroke-linejoin="round"/>
<rect x="10" y="18" width="108" height="92" rx="14" fill="none" stroke="{INK}" stroke-width="6"/>""")


def speed():
    # Bullets flying up: the fire rate.
    parts = []
    for x, y in ((36, 30), (64, 14), (92, 30)):
        parts.append(f'<path d="M {x} {y} Q {x + 12} {y + 10} {x + 12} {y + 26} L {x + 12} {y + 66} '
                     f'L {x - 12} {y + 66} L {x - 12} {y + 26} Q {x - 12} {y + 10} {x} {y} Z" '
                     f'fill="#FFD23F" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
                     f'<rect x="{x - 12}" y="{y + 50}" width="24" height="16" fill="#F5922A" '
                     f'stroke="{INK}" stroke-width="5"/>')
    return icon("\n".join(parts))


def power():
    pts = []
    for i in range(16):
        a = -math.pi / 2 + i * math.pi / 8
        rr = 58 if i % 2 == 0 else 34
        pts.append(f"{64 + rr * math.cos(a):.1f},{66 + rr * math.sin(a):.1f}")
    return icon(f"""
<polygon points="{' '.join(pts)}" fill="#FF6B3D" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>
<circle cx="64" cy="66" r="22" fill="#FFE27A"/>""")


def clock():
    return icon(f"""
<circle cx="64" cy="68" r="52" fill="#FFFFFF" stroke="{INK}" stroke-width="7"/>
<rect x="52" y="2" width="24" height="14" rx="5" fill="#8A5CE6" stroke="{INK}" stroke-width="5"/>
<path d="M 64 68 L 64 34" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>
<path d="M 64 68 L 88 80" stroke="#8A5CE6" stroke-width="8" stroke-linecap="round"/>
<circle cx="64" cy="68" r="7" fill="{INK}"/>""")


def video():
    return icon(f"""
<rect x="8" y="30" width="84" height="68" rx="14" fill="#E8494F" stroke="{INK}" stroke-width="6"/>
<path d="M 92 54 L 120 36 L 120 92 L 92 74 Z" fill="#E8494F" stroke="{INK}" stroke-width="6"
      stroke-linejoin="round"/>
<path d="M 40 46 L 66 64 L 40 82 Z" fill="#FFFFFF"/>""")


def check():
    return icon(f"""
<path d="M 20 66 L 50 96 L 110 30" fill="none" stroke="{INK}" stroke-width="26" stroke-linecap="round"
      stroke-linejoin="round"/>
<path d="M 20 66 L 50 96 L 110 30" fill="none" stroke="#4CD964" stroke-width="14" stroke-linecap="round"
      stroke-linejoin="round"/>""")


def checkbox():
    return icon(f"""
<rect x="10" y="14" width="104" height="104" rx="22" fill="{INK}" opacity="0.3"/>
<rect x="10" y="8" width="104" height="104" rx="22" fill="#FFFFFF" stroke="{INK}" stroke-width="7"/>""")


def cross_icon():
    return icon(f"""
<circle cx="64" cy="68" r="54" fill="#A8222E" stroke="{INK}" stroke-width="6"/>
<circle cx="64" cy="62" r="54" fill="#E8494F" stroke="{INK}" stroke-width="6"/>
<path d="M 42 40 L 86 84 M 86 40 L 42 84" stroke="#FFFFFF" stroke-width="16" stroke-linecap="round"/>""")


def home():
    return icon(f"""
<path d="M 14 62 L 64 18 L 114 62" fill="none" stroke="{INK}" stroke-width="20" stroke-linecap="round"
      stroke-linejoin="round"/>
<path d="M 14 62 L 64 18 L 114 62" fill="none" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round"
      stroke-linejoin="round"/>
<path d="M 30 60 L 30 112 L 98 112 L 98 60 L 64 32 Z" fill="#FFFFFF" stroke="{INK}" stroke-width="6"
      stroke-linejoin="round"/>
<rect x="52" y="78" width="24" height="34" rx="4" fill="#F5922A" stroke="{INK}" stroke-width="5"/>""")


def play():
    return icon(f"""
<path d="M 38 20 Q 30 16 30 26 L 30 102 Q 30 112 38 108 L 108 70 Q 116 64 108 58 Z" fill="#FFFFFF"
      stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>""")


def sound():
    return icon(f"""
<path d="M 14 48 L 40 48 L 70 20 L 70 108 L 40 80 L 14 80 Z" fill="#FFFFFF" stroke="{INK}"
      stroke-width="6" stroke-linejoin="round"/>
<path d="M 84 44 Q 96 64 84 84" fill="none" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>
<path d="M 98 30 Q 122 64 98 98" fill="none" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>""")


def vibration():
    return icon(f"""
<rect x="40" y="12" width="48" height="104" rx="12" fill="#FFFFFF" stroke="{INK}" stroke-width="6"/>
<rect x="50" y="26" width="28" height="66" rx="4" fill="#9ED2FF"/>
<path d="M 24 40 L 14 52 L 24 64 L 14 76 L 24 88" fill="none" stroke="{INK}" stroke-width="6"
      stroke-linecap="round" stroke-linejoin="round"/>
<path d="M 104 40 L 114 52 L 104 64 L 114 76 L 104 88" fill="none" stroke="{INK}" stroke-width="6"
      stroke-linecap="round" stroke-linejoin="round"/>""")


def globe():
    return icon(f"""
<circle cx="64" cy="64" r="52" fill="#5CB8F5" stroke="{INK}" stroke-width="6"/>
<path d="M 34 30 Q 52 40 44 58 Q 30 66 40 84 Q 50 96 44 110 Q 20 96 14 70 Q 14 44 34 30 Z" fill="#4CC46A"/>
<path d="M 80 16 Q 76 34 92 40 Q 108 42 110 60 Q 116 40 100 24 Q 92 18 80 16 Z" fill="#4CC46A"/>
<path d="M 72 70 Q 88 66 96 80 Q 92 98 78 104 Q 70 90 72 70 Z" fill="#4CC46A"/>
<ellipse cx="64" cy="64" rx="22" ry="52" fill="none" stroke="{INK}" stroke-width="4" opacity="0.5"/>
<path d="M 12 64 L 116 64" stroke="{INK}" stroke-width="4" opacity="0.5"/>
<circle cx="64" cy="64" r="52" fill="none" stroke="{INK}" stroke-width="6"/>""")


def person():
    return icon(f"""
<circle cx="64" cy="42" r="26" fill="#FFD9B0" stroke="{INK}" stroke-width="6"/>
<path d="M 18 116 Q 18 74 64 74 Q 110 74 110 116 Z" fill="#3F8FE8" stroke="{INK}" stroke-width="6"
      stroke-linejoin="round"/>""")


def podium():
    return icon(f"""
<rect x="44" y="34" width="40" height="82" rx="4" fill="#FFD23F" stroke="{INK}" stroke-width="6"/>
<rect x="8" y="62" width="40" height="54" rx="4" fill="#C9D6F2" stroke="{INK}" stroke-width="6"/>
<rect x="80" y="78" width="40" height="38" rx="4" fill="#F5922A" stroke="{INK}" stroke-width="6"/>
<circle cx="64" cy="18" r="10" fill="#FFD23F" stroke="{INK}" stroke-width="5"/>""")


def trophy():
    return icon(f"""
<path d="M 30 22 Q 8 22 12 44 Q 16 62 40 64" fill="none" stroke="{INK}" stroke-width="8"/>
<path d="M 98 22 Q 120 22 116 44 Q 112 62 88 64" fill="none" stroke="{INK}" stroke-width="8"/>
<path d="M 28 14 L 100 14 L 96 52 Q 90 80 64 82 Q 38 80 32 52 Z" fill="#FFD23F" stroke="{INK}"
      stroke-width="6" stroke-linejoin="round"/>
<rect x="56" y="80" width="16" height="18" fill="#E8A800" stroke="{INK}" stroke-width="5"/>
<rect x="34" y="96" width="60" height="20" rx="6" fill="#8A5CE6" stroke="{INK}" stroke-width="6"/>
<ellipse cx="48" cy="34" rx="7" ry="12" fill="#FFFFFF" opacity="0.55"/>""")


def star_points(cx, cy, outer, inner):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = outer if i % 2 == 0 else inner
        pts.append(f"{cx + rr * math.cos(a):.1f},{cy + rr * math.sin(a):.1f}")
    return " ".join(pts)


def star(fill="#FFD23F"):
    return icon(f"""
<polygon points="{star_points(64, 68, 58, 26)}" fill="{fill}" stroke="{INK}" stroke-width="7"
         stroke-linejoin="round"/>
<ellipse cx="50" cy="52" rx="7" ry="10" fill="#FFFFFF" opacity="0.55" transform="rotate(30 50 52)"/>""")


def question():
    return icon(f"""
<circle cx="64" cy="64" r="54" fill="#3F8FE8" stroke="{INK}" stroke-width="6"/>
<path d="M 44 48 Q 44 26 64 26 Q 86 26 86 46 Q 86 60 70 66 Q 64 70 64 80" fill="none" stroke="#FFFFFF"
      stroke-width="14" stroke-linecap="round" stroke-linejoin="round"/>
<circle cx="64" cy="100" r="9" fill="#FFFFFF"/>""")


def hand():
    return icon(f"""
<path d="M 50 60 L 50 18 Q 50 6 60 6 Q 70 6 70 18 L 70 52 L 72 52 Q 74 44 82 44 Q 90 44 90 54
         Q 92 48 100 48 Q 108 48 108 58 Q 110 54 116 56 Q 122 58 122 68 L 120 92 Q 116 118 90 122
         L 70 122 Q 50 120 40 104 L 22 78 Q 16 68 26 64 Q 34 60 42 70 L 50 80 Z"
      fill="#FFFFFF" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>
<path d="M 70 52 L 70 70 M 90 54 L 90 72 M 108 58 L 108 74" stroke="{INK}" stroke-width="4"
      stroke-linecap="round" opacity="0.5"/>""")


def gift():
    return icon(f"""
<rect x="14" y="56" width="100" height="62" rx="8" fill="#E8494F" stroke="{INK}" stroke-width="6"/>
<rect x="8" y="38" width="112" height="26" rx="8" fill="#FF6B72" stroke="{INK}" stroke-width="6"/>
<rect x="54" y="38" width="20" height="80" fill="#FFD23F" stroke="{INK}" stroke-width="5"/>
<path d="M 64 38 Q 40 10 28 22 Q 20 34 64 38 Z M 64 38 Q 88 10 100 22 Q 108 34 64 38 Z"
      fill="#FFD23F" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>""")


def off_mark():
    return icon(f"""
<circle cx="64" cy="64" r="50" fill="none" stroke="{INK}" stroke-width="20"/>
<path d="M 29 29 L 99 99" stroke="{INK}" stroke-width="20" stroke-linecap="round"/>
<circle cx="64" cy="64" r="50" fill="none" stroke="#E8494F" stroke-width="10"/>
<path d="M 29 29 L 99 99" stroke="#E8494F" stroke-width="10" stroke-linecap="round"/>""")


def crown():
    return icon(f"""
<path d="M 12 40 L 38 64 L 64 20 L 90 64 L 116 40 L 104 102 L 24 102 Z" fill="#FFD23F" stroke="{INK}"
      stroke-width="7" stroke-linejoin="round"/>
<rect x="22" y="96" width="84" height="18" rx="6" fill="#E8A800" stroke="{INK}" stroke-width="6"/>
<circle cx="64" cy="72" r="9" fill="#E8494F" stroke="{INK}" stroke-width="4"/>""")


def lock():
    return icon(f"""
<path d="M 38 56 L 38 40 Q 38 14 64 14 Q 90 14 90 40 L 90 56" fill="none" stroke="{INK}" stroke-width="20"/>
<path d="M 38 56 L 38 40 Q 38 14 64 14 Q 90 14 90 40 L 90 56" fill="none" stroke="#A4ABBD" stroke-width="9"/>
<rect x="22" y="54" width="84" height="64" rx="14" fill="#FFC928" stroke="{INK}" stroke-width="6"/>
<circle cx="64" cy="80" r="9" fill="{INK}"/><rect x="60" y="84" width="8" height="18" rx="3" fill="{INK}"/>""")


def exit_icon():
    return icon(f"""
<rect x="22" y="10" width="62" height="108" rx="8" fill="#8A5CE6" stroke="{INK}" stroke-width="6"/>
<path d="M 30 16 L 62 26 L 62 112 L 30 112 Z" fill="#5A34A8" stroke="{INK}" stroke-width="5"
      stroke-linejoin="round"/>
<circle cx="54" cy="68" r="5" fill="#FFD23F"/>
<path d="M 70 64 L 116 64 M 100 46 L 118 64 L 100 82" fill="none" stroke="{INK}" stroke-width="18"
      stroke-linecap="round" stroke-linejoin="round"/>
<path d="M 70 64 L 116 64 M 100 46 L 118 64 L 100 82" fill="none" stroke="#FFFFFF" stroke-width="8"
      stroke-linecap="round" stroke-linejoin="round"/>""")


def update_icon():
    return icon(f"""
<circle cx="64" cy="64" r="54" fill="#4CC46A" stroke="{INK}" stroke-width="6"/>
<path d="M 64 98 L 64 36 M 38 60 L 64 32 L 90 60" fill="none" stroke="#FFFFFF" stroke-width="16"
      stroke-linecap="round" stroke-linejoin="round"/>""")


def info():
    return icon(f"""
<circle cx="64" cy="64" r="54" fill="#3F8FE8" stroke="{INK}" stroke-width="6"/>
<circle cx="64" cy="36" r="10" fill="#FFFFFF"/>
<rect x="55" y="54" width="18" height="48" rx="8" fill="#FFFFFF"/>""")


def badge_new():
    return icon(f"""
<circle cx="48" cy="50" r="42" fill="#A8222E" stroke="{INK}" stroke-width="6"/>
<circle cx="48" cy="46" r="42" fill="#FF3B47" stroke="{INK}" stroke-width="6"/>
<rect x="40" y="18" width="16" height="38" rx="8" fill="#FFFFFF"/>
<circle cx="48" cy="70" r="9" fill="#FFFFFF"/>""", 96)


def badge_premium():
    return svg(240, 84, f"""
<defs>{gradient('face', '#FFE27A', '#F5B000')}</defs>
<path d="M 20 8 L 220 8 L 236 42 L 220 76 L 20 76 L 4 42 Z" fill="url(#face)" stroke="{INK}"
      stroke-width="6" stroke-linejoin="round"/>
<path d="M 34 20 L 206 20" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round" opacity="0.5"/>""")


def speed_mark(up):
    colour = "#3EB553" if up else "#F5922A"
    dark = "#25803A" if up else "#B45F12"
    arrows = ("M 38 62 L 60 40 L 82 62 M 38 90 L 60 68 L 82 90" if up else
              "M 38 36 L 60 58 L 82 36 M 38 64 L 60 86 L 82 64")
    return icon(f"""
<circle cx="60" cy="64" r="54" fill="{dark}" stroke="{INK}" stroke-width="6"/>
<circle cx="60" cy="60" r="54" fill="{colour}" stroke="{INK}" stroke-width="6"/>
<path d="{arrows}" fill="none" stroke="#FFFFFF" stroke-width="13" stroke-linecap="round"
      stroke-linejoin="round"/>""", 120)


def level_circle():
    return icon(f"""
<circle cx="60" cy="64" r="54" fill="{INK}" opacity="0.35"/>
<circle cx="60" cy="60" r="54" fill="#FFFFFF" stroke="{INK}" stroke-width="7"/>""", 120)


def gauge(width, height, back):
    r = height // 2
    if back:
        return svg(width, height, f"""
<rect x="3" y="3" width="{width - 6}" height="{height - 6}" rx="{r - 3}" fill="#1F2440" opacity="0.55"
      stroke="{INK}" stroke-width="6"/>""")
    return svg(width, height, f"""
<rect x="9" y="9" width="{width - 18}" height="{height - 18}" rx="{r - 9}" fill="#FFFFFF"/>
<rect x="{r}" y="12" width="{width - 2 * r}" height="{max(4, height // 6)}" rx="3" fill="#FFFFFF" opacity="0.6"/>""")


def spinner():
    dots = []
    for i in range(10):
        a = -math.pi / 2 + i * 2 * math.pi / 10
        x, y = 80 + 58 * math.cos(a), 80 + 58 * math.sin(a)
        dots.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{7 + i * 0.9:.1f}" fill="#FFFFFF" '
                    f'opacity="{0.25 + 0.075 * i:.2f}"/>')
    return svg(160, 160, "\n".join(dots))


def blur():
    """The backdrop of the result popups: a dark veil, lighter in the middle."""
    return svg(270, 480, """
<defs><radialGradient id="v" cx="0.5" cy="0.45" r="0.75">
  <stop offset="0" stop-color="#283060" stop-opacity="0.55"/>
  <stop offset="1" stop-color="#0E1230" stop-opacity="0.85"/>
</radialGradient></defs>
<rect width="270" height="480" fill="url(#v)"/>""")


def glow():
    rays = []
    for i in range(12):
        rays.append(f'<path d="M 300 300 L {300 + 300 * math.cos(i * math.pi / 6 - 0.12):.1f} '
                    f'{300 + 300 * math.sin(i * math.pi / 6 - 0.12):.1f} L '
                    f'{300 + 300 * math.cos(i * math.pi / 6 + 0.12):.1f} '
                    f'{300 + 300 * math.sin(i * math.pi / 6 + 0.12):.1f} Z" fill="#FFF3A0" opacity="0.35"/>')
    return svg(600, 600, """
<defs><radialGradient id="g" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0" stop-color="#FFF6B0" stop-opacity="0.95"/>
  <stop offset="0.5" stop-color="#FFD23F" stop-opacity="0.35"/>
  <stop offset="1" stop-color="#FFD23F" stop-opacity="0"/>
</radialGradient>
<mask id="m"><rect width="600" height="600" fill="url(#g)"/></mask></defs>
""" + '<g mask="url(#m)">' + "\n".join(rays) + "</g>" + '<circle cx="300" cy="300" r="300" fill="url(#g)"/>')


def logo():
    """The title: a cannon firing up at a row of bouncing balls, without any writing."""
    balls = []
    for cx, cy, r, base, light, face in ((150, 150, 92, "#E8494F", "#FF9E94", True),
                                         (330, 110, 70, "#F5C913", "#FFF29A", True),
                                         (480, 150, 100, "#3D8FEF", "#A2CEFF", True),
                                         (612, 96, 56, "#4CC46A", "#AEF2B8", True)):
        gid = f"b{cx}"
        balls.append(f"""
<radialGradient id="{gid}" cx="0.38" cy="0.32" r="0.72"><stop offset="0" stop-color="{light}"/>
  <stop offset="1" stop-color="{base}"/></radialGradient>
<circle cx="{cx}" cy="{cy + 8}" r="{r}" fill="{INK}" opacity="0.3"/>
<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#{gid})" stroke="{INK}" stroke-width="8"/>
<ellipse cx="{cx - r * 0.42}" cy="{cy - r * 0.5}" rx="{r * 0.22}" ry="{r * 0.12}" fill="#FFFFFF"
         opacity="0.6" transform="rotate(-40 {cx - r * 0.42} {cy - r * 0.5})"/>
<circle cx="{cx - r * 0.3}" cy="{cy - r * 0.12}" r="{r * 0.14}" fill="#FFFFFF" stroke="{INK}" stroke-width="4"/>
<circle cx="{cx + r * 0.3}" cy="{cy - r * 0.12}" r="{r * 0.14}" fill="#FFFFFF" stroke="{INK}" stroke-width="4"/>
<circle cx="{cx - r * 0.27}" cy="{cy - r * 0.1}" r="{r * 0.07}" fill="{INK}"/>
<circle cx="{cx + r * 0.33}" cy="{cy - r * 0.1}" r="{r * 0.07}" fill="{INK}"/>
<path d="M {cx - r * 0.25} {cy + r * 0.3} Q {cx} {cy + r * 0.52} {cx + r * 0.25} {cy + r * 0.3}"
      fill="none" stroke="{INK}" stroke-width="5" stroke-linecap="round"/>""")
    shots = "".join(f'<rect x="{x - 10}" y="{y}" width="20" height="44" rx="10" fill="#FFE27A" '
                    f'stroke="{INK}" stroke-width="4"/>' for x, y in ((365, 196), (365, 252)))
    sparks = "".join(f'<polygon points="{star_points(x, y, 22, 9)}" fill="#FFE27A" '
                     f'stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
                     for x, y in ((250, 36), (688, 210), (54, 282)))
    return svg(720, 420, f"""
<defs>{gradient('body', '#9ED2FF', '#3F8FE8')}</defs>
{''.join(balls)}
{shots}
<rect x="337" y="300" width="56" height="78" rx="12" fill="url(#body)" stroke="{INK}" stroke-width="7"/>
<rect x="329" y="300" width="72" height="20" rx="8" fill="#9ED2FF" stroke="{INK}" stroke-width="6"/>
<path d="M 275 384 Q 365 318 455 384 Z" fill="url(#body)" stroke="{INK}" stroke-width="7"
      stroke-linejoin="round"/>
<rect x="250" y="370" width="230" height="44" rx="20" fill="url(#body)" stroke="{INK}" stroke-width="7"/>
<rect x="270" y="378" width="190" height="10" rx="5" fill="#FFFFFF" opacity="0.4"/>
{sparks}""")


def pictures():
    # Panels and boxes, at the sizes the screens use.
    yield "ui_popup_s", popup(880, 620)
    yield "ui_popup_m", popup(900, 980, "blue")
    yield "ui_popup_l", popup(960, 1480, "blue")
    yield "ui_popup_m_gold", popup(900, 980, "orange")
    yield "ui_popup_result", popup(920, 1240, "purple")
    yield "ui_sheet", sheet(1080, 560)
    yield "ui_box_info", box(1000, 150)
    yield "ui_box_wide", box(780, 130)
    yield "ui_box_data", box(400, 520, "#F4F8FF", "#C9D6F2")
    yield "ui_box_item", box(420, 110, "#F4F8FF", "#C9D6F2")
    yield "ui_pill", pill(320, 104)
    yield "ui_card", card(520, 640)  # frame of the shops' carousel cards
    yield "ui_ribbon_orange", ribbon(820, 170, "orange")
    yield "ui_ribbon_blue", ribbon(820, 170, "blue")
    # Buttons and tabs.
    for colour in ("green", "orange", "blue", "red", "purple", "gray"):
        yield f"ui_btn_{colour}", button(400, 150, colour)
    for colour in ("blue", "orange", "purple"):
        yield f"ui_btn_round_{colour}", round_button(150, colour)
    yield "ui_btn_tall_green", button(400, 210, "green")
    yield "ui_btn_tall_orange", button(400, 210, "orange")
    yield "ui_btn_wide_green", button(640, 170, "green")
    yield "ui_btn_wide_gray", button(640, 170, "gray")
    yield "ui_btn_wide_orange", button(640, 170, "orange")
    yield "ui_tab", tab(240, 150, False)
    yield "ui_tab_selected", tab(240, 150, True)
    # Icons and marks.
    yield "ui_icon_coin", coin()
    yield "ui_icon_coins", coins_pile()
    yield "ui_icon_heart", heart()
    yield "ui_icon_pause", pause()
    yield "ui_icon_gear", gear()
    yield "ui_icon_cannon", cannon()
    yield "ui_icon_skin", picture()
    yield "ui_icon_speed", speed()
    yield "ui_icon_power", power()
    yield "ui_icon_clock", clock()
    yield "ui_icon_video", video()
    yield "ui_icon_check", check()
    yield "ui_checkbox", checkbox()
    yield "ui_icon_close", cross_icon()
    yield "ui_icon_home", home()
    yield "ui_icon_play", play()
    yield "ui_icon_sound", sound()
    yield "ui_icon_vibration", vibration()
    yield "ui_icon_globe", globe()
    yield "ui_icon_person", person()
    yield "ui_icon_podium", podium()
    yield "ui_icon_trophy", trophy()
    yield "ui_icon_star", star()
    yield "ui_icon_help", question()
    yield "ui_icon_hand", hand()
    yield "ui_icon_gift", gift()
    yield "ui_icon_off", off_mark()
    yield "ui_icon_crown", crown()
    yield "ui_icon_lock", lock()
    yield "ui_icon_update", update_icon()
    yield "ui_icon_exit", exit_icon()
    yield "ui_icon_info", info()
    yield "ui_badge_new", badge_new()
    yield "ui_badge_premium", badge_premium()
    yield "ui_speed_up", speed_mark(True)
    yield "ui_speed_down", speed_mark(False)
    yield "ui_level_circle", level_circle()
    yield "ui_gauge_bg", gauge(560, 56, True)
    yield "ui_gauge_fill", gauge(560, 56, False)
    yield "ui_spinner", spinner()
    yield "ui_blur", blur()
    yield "ui_glow", glow()
    yield "ui_logo", logo()


# Written by the other generator (tools/art/art.py); never overwritten here.
OTHER_GENERATOR = {"ui_panel", "ui_button_green", "ui_button_orange", "ui_button_blue"}


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "Textures")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        count = 0
        for name, text in pictures():
            assert name.startswith("ui_") and name not in OTHER_GENERATOR, name
            source = os.path.join(work, name + ".svg")
            with open(source, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
            subprocess.run(["rsvg-convert", "--format=png",
                            "--output=" + os.path.join(out, name + ".png"), source], check=True)
            count += 1
    print(f"{count} interface textures in {out}")


if __name__ == "__main__":
    main()
