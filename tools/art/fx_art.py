#!/usr/bin/env python3
"""Writes the particle textures of the effects and the start-up pictures as SVG files, one per
texture; tools/make-art.sh rasterises them into assets/Textures.

    fx_art.py OUTPUT_DIR

Particle textures (fx_*) are white on transparent so that an emitter's colour tints them;
only the coin keeps its own gold. The start-up pictures (splash_*, intro_*) are portrait, as
the screen, and hold no writing. Scattered details come from seeded generators, so every run
writes the same files.
"""
import math
import os
import random
import sys

INK = "#363D5A"  # outlines, as in the rest of the game's art

# Ball colours as the game's balls use them: body, highlight, shade.
BALLS = {
    "red": ("#E8494F", "#FF9E94", "#A8222E"),
    "orange": ("#F28C28", "#FFCB8A", "#B85A0C"),
    "yellow": ("#F5C913", "#FFF29A", "#B88E00"),
    "green": ("#4CC46A", "#AEF2B8", "#23803C"),
    "blue": ("#3D8FEF", "#A2CEFF", "#1F57A8"),
    "purple": ("#9B5DE5", "#D5B8FF", "#5E2FA0"),
}


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{body}\n</svg>\n')


def star_points(cx, cy, outer, inner, tips=5, turn=0.0):
    points = []
    for i in range(tips * 2):
        r = outer if i % 2 == 0 else inner
        a = turn + i * math.pi / tips
        points.append(f"{cx + r * math.sin(a):.2f},{cy - r * math.cos(a):.2f}")
    return " ".join(points)


# --- Particle textures ----------------------------------------------------------------------

def dot():
    # A soft round glow: opaque core, long fall-off; dust, flashes, trails.
    return svg(64, 64, """
<defs>
  <radialGradient id="g" cx="0.5" cy="0.5" r="0.5">
    <stop offset="0" stop-color="#FFFFFF" stop-opacity="1"/>
    <stop offset="0.25" stop-color="#FFFFFF" stop-opacity="0.9"/>
    <stop offset="0.55" stop-color="#FFFFFF" stop-opacity="0.35"/>
    <stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/>
  </radialGradient>
</defs>
<circle cx="32" cy="32" r="32" fill="url(#g)"/>""")


def circle():
    # A drop of paint: light grey so that the tint shows a shade, a white highlight above it
    # and a darker rim, so a tinted one reads as a splash of the ball's colour.
    return svg(64, 64, """
<circle cx="32" cy="32" r="29" fill="#EDEDED"/>
<circle cx="32" cy="32" r="27" fill="none" stroke="#C4C4C4" stroke-width="4"/>
<ellipse cx="24" cy="22" rx="9" ry="5.5" fill="#FFFFFF" transform="rotate(-35 24 22)"/>""")


def ring():
    # A shock ring: a solid band, soft on both sides.
    return svg(128, 128, """
<defs>
  <radialGradient id="g" cx="0.5" cy="0.5" r="0.5">
    <stop offset="0.66" stop-color="#FFFFFF" stop-opacity="0"/>
    <stop offset="0.76" stop-color="#FFFFFF" stop-opacity="0.7"/>
    <stop offset="0.82" stop-color="#FFFFFF" stop-opacity="1"/>
    <stop offset="0.92" stop-color="#FFFFFF" stop-opacity="1"/>
    <stop offset="0.98" stop-color="#FFFFFF" stop-opacity="0"/>
  </radialGradient>
</defs>
<circle cx="64" cy="64" r="64" fill="url(#g)"/>""")


def pop():
    # A cartoon "pop": a spiky burst shape, shown for a few frames where a ball bursts.
    return svg(128, 128, f"""
<polygon points="{star_points(64, 64, 62, 36, 12, 0.13)}" fill="#FFFFFF"
         stroke="#FFFFFF" stroke-width="3" stroke-linejoin="round"/>""")


def star():
    # A plump five-pointed star with a faint halo.
    return svg(64, 64, f"""
<defs>
  <radialGradient id="halo" cx="0.5" cy="0.5" r="0.5">
    <stop offset="0.4" stop-color="#FFFFFF" stop-opacity="0.35"/>
    <stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/>
  </radialGradient>
</defs>
<circle cx="32" cy="33" r="32" fill="url(#halo)"/>
<polygon points="{star_points(32, 34, 25, 11)}" fill="#FFFFFF" stroke="#FFFFFF"
         stroke-width="5" stroke-linejoin="round"/>""")


