#!/usr/bin/env python3
"""Writes the game's art as SVG files, one per texture; tools/make-art.sh rasterises them.

    art.py OUTPUT_DIR

Every picture is drawn from the shapes and colours below and in cannons.py (the twelve cannons'
parts) and scenes.py (the fifteen backgrounds and their skin cards). The scattered details
(stars, clouds, tufts) come from seeded generators, so the output is the same on every run.
"""
import math
import os
import sys

import cannons
import scenes
from shapes import INK  # outlines and faces

# Ball colours: body, highlight, shade, outline.
BALL_COLOURS = {
    1: ("#E8494F", "#FF9E94", "#A8222E", "#7A1620"),  # red
    2: ("#F28C28", "#FFCB8A", "#B85A0C", "#844007"),  # orange
    3: ("#F5C913", "#FFF29A", "#B88E00", "#7D6100"),  # yellow
    4: ("#4CC46A", "#AEF2B8", "#23803C", "#175A29"),  # green
    5: ("#3D8FEF", "#A2CEFF", "#1F57A8", "#143C78"),  # blue
    6: ("#9B5DE5", "#D5B8FF", "#5E2FA0", "#42207A"),  # purple
}
# Ball sizes (the ball table's index 1..4) and their diameters in pixels (100 px = 1 unit).
BALL_SIZES = {"s": 100, "m": 140, "l": 190, "x": 250}



def svg(width, height, body, view=None):
    view = view or f"0 0 {width} {height}"
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="{view}">\n{body}\n</svg>\n')


def ball(diameter, colour):
    base, light, shade, outline = BALL_COLOURS[colour]
    # Drawn on a 100-unit box so every size is the same picture.
    return svg(diameter, diameter, f"""
<defs>
  <radialGradient id="body" cx="38" cy="32" r="72" gradientUnits="userSpaceOnUse">
    <stop offset="0" stop-color="{light}"/>
    <stop offset="0.5" stop-color="{base}"/>
    <stop offset="1" stop-color="{shade}"/>
  </radialGradient>
</defs>
<circle cx="50" cy="50" r="47.5" fill="url(#body)" stroke="{outline}" stroke-width="3"/>
<path d="M 14 62 A 37 37 0 0 0 86 62" fill="none" stroke="{shade}" stroke-width="3"
      stroke-linecap="round" opacity="0.35"/>
<ellipse cx="25" cy="22" rx="11" ry="6" fill="#FFFFFF" opacity="0.55"
         transform="rotate(-40 25 22)"/>
<circle cx="15" cy="37" r="2.6" fill="#FFFFFF" opacity="0.45"/>""", "0 0 100 100")


def face(diameter, mood):
    # Eyes high and the mouth low leave the middle of the ball to its number.
    if mood == 1:  # cheerful
        features = f"""
<ellipse cx="34" cy="30" rx="8" ry="9.5" fill="#FFFFFF" stroke="{INK}" stroke-width="2"/>
<ellipse cx="66" cy="30" rx="8" ry="9.5" fill="#FFFFFF" stroke="{INK}" stroke-width="2"/>
<circle cx="35.5" cy="28" r="4.2" fill="{INK}"/>
<circle cx="67.5" cy="28" r="4.2" fill="{INK}"/>
<circle cx="37" cy="26.5" r="1.4" fill="#FFFFFF"/>
<circle cx="69" cy="26.5" r="1.4" fill="#FFFFFF"/>
<path d="M 38 76 Q 50 86 62 76" fill="none" stroke="{INK}" stroke-width="3.5"
      stroke-linecap="round"/>
<ellipse cx="22" cy="70" rx="6" ry="3.5" fill="#FF6F91" opacity="0.45"/>
<ellipse cx="78" cy="70" rx="6" ry="3.5" fill="#FF6F91" opacity="0.45"/>"""
    else:  # cross
        features = f"""
<ellipse cx="34" cy="32" rx="7.5" ry="8.5" fill="#FFFFFF" stroke="{INK}" stroke-width="2"/>
<ellipse cx="66" cy="32" rx="7.5" ry="8.5" fill="#FFFFFF" stroke="{INK}" stroke-width="2"/>
<circle cx="35" cy="33" r="4" fill="{INK}"/>
<circle cx="65" cy="33" r="4" fill="{INK}"/>
<path d="M 24 19 L 42 25" stroke="{INK}" stroke-width="3.5" stroke-linecap="round"/>
<path d="M 76 19 L 58 25" stroke="{INK}" stroke-width="3.5" stroke-linecap="round"/>
<path d="M 40 80 Q 50 73 60 80" fill="none" stroke="{INK}" stroke-width="3.5"
      stroke-linecap="round"/>"""
    return svg(diameter, diameter, features, "0 0 100 100")


