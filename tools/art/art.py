#!/usr/bin/env python3
"""Writes the game's art as SVG files, one per texture; tools/make-art.sh rasterises them.

    art.py OUTPUT_DIR

Every picture is drawn from the shapes and colours below. The few scattered details (stars,
clouds) come from a seeded generator, so the output is the same on every run.
"""
import math
import os
import random
import sys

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

INK = "#363D5A"  # outlines and faces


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


# Cannon colours: main, light, dark.
CANNON_COLOURS = {
    1: ("#4F8FE0", "#9CC6FF", "#2C5A9E"),  # blue
    2: ("#E25B5B", "#FFA3A3", "#9E2F35"),  # red
    3: ("#3FB58A", "#98EBC8", "#1F7555"),  # green
}


def cannon_body(colour):
    main, light, dark = CANNON_COLOURS[colour]
    return svg(240, 140, f"""
<defs>
  <linearGradient id="hull" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="{light}"/>
    <stop offset="0.45" stop-color="{main}"/>
    <stop offset="1" stop-color="{dark}"/>
  </linearGradient>
  <radialGradient id="dome" cx="100" cy="30" r="70" gradientUnits="userSpaceOnUse">
    <stop offset="0" stop-color="{light}"/>
    <stop offset="1" stop-color="{main}"/>
  </radialGradient>
</defs>
<path d="M 70 64 A 50 50 0 0 1 170 64 Z" fill="url(#dome)" stroke="{INK}" stroke-width="5"
      stroke-linejoin="round"/>
<rect x="104" y="20" width="32" height="10" rx="4" fill="{dark}" opacity="0.6"/>
<path d="M 22 64 L 218 64 Q 230 64 228 76 L 220 116 Q 218 126 206 126 L 34 126 Q 22 126 20 116
         L 12 76 Q 10 64 22 64 Z" fill="url(#hull)" stroke="{INK}" stroke-width="5"
      stroke-linejoin="round"/>
<rect x="26" y="84" width="188" height="12" rx="6" fill="#FFFFFF" opacity="0.8"/>
<rect x="26" y="84" width="188" height="12" rx="6" fill="none" stroke="{INK}" stroke-width="2.5"/>
<circle cx="40" cy="110" r="4" fill="{INK}" opacity="0.6"/>
<circle cx="120" cy="110" r="4" fill="{INK}" opacity="0.6"/>
<circle cx="200" cy="110" r="4" fill="{INK}" opacity="0.6"/>
<path d="M 30 70 L 210 70" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round"
      opacity="0.5"/>""")


def cannon_barrel(colour):
    main, light, dark = CANNON_COLOURS[colour]
    # Points up; its pivot (the picture's centre) sits on the dome.
    return svg(64, 140, f"""
<defs>
  <linearGradient id="tube" x1="0" y1="0" x2="1" y2="0">
    <stop offset="0" stop-color="{dark}"/>
    <stop offset="0.35" stop-color="{light}"/>
    <stop offset="1" stop-color="{dark}"/>
  </linearGradient>
</defs>
<rect x="14" y="18" width="36" height="116" rx="8" fill="url(#tube)" stroke="{INK}"
      stroke-width="5"/>
<path d="M 4 6 L 60 6 L 52 30 L 12 30 Z" fill="url(#tube)" stroke="{INK}" stroke-width="5"
      stroke-linejoin="round"/>
<rect x="14" y="52" width="36" height="10" fill="{main}" stroke="{INK}" stroke-width="3"/>
<rect x="14" y="92" width="36" height="10" fill="{main}" stroke="{INK}" stroke-width="3"/>
<rect x="16" y="9" width="32" height="5" rx="2.5" fill="{INK}" opacity="0.6"/>""")


def cannon_wheel():
    spokes = "\n".join(
        f'<rect x="29" y="10" width="6" height="44" rx="3" fill="#5B6585" '
        f'transform="rotate({a} 32 32)"/>' for a in (0, 60, 120))
    return svg(64, 64, f"""
<circle cx="32" cy="32" r="29" fill="#2E3350" stroke="{INK}" stroke-width="4"/>
<circle cx="32" cy="32" r="21" fill="#C9CFE4"/>
{spokes}
<circle cx="32" cy="32" r="8" fill="#8A93B5" stroke="{INK}" stroke-width="3"/>
<circle cx="32" cy="32" r="2.5" fill="{INK}"/>""")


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


BACKGROUNDS = {
    # top, middle, bottom, ground, detail
    1: ("#5CB8F5", "#9ED8FF", "#DDF3FF", "#7FCF7A", "clouds"),
    2: ("#7A5CC7", "#F08C8C", "#FFD9A0", "#D9826A", "clouds"),
    3: ("#141A3D", "#2D2F6E", "#5B4E9E", "#3A3470", "stars"),
}


def background(index):
    top, middle, bottom, ground, detail = BACKGROUNDS[index]
    rng = random.Random(1000 + index)
    extra = []
    if detail == "stars":
        for _ in range(70):
            x, y = rng.uniform(8, 532), rng.uniform(8, 700)
            r, o = rng.uniform(0.8, 2.4), rng.uniform(0.35, 0.95)
            extra.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r:.2f}" fill="#FFFFFF" '
                         f'opacity="{o:.2f}"/>')
    else:
        # One cloud per band of height, sides taking turns, so they never pile up.
        for band in range(5):
            side = 0 if (band + index) % 2 == 0 else 230
            x, s = side + rng.uniform(70, 250), rng.uniform(0.7, 1.2)
            y = 90 + band * 125 + rng.uniform(-25, 25)
            extra.append(
                f'<g transform="translate({x:.1f} {y:.1f}) scale({s:.2f})" fill="#FFFFFF" '
                f'opacity="0.55"><ellipse cx="0" cy="0" rx="46" ry="18"/>'
                f'<circle cx="-16" cy="-10" r="20"/><circle cx="14" cy="-14" r="24"/></g>')
    extra = "\n".join(extra)
    return svg(540, 960, f"""
<defs>
  <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="{top}"/>
    <stop offset="0.55" stop-color="{middle}"/>
    <stop offset="1" stop-color="{bottom}"/>
  </linearGradient>
</defs>
<rect width="540" height="960" fill="url(#sky)"/>
{extra}
<path d="M 0 830 Q 135 790 270 820 T 540 810 L 540 960 L 0 960 Z" fill="{ground}"
      opacity="0.55"/>
<path d="M 0 870 Q 150 840 300 865 T 540 860 L 540 960 L 0 960 Z" fill="{ground}"/>""")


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
    for colour in CANNON_COLOURS:
        yield f"cannon_body_{colour}", cannon_body(colour)
        yield f"cannon_barrel_{colour}", cannon_barrel(colour)
    yield "cannon_wheel", cannon_wheel()
    yield "bullet_1", bullet()
    yield "bullet_band_1", bullet_band()
    yield "coin", coin()
    for index in BACKGROUNDS:
        yield f"bg_{index}", background(index)
    yield "ui_panel", panel()
    for name in BUTTON_COLOURS:
        yield f"ui_button_{name}", button(name)
    yield "shadow", shadow()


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