def sparkle():
    # A four-pointed twinkle: long thin rays on a bright round core.
    rays = []
    for angle, length in ((0, 31), (90, 31), (45, 15), (135, 15)):
        w = 4.5 if length > 20 else 2.6
        rays.append(f'<path d="M 32 {32 - length} Q {32 + w} 32 32 {32 + length} '
                    f'Q {32 - w} 32 32 {32 - length} Z" fill="#FFFFFF" '
                    f'transform="rotate({angle} 32 32)"/>')
    rays = "\n".join(rays)
    return svg(64, 64, f"""
<defs>
  <radialGradient id="core" cx="0.5" cy="0.5" r="0.5">
    <stop offset="0" stop-color="#FFFFFF" stop-opacity="1"/>
    <stop offset="0.4" stop-color="#FFFFFF" stop-opacity="0.6"/>
    <stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/>
  </radialGradient>
</defs>
<circle cx="32" cy="32" r="14" fill="url(#core)"/>
{rays}""")


def glint():
    # A streak of light: a long tapered line with a hot centre (coin shine, speed lines).
    return svg(128, 32, """
<defs>
  <linearGradient id="fade" x1="0" y1="0" x2="1" y2="0">
    <stop offset="0" stop-color="#FFFFFF" stop-opacity="0"/>
    <stop offset="0.5" stop-color="#FFFFFF" stop-opacity="1"/>
    <stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/>
  </linearGradient>
  <radialGradient id="hot" cx="0.5" cy="0.5" r="0.5">
    <stop offset="0" stop-color="#FFFFFF" stop-opacity="1"/>
    <stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/>
  </radialGradient>
</defs>
<path d="M 0 16 Q 64 9 128 16 Q 64 23 0 16 Z" fill="url(#fade)"/>
<ellipse cx="64" cy="16" rx="20" ry="12" fill="url(#hot)"/>""")


def coin():
    # A small gold coin for coin showers; coloured itself, so its emitter stays white.
    return svg(64, 64, f"""
<defs>
  <radialGradient id="gold" cx="24" cy="20" r="48" gradientUnits="userSpaceOnUse">
    <stop offset="0" stop-color="#FFF3A8"/>
    <stop offset="0.5" stop-color="#FFC933"/>
    <stop offset="1" stop-color="#D98B00"/>
  </radialGradient>
</defs>
<circle cx="32" cy="32" r="29" fill="url(#gold)" stroke="#9A5B00" stroke-width="3.5"/>
<circle cx="32" cy="32" r="21" fill="none" stroke="#B86E00" stroke-width="2.5" opacity="0.7"/>
<polygon points="{star_points(32, 33, 13, 5.5)}" fill="#FFE27A" stroke="#B86E00"
         stroke-width="2" stroke-linejoin="round"/>
<ellipse cx="21" cy="16" rx="8" ry="3.5" fill="#FFFFFF" opacity="0.7"
         transform="rotate(-35 21 16)"/>""")


def confetti():
    # A paper strip with rounded corners and a fold line, for confetti.
    return svg(32, 20, """
<rect x="1" y="1" width="30" height="18" rx="4" fill="#FFFFFF"/>
<rect x="15" y="1" width="2" height="18" fill="#000000" opacity="0.12"/>""")


def puff():
    # A cloudy puff of dust: overlapping soft blobs.
    blobs = [(48, 52, 30), (30, 56, 20), (66, 56, 20), (40, 38, 18), (58, 40, 17)]
    body = "\n".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="url(#g)"/>' for x, y, r in blobs)
    return svg(96, 96, f"""
<defs>
  <radialGradient id="g" cx="0.5" cy="0.5" r="0.5">
    <stop offset="0" stop-color="#FFFFFF" stop-opacity="0.85"/>
    <stop offset="0.7" stop-color="#FFFFFF" stop-opacity="0.55"/>
    <stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/>
  </radialGradient>
</defs>
{body}""")


# --- Start-up pictures ----------------------------------------------------------------------

W, H = 720, 1280


def rays(cx, cy, count, length, colour, opacity, turn=0.0):
    # A sunburst: alternating wedges from a centre.
    wedges = []
    for i in range(count):
        a0 = turn + 2 * math.pi * i / count
        a1 = a0 + math.pi / count
        x0, y0 = cx + length * math.cos(a0), cy + length * math.sin(a0)
        x1, y1 = cx + length * math.cos(a1), cy + length * math.sin(a1)
        wedges.append(f"M {cx} {cy} L {x0:.1f} {y0:.1f} L {x1:.1f} {y1:.1f} Z")
    return f'<path d="{" ".join(wedges)}" fill="{colour}" opacity="{opacity}"/>'