def bullet():
    return svg(24, 48, """
<defs>
  <linearGradient id="core" x1="0" y1="0" x2="1" y2="0">
    <stop offset="0" stop-color="#FFD54A"/>
    <stop offset="0.5" stop-color="#FFFBE0"/>
    <stop offset="1" stop-color="#FFD54A"/>
  </linearGradient>
</defs>
<path d="M 12 2 C 20 8 21 16 21 24 L 21 42 Q 21 46 17 46 L 7 46 Q 3 46 3 42 L 3 24
         C 3 16 4 8 12 2 Z" fill="url(#core)" stroke="#C77800" stroke-width="2"/>""")


def bullet_band():
    # A glow trailing below the bullet; white so a renderer colour can tint it.
    return svg(24, 48, """
<defs>
  <linearGradient id="trail" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#FFFFFF" stop-opacity="0"/>
    <stop offset="0.55" stop-color="#FFFFFF" stop-opacity="0.25"/>
    <stop offset="1" stop-color="#FFFFFF" stop-opacity="0.85"/>
  </linearGradient>
</defs>
<path d="M 8 0 L 16 0 L 21 48 L 3 48 Z" fill="url(#trail)"/>""", "0 0 24 48")


def coin():
    points = []
    for i in range(10):
        r = 20 if i % 2 == 0 else 8.5
        a = i * math.pi / 5
        points.append(f"{48 + r * math.sin(a):.2f},{48 - r * math.cos(a):.2f}")
    star = " ".join(points)
    return svg(96, 96, f"""
<defs>
  <radialGradient id="gold" cx="36" cy="30" r="70" gradientUnits="userSpaceOnUse">
    <stop offset="0" stop-color="#FFF3A8"/>
    <stop offset="0.5" stop-color="#FFC933"/>
    <stop offset="1" stop-color="#D98B00"/>
  </radialGradient>
</defs>
<circle cx="48" cy="48" r="44" fill="url(#gold)" stroke="#9A5B00" stroke-width="4"/>
<circle cx="48" cy="48" r="33" fill="none" stroke="#B86E00" stroke-width="3" opacity="0.7"/>
<polygon points="{star}" fill="#FFE27A" stroke="#B86E00" stroke-width="2.5"
         stroke-linejoin="round"/>
<ellipse cx="32" cy="24" rx="11" ry="5" fill="#FFFFFF" opacity="0.6"
         transform="rotate(-35 32 24)"/>""")


def panel():
    # Nine-slice friendly: corners fit inside 64 px on every side, edges are uniform between.
    return svg(192, 192, f"""
<rect x="6" y="12" width="180" height="174" rx="40" fill="{INK}" opacity="0.3"/>
<rect x="6" y="6" width="180" height="174" rx="40" fill="#FFF7EC" stroke="{INK}"
      stroke-width="6"/>
<rect x="18" y="18" width="156" height="150" rx="30" fill="none" stroke="#F0DFC8"
      stroke-width="4"/>""")


BUTTON_COLOURS = {
    "green": ("#7BE07B", "#3EAE4F", "#257A34"),
    "orange": ("#FFC46B", "#F5902A", "#B45F12"),
    "blue": ("#8CC8FF", "#3F8FE8", "#2459A6"),
}


def button(name):
    light, main, dark = BUTTON_COLOURS[name]
    # Nine-slice friendly: corners inside 56 px on every side.
    return svg(300, 120, f"""
<defs>
  <linearGradient id="face" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="{light}"/>
    <stop offset="1" stop-color="{main}"/>
  </linearGradient>
</defs>
<rect x="4" y="14" width="292" height="102" rx="44" fill="{dark}" stroke="{INK}"
      stroke-width="5"/>
<rect x="4" y="4" width="292" height="100" rx="44" fill="url(#face)" stroke="{INK}"
      stroke-width="5"/>
<rect x="30" y="16" width="240" height="22" rx="11" fill="#FFFFFF" opacity="0.35"/>""")


def shadow():
    return svg(200, 60, """
<defs>
  <radialGradient id="s" cx="0.5" cy="0.5" r="0.5">
    <stop offset="0" stop-color="#000000" stop-opacity="0.45"/>
    <stop offset="0.6" stop-color="#000000" stop-opacity="0.25"/>
    <stop offset="1" stop-color="#000000" stop-opacity="0"/>
  </radialGradient>
</defs>
<ellipse cx="100" cy="30" rx="100" ry="30" fill="url(#s)"/>""")


def pictures():
    for size, diameter in BALL_SIZES.items():
        for colour in BALL_COLOURS:
            yield f"ball_{size}_{colour}", ball(diameter, colour)
        for mood in (1, 2):
            yield f"face_{size}_{mood}", face(diameter, mood)
    yield "bullet_1", bullet()
    yield "bullet_band_1", bullet_band()
    yield "coin", coin()
    yield "ui_panel", panel()
    for name in BUTTON_COLOURS:
        yield f"ui_button_{name}", button(name)
    yield "shadow", shadow()
    yield from cannons.pictures()
    yield from scenes.pictures()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: art.py OUTPUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, text in pictures():
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