def ball(gid, cx, cy, r, colour, mood="happy", turn=0.0):
    # A ball with its face, as the play field shows them, drawn at any size.
    body, light, shade = BALLS[colour]
    s = r / 50.0
    if mood == "happy":
        face = f"""
  <ellipse cx="-16" cy="-20" rx="8" ry="9.5" fill="#FFFFFF" stroke="{INK}" stroke-width="2"/>
  <ellipse cx="16" cy="-20" rx="8" ry="9.5" fill="#FFFFFF" stroke="{INK}" stroke-width="2"/>
  <circle cx="-14.5" cy="-22" r="4.2" fill="{INK}"/>
  <circle cx="17.5" cy="-22" r="4.2" fill="{INK}"/>
  <circle cx="-13" cy="-23.5" r="1.4" fill="#FFFFFF"/>
  <circle cx="19" cy="-23.5" r="1.4" fill="#FFFFFF"/>
  <path d="M -14 18 Q 0 34 14 18" fill="#FFFFFF" stroke="{INK}" stroke-width="3.5"
        stroke-linecap="round" stroke-linejoin="round"/>
  <ellipse cx="-29" cy="12" rx="6" ry="3.5" fill="#FF6F91" opacity="0.5"/>
  <ellipse cx="29" cy="12" rx="6" ry="3.5" fill="#FF6F91" opacity="0.5"/>"""
    else:  # wide-eyed, surprised by the shot
        face = f"""
  <ellipse cx="-16" cy="-18" rx="9" ry="10.5" fill="#FFFFFF" stroke="{INK}" stroke-width="2"/>
  <ellipse cx="16" cy="-18" rx="9" ry="10.5" fill="#FFFFFF" stroke="{INK}" stroke-width="2"/>
  <circle cx="-16" cy="-18" r="4" fill="{INK}"/>
  <circle cx="16" cy="-18" r="4" fill="{INK}"/>
  <ellipse cx="0" cy="22" rx="7" ry="8" fill="{INK}"/>"""
    return f"""
<radialGradient id="{gid}" cx="-12" cy="-18" r="72" gradientUnits="userSpaceOnUse">
  <stop offset="0" stop-color="{light}"/>
  <stop offset="0.5" stop-color="{body}"/>
  <stop offset="1" stop-color="{shade}"/>
</radialGradient>
<g transform="translate({cx} {cy}) rotate({turn}) scale({s:.4f})">
  <circle cx="0" cy="0" r="47.5" fill="url(#{gid})" stroke="{INK}" stroke-width="3.5"/>
  <ellipse cx="-25" cy="-28" rx="11" ry="6" fill="#FFFFFF" opacity="0.55"
           transform="rotate(-40 -25 -28)"/>{face}
</g>"""


def cannon(cx, base_y, scale, main="#4F8FE0", light="#9CC6FF", dark="#2C5A9E"):
    # The cannon pointing up: hull, dome, barrel and two wheels; base_y is where it stands.
    # Its gradients are inside its group (rsvg finds them anywhere in the document).
    return f"""
<linearGradient id="hull" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="{light}"/>
  <stop offset="0.45" stop-color="{main}"/>
  <stop offset="1" stop-color="{dark}"/>
</linearGradient>
<linearGradient id="tube" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="{dark}"/>
  <stop offset="0.35" stop-color="{light}"/>
  <stop offset="1" stop-color="{dark}"/>
</linearGradient>
<g transform="translate({cx} {base_y}) scale({scale})">
  <ellipse cx="0" cy="4" rx="120" ry="14" fill="#000000" opacity="0.18"/>
  <rect x="-18" y="-196" width="36" height="120" rx="8" fill="url(#tube)" stroke="{INK}"
        stroke-width="5"/>
  <path d="M -28 -208 L 28 -208 L 20 -184 L -20 -184 Z" fill="url(#tube)" stroke="{INK}"
        stroke-width="5" stroke-linejoin="round"/>
  <rect x="-18" y="-150" width="36" height="10" fill="{main}" stroke="{INK}" stroke-width="3"/>
  <path d="M -50 -70 A 50 50 0 0 1 50 -70 Z" fill="{light}" stroke="{INK}" stroke-width="5"
        stroke-linejoin="round"/>
  <path d="M -98 -70 L 98 -70 Q 110 -70 108 -58 L 100 -18 Q 98 -8 86 -8 L -86 -8
           Q -98 -8 -100 -18 L -108 -58 Q -110 -70 -98 -70 Z" fill="url(#hull)"
        stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>
  <rect x="-94" y="-50" width="188" height="12" rx="6" fill="#FFFFFF" opacity="0.8"
        stroke="{INK}" stroke-width="2.5"/>
  <path d="M -90 -64 L 90 -64" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round"
        opacity="0.5"/>
  <g fill="#2E3350" stroke="{INK}" stroke-width="4">
    <circle cx="-72" cy="-8" r="22"/><circle cx="72" cy="-8" r="22"/>
  </g>
  <g fill="#C9CFE4"><circle cx="-72" cy="-8" r="14"/><circle cx="72" cy="-8" r="14"/></g>
  <g fill="#8A93B5" stroke="{INK}" stroke-width="3">
    <circle cx="-72" cy="-8" r="5.5"/><circle cx="72" cy="-8" r="5.5"/>
  </g>
</g>"""


def burst(cx, cy, r, colour, spikes=10):
    # A cartoon pop: a spiky star shape behind a ball that has just been hit.
    return (f'<polygon points="{star_points(cx, cy, r, r * 0.62, spikes, 0.2)}" '
            f'fill="{colour}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>')


TILE_GRADIENT = """  <linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#FF8A7A"/>
    <stop offset="1" stop-color="#F04E6A"/>
  </linearGradient>
"""


def mark():
    # The studio mark: a smiling ball landing on a bright tile, with speed lines where it came
    # from; the tile spans (190, 300) to (530, 656) with its shadow. Needs the "tile" gradient.
    speed = "\n".join(
        f'<path d="M {x0} {y0} Q {x0 + 30} {y0 - 26} {x0 + 62} {y0 - 30}" fill="none" '
        f'stroke="#FFFFFF" stroke-width="{w}" stroke-linecap="round" opacity="0.85"/>'
        for x0, y0, w in ((226, 420, 10), (236, 462, 8), (250, 500, 6)))
    return f"""<rect x="190" y="316" width="340" height="340" rx="84" fill="{INK}" opacity="0.22"/>
<rect x="190" y="300" width="340" height="340" rx="84" fill="url(#tile)" stroke="{INK}"
      stroke-width="8"/>
<rect x="222" y="326" width="276" height="40" rx="20" fill="#FFFFFF" opacity="0.25"/>
<path d="M 232 584 L 488 584" stroke="#FFFFFF" stroke-width="10" stroke-linecap="round"
      opacity="0.6"/>
<ellipse cx="372" cy="584" rx="70" ry="10" fill="{INK}" opacity="0.25"/>
{speed}
{ball("mark", 372, 486, 94, "yellow", turn=-8)}
<polygon points="{star_points(474, 372, 20, 8)}" fill="#FFFFFF" stroke="{INK}"
         stroke-width="4" stroke-linejoin="round"/>
<polygon points="{star_points(494, 420, 10, 4)}" fill="#FFF3A0" stroke="{INK}"
         stroke-width="3" stroke-linejoin="round"/>"""


def app_icon():
    # The window's icon: the mark alone, filling a square.
    return svg(256, 256, f"""
<defs>
{TILE_GRADIENT}</defs>
<g transform="translate(6 6) scale(0.66) translate(-184 -294)">
{mark()}
</g>""")


def splash_logo():
    # The studio mark: a smiling ball landing on a bright tile, with speed lines where it came
    # from, and three small balls as the signature under it. The lower part stays calm for the
    # loading bar and the version.
    rng = random.Random(2024)
    confetti = []
    colours = ["#FF6F91", "#FFC928", "#3FC1FF", "#7BE07B", "#B98CFF"]
    for i in range(26):
        x, y = rng.uniform(30, W - 30), rng.uniform(40, 800)
        if 150 < x < 570 and 250 < y < 780:
            continue
        c = colours[i % len(colours)]
        a = rng.uniform(0, 180)
        confetti.append(f'<rect x="{x - 9:.1f}" y="{y - 5:.1f}" width="18" height="10" rx="3" '
                        f'fill="{c}" transform="rotate({a:.0f} {x:.1f} {y:.1f})"/>')
    confetti = "\n".join(confetti)
    signature = "\n".join(
        f'<circle cx="{x}" cy="{y}" r="17" fill="{c}" stroke="{INK}" stroke-width="5"/>'
        f'<circle cx="{x - 6}" cy="{y - 6}" r="5" fill="#FFFFFF" opacity="0.7"/>'
        for x, y, c in ((304, 724, "#E8494F"), (360, 710, "#3D8FEF"), (416, 724, "#4CC46A")))
    return svg(W, H, f"""
<defs>
  <radialGradient id="sky" cx="360" cy="470" r="900" gradientUnits="userSpaceOnUse">
    <stop offset="0" stop-color="#FFF4D6"/>
    <stop offset="0.45" stop-color="#FFD59A"/>
    <stop offset="1" stop-color="#FF9F7A"/>
  </radialGradient>
{TILE_GRADIENT}  <linearGradient id="floor" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#FFFFFF" stop-opacity="0.55"/>
    <stop offset="1" stop-color="#FFFFFF" stop-opacity="0.2"/>
  </linearGradient>
</defs>
<rect width="{W}" height="{H}" fill="url(#sky)"/>
{rays(360, 470, 18, 1000, "#FFFFFF", 0.16)}
{confetti}
{mark()}
{signature}
<path d="M -10 1000 Q 180 960 360 990 T 730 980 L 730 {H + 10} L -10 {H + 10} Z"
      fill="url(#floor)"/>""")


def coin_at(cx, cy, r, flat):
    # A gold coin seen from the front (flat 1) or lying down (flat < 1 squashes it).
    return f"""
<g transform="translate({cx} {cy}) scale(1 {flat})">
  <ellipse cx="0" cy="{6 / flat:.1f}" rx="{r}" ry="{r}" fill="#9A5B00"/>
  <circle cx="0" cy="0" r="{r}" fill="url(#gold)" stroke="#9A5B00" stroke-width="3.5"/>
  <circle cx="0" cy="0" r="{r * 0.72:.1f}" fill="none" stroke="#B86E00" stroke-width="2.5"
          opacity="0.7"/>
  <polygon points="{star_points(0, 1, r * 0.45, r * 0.19)}" fill="#FFE27A" stroke="#B86E00"
           stroke-width="2" stroke-linejoin="round"/>
  <ellipse cx="{-r * 0.35:.1f}" cy="{-r * 0.5:.1f}" rx="{r * 0.28:.1f}" ry="{r * 0.12:.1f}"
           fill="#FFFFFF" opacity="0.7"/>
</g>"""


def intro_title():
    # The title picture: the cannon on its hill firing up at a crowd of smiling balls, one of
    # them bursting, under a sunburst sky. No writing.
    rng = random.Random(77)
    stars = []
    for _ in range(22):
        x, y = rng.uniform(20, W - 20), rng.uniform(20, 900)
        r = rng.uniform(7, 15)
        stars.append(f'<polygon points="{star_points(x, y, r, r * 0.45)}" fill="#FFF3A0" '
                     f'stroke="{INK}" stroke-width="2.5" stroke-linejoin="round" '
                     f'opacity="{rng.uniform(0.7, 1):.2f}"/>')
    stars = "\n".join(stars)
    confetti = []
    colours = ["#FF6F91", "#FFC928", "#3FC1FF", "#7BE07B", "#B98CFF", "#FFFFFF"]
    for i in range(40):
        x, y = rng.uniform(10, W - 10), rng.uniform(10, 960)
        a = rng.uniform(0, 180)
        confetti.append(f'<rect x="{x - 8:.1f}" y="{y - 4.5:.1f}" width="16" height="9" rx="2.5" '
                        f'fill="{colours[i % len(colours)]}" '
                        f'transform="rotate({a:.0f} {x:.1f} {y:.1f})"/>')
    confetti = "\n".join(confetti)
    # Shots rising from the barrel.
    shots = "\n".join(
        f'<rect x="{360 - 9}" y="{y}" width="18" height="40" rx="9" fill="#FFE27A" '
        f'stroke="{INK}" stroke-width="3.5"/>' for y in (770, 690, 610))
    trail = ('<path d="M 360 840 L 360 590" stroke="#FFFFFF" stroke-width="30" '
             'stroke-linecap="round" opacity="0.35"/>')
    balls = "".join([
        ball("b1", 190, 300, 118, "red", turn=-8),
        ball("b2", 520, 250, 92, "blue", turn=10),
        ball("b3", 600, 520, 70, "green", turn=-6),
        ball("b4", 120, 590, 60, "purple", turn=12),
        ball("b5", 405, 470, 84, "yellow", mood="surprised", turn=4),
    ])
    # Bounce arcs behind the balls.
    arcs = "\n".join(
        f'<path d="{d}" fill="none" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round" '
        f'stroke-dasharray="2 22" opacity="0.8"/>' for d in (
            "M 40 760 Q 90 420 190 300", "M 700 640 Q 660 380 600 520",
            "M 700 420 Q 620 120 520 250"))
    pieces = []
    for k in range(7):
        a = -math.pi / 2 + (k - 3) * 0.5
        x, y = 405 + 130 * math.cos(a), 470 + 130 * math.sin(a)
        pieces.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{12 - abs(k - 3) * 1.5:.1f}" '
                      f'fill="#FFE27A" stroke="{INK}" stroke-width="3"/>')
    pieces = "\n".join(pieces)
    # Coins dropped by burst balls: lying on the grass, two still falling.
    coins = "\n".join(coin_at(x, y, r, flat) for x, y, r, flat in (
        (118, 1150, 30, 0.45), (600, 1175, 32, 0.45), (205, 1225, 26, 0.45),
        (520, 1238, 24, 0.45), (650, 1105, 22, 0.45), (88, 880, 26, 1.0), (640, 760, 22, 1.0)))
    grass = "\n".join(
        f'<path d="M {x - 10} {y} Q {x - 6} {y - 20} {x - 14} {y - 30} M {x} {y} '
        f'Q {x + 2} {y - 24} {x + 2} {y - 36} M {x + 10} {y} Q {x + 8} {y - 18} {x + 16} {y - 28}" '
        f'fill="none" stroke="#3E9A4A" stroke-width="5" stroke-linecap="round"/>'
        for x, y in ((50, 1100), (300, 1180), (440, 1210), (690, 1200), (160, 1265)))
    return svg(W, H, f"""
<defs>
  <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#3FA9F5"/>
    <stop offset="0.55" stop-color="#8FD3FF"/>
    <stop offset="1" stop-color="#D8F1FF"/>
  </linearGradient>
  <radialGradient id="glow" cx="405" cy="470" r="260" gradientUnits="userSpaceOnUse">
    <stop offset="0" stop-color="#FFFFFF" stop-opacity="0.85"/>
    <stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/>
  </radialGradient>
  <radialGradient id="gold" cx="-0.3" cy="-0.4" r="1.3">
    <stop offset="0" stop-color="#FFF3A8"/>
    <stop offset="0.5" stop-color="#FFC933"/>
    <stop offset="1" stop-color="#D98B00"/>
  </radialGradient>
  <linearGradient id="hill" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#8FE08A"/>
    <stop offset="1" stop-color="#4FB25A"/>
  </linearGradient>
</defs>
<rect width="{W}" height="{H}" fill="url(#sky)"/>
{rays(405, 470, 20, 1300, "#FFFFFF", 0.14, 0.1)}
<circle cx="405" cy="470" r="260" fill="url(#glow)"/>
{stars}
{confetti}
{arcs}
{trail}
{shots}
{burst(405, 470, 128, "#FFFFFF", 12)}
{pieces}
{balls}
<path d="M -10 1030 Q 180 990 360 1015 T 730 1000 L 730 {H + 10} L -10 {H + 10} Z"
      fill="#7FCF7A" opacity="0.6"/>
<path d="M -10 1072 Q 200 1040 360 1060 T 730 1055 L 730 {H + 10} L -10 {H + 10} Z"
      fill="url(#hill)" stroke="{INK}" stroke-width="5"/>
{grass}
{coins}
{cannon(360, 1090, 1.25)}""")


def pictures():
    yield "fx_dot", dot()
    yield "fx_circle", circle()
    yield "fx_ring", ring()
    yield "fx_pop", pop()
    yield "fx_star", star()
    yield "fx_sparkle", sparkle()
    yield "fx_glint", glint()
    yield "fx_coin", coin()
    yield "fx_confetti", confetti()
    yield "fx_puff", puff()
    yield "splash_logo", splash_logo()
    yield "app_icon", app_icon()
    yield "intro_title", intro_title()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: fx_art.py OUTPUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, text in pictures():
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
