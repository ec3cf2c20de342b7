"""The fifteen play-field backgrounds, drawn on a 540 × 960 portrait page.

Every scene shares one layout, which the background templates repeat in world units (50 page
units to a world unit, the page's centre at the template's origin):
  - the floor's surface is the line y = FLOOR (balls bounce on it, the cannon stands on it);
  - below GROUND_FLAT the ground is one flat colour (`ground`), so a fill of that colour can
    carry it on below the picture on tall screens; above SKY_FLAT the sky is one flat colour
    (`sky`), which the template's far colour carries on above it;
  - nothing busy sits in the middle of the field, where the balls fly.
"""
import math
import random

from shapes import (INK, cloud, f1, height_at, linear, mix, radial, ridge, ridge_points,
                    smooth, sparkle, star_points, starfield)

W, H = 540, 960
FLOOR = 695
GROUND_FLAT = 905
SKY_FLAT = 40
# The scenery standing on the horizon is drawn for a floor at 805 and moved up with it.
SCENERY = f'<g transform="translate(0 {FLOOR - 805})">'
PAGE_UNITS_PER_WORLD_UNIT = 50


def sky(gid, top, stops):
    """The sky: flat `top` down to SKY_FLAT, then the gradient stops (offset, colour)."""
    flat = SKY_FLAT / FLOOR
    body = [(0, top), (round(flat, 3), top)] + [(round(flat + (1 - flat) * o, 3), c)
                                                for o, c in stops]
    return (f"<defs>{linear(gid, body)}</defs>"
            f'<rect width="{W}" height="{FLOOR + 20}" fill="url(#{gid})"/>')


def ground_body(rng, gid, top, bottom, start=FLOOR - 4, bands=3):
    """The ground from `start` down: a gradient, then layers getting darker with depth, the
    deepest one the flat `bottom` colour that the fill under the picture carries on."""
    flat = round((GROUND_FLAT - start) / (H - start), 3)
    out = [f"<defs>{linear(gid, [(0, top), (flat, bottom), (1, bottom)])}</defs>"
           f'<rect y="{start}" width="{W}" height="{H - start}" fill="url(#{gid})"/>']
    for i in range(bands):
        y = FLOOR + 48 + (GROUND_FLAT - 40 - FLOOR - 48) * i / max(1, bands - 1)
        colour = mix(top, bottom, 0.45 + 0.55 * (i + 1) / bands)
        pts = [(x, y + 6 * math.sin(x / rng.uniform(38, 60) + rng.uniform(0, 6)))
               for x in range(-20, W + 40, 20)]
        out.append(f'<path d="{smooth(pts)} L {W + 40} {H} L -20 {H} Z" fill="{colour}"/>')
    return "".join(out)


def tufted_edge(rng, y, colour, height=9, step=18, highlight=None):
    """A grassy lip: rounded tufts along y, filled down 26 units."""
    d = [f"M -10 {y + 26} L -10 {y}"]
    x = -10
    while x < W + 10:
        w = step * rng.uniform(0.7, 1.3)
        h = height * rng.uniform(0.6, 1.2)
        d.append(f"Q {f1(x + w / 2)} {f1(y - h * 2)} {f1(x + w)} {f1(y)}")
        x += w
    d.append(f"L {W + 10} {y + 26} Z")
    lip = f'<path d="{" ".join(d)}" fill="{colour}"/>'
    if highlight:
        lip += (f'<rect x="0" y="{y + 2}" width="{W}" height="3" fill="{highlight}" '
                f'opacity="0.6"/>')
    return lip


def wavy_edge(rng, y, colour, amp=3, step=45, depth=26):
    pts = [(x, y + amp * math.sin(x / step * math.pi + rng.uniform(-0.3, 0.3)))
           for x in range(-20, W + 40, 20)]
    return (f'<path d="{smooth(pts)} L {W + 40} {y + depth} L -20 {y + depth} Z" '
            f'fill="{colour}"/>')


def scatter(rng, count, top, bottom, make, left=10, right=530):
    return "\n".join(make(rng.uniform(left, right), rng.uniform(top, bottom), rng)
                     for _ in range(count))


def pebble(colour, light):
    def make(x, y, rng):
        rx, ry = rng.uniform(4, 9), rng.uniform(2.5, 5)
        return (f'<ellipse cx="{f1(x)}" cy="{f1(y)}" rx="{f1(rx)}" ry="{f1(ry)}" fill="{colour}"/>'
                f'<ellipse cx="{f1(x - rx * 0.3)}" cy="{f1(y - ry * 0.4)}" rx="{f1(rx * 0.4)}" '
                f'ry="{f1(ry * 0.3)}" fill="{light}" opacity="0.7"/>')
    return make


def pine(x, base, h, colour, dark=None, snow=None, trunk="#6B4A34"):
    """A layered fir tree standing on (x, base), h tall."""
    w = h * 0.42
    parts = [f'<rect x="{f1(x - h * 0.04)}" y="{f1(base - h * 0.14)}" width="{f1(h * 0.08)}" '
             f'height="{f1(h * 0.15)}" fill="{trunk}"/>']
    for i, (top, bot, width) in enumerate(((0.0, 0.45, 0.62), (0.22, 0.7, 0.82),
                                           (0.42, 0.9, 1.0))):
        y0, y1, ww = base - h + h * top, base - h * 0.12 - h * (0.9 - bot) * 0.9, w * width
        parts.append(f'<path d="M {f1(x)} {f1(y0)} L {f1(x + ww)} {f1(y1)} '
                     f'Q {f1(x)} {f1(y1 + h * 0.05)} {f1(x - ww)} {f1(y1)} Z" fill="{colour}"/>')
        if dark:
            parts.append(f'<path d="M {f1(x)} {f1(y0)} L {f1(x + ww)} {f1(y1)} '
                         f'Q {f1(x + ww * 0.5)} {f1(y1 + h * 0.02)} {f1(x)} {f1(y1 + h * 0.03)} Z" '
                         f'fill="{dark}"/>')
        if snow:
            parts.append(f'<path d="M {f1(x)} {f1(y0)} L {f1(x + ww * 0.45)} '
                         f'{f1(y0 + (y1 - y0) * 0.45)} '
                         f'Q {f1(x + ww * 0.2)} {f1(y0 + (y1 - y0) * 0.38)} {f1(x)} '
                         f'{f1(y0 + (y1 - y0) * 0.5)} '
                         f'Q {f1(x - ww * 0.2)} {f1(y0 + (y1 - y0) * 0.38)} {f1(x - ww * 0.45)} '
                         f'{f1(y0 + (y1 - y0) * 0.45)} Z" fill="{snow}"/>')
    return "".join(parts)


def round_tree(x, base, h, leaf, light, trunk="#8A5A3B"):
    r = h * 0.32
    return (f'<rect x="{f1(x - h * 0.05)}" y="{f1(base - h * 0.45)}" width="{f1(h * 0.1)}" '
            f'height="{f1(h * 0.46)}" rx="{f1(h * 0.03)}" fill="{trunk}"/>'
            f'<circle cx="{f1(x)}" cy="{f1(base - h + r)}" r="{f1(r)}" fill="{leaf}"/>'
            f'<circle cx="{f1(x - r * 0.7)}" cy="{f1(base - h + r * 1.6)}" r="{f1(r * 0.75)}" '
            f'fill="{leaf}"/>'
            f'<circle cx="{f1(x + r * 0.7)}" cy="{f1(base - h + r * 1.6)}" r="{f1(r * 0.75)}" '
            f'fill="{leaf}"/>'
            f'<circle cx="{f1(x - r * 0.3)}" cy="{f1(base - h + r * 0.75)}" r="{f1(r * 0.45)}" '
            f'fill="{light}" opacity="0.7"/>')


def glow(gid, x, y, r, colour, opacity=0.8):
    return (f"<defs>{radial(gid, [(0, colour, opacity), (1, colour, 0)])}</defs>"
            f'<circle cx="{f1(x)}" cy="{f1(y)}" r="{f1(r)}" fill="url(#{gid})"/>')


def flower(colours):
    def make(x, y, rng):
        c = rng.choice(colours)
        r = rng.uniform(2.6, 4.2)
        petals = "".join(f'<circle cx="{f1(x + r * math.cos(a))}" cy="{f1(y + r * math.sin(a))}" '
                         f'r="{f1(r * 0.7)}" fill="{c}"/>'
                         for a in (i * math.tau / 5 + 0.3 for i in range(5)))
        return petals + f'<circle cx="{f1(x)}" cy="{f1(y)}" r="{f1(r * 0.55)}" fill="#FFE066"/>'
    return make


def balloon(x, y, s, a, b):
    """A hot-air balloon with stripes of colours a and b, its basket below."""
    return (f'<g transform="translate({f1(x)} {f1(y)}) scale({s:.2f})">'
            f'<path d="M 0 -60 C 40 -60 48 -20 30 6 L 10 30 L -10 30 L -30 6 C -48 -20 -40 -60 0 '
            f'-60 Z" '
            f'fill="{a}"/>'
            f'<path d="M 0 -60 C 16 -60 20 -20 12 6 L 5 30 L -5 30 L -12 6 C -20 -20 -16 -60 0 '
            f'-60 Z" '
            f'fill="{b}"/>'
            f'<path d="M -22 -44 Q -30 -24 -20 -8" fill="none" stroke="#FFFFFF" stroke-width="5" '
            f'stroke-linecap="round" opacity="0.5"/>'
            f'<path d="M -9 30 L -7 44 M 9 30 L 7 44" stroke="#7A5232" stroke-width="2"/>'
            f'<rect x="-9" y="44" width="18" height="13" rx="3" fill="#B07A4A"/></g>')


def roots(rng, colour, count=6):
    """Thin roots hanging from under the grass into the soil."""
    out = []
    for _ in range(count):
        x, length = rng.uniform(20, 520), rng.uniform(40, 95)
        bend, phase = rng.uniform(5, 10), rng.uniform(0, 6)
        pts = [(x + bend * math.sin(t / 16 + phase), FLOOR + 10 + t)
               for t in range(0, int(length) + 1, 10)]
        out.append(f'<path d="{smooth(pts)}" fill="none" stroke="{colour}" stroke-width="3.5" '
                   f'stroke-linecap="round" opacity="0.75"/>')
        mx, my = pts[len(pts) // 2]
        out.append(f'<path d="M {f1(mx)} {f1(my)} q {f1(rng.choice((-1, 1)) * 14)} 8 '
                   f'{f1(rng.choice((-1, 1)) * 18)} 24" fill="none" stroke="{colour}" '
                   f'stroke-width="2.5" stroke-linecap="round" opacity="0.75"/>')
    return "".join(out)


def ripples(rng, colour, count, opacity=0.5):
    """Wind lines in sand or snow."""
    out = []
    for _ in range(count):
        x, y = rng.uniform(-10, 500), rng.uniform(FLOOR + 24, GROUND_FLAT - 8)
        w = rng.uniform(30, 70)
        out.append(f'<path d="M {f1(x)} {f1(y)} q {f1(w / 2)} -6 {f1(w)} 0" fill="none" '
                   f'stroke="{colour}" stroke-width="2.5" stroke-linecap="round" '
                   f'opacity="{opacity}"/>')
    return "".join(out)


def stones(rng, count, colour, light, dark):
    """Bigger stones set in the ground, lit from above."""
    def make(x, y, r):
        rx, ry = r.uniform(10, 17), r.uniform(6, 10)
        return (f'<ellipse cx="{f1(x)}" cy="{f1(y + 2)}" rx="{f1(rx)}" ry="{f1(ry)}" '
                f'fill="{dark}"/>'
                f'<ellipse cx="{f1(x)}" cy="{f1(y)}" rx="{f1(rx)}" ry="{f1(ry)}" fill="{colour}"/>'
                f'<ellipse cx="{f1(x - rx * 0.3)}" cy="{f1(y - ry * 0.35)}" rx="{f1(rx * 0.45)}" '
                f'ry="{f1(ry * 0.3)}" fill="{light}" opacity="0.8"/>')
    return scatter(rng, count, FLOOR + 40, GROUND_FLAT - 12, make)


def grass_tufts(rng, colour, count):
    def make(x, y, r):
        return (f'<path d="M {f1(x - 6)} {f1(y)} q 2 -10 -2 -14 q 6 4 6 12 q 1 -10 6 -16 '
                f'q 1 10 -1 18 q 4 -6 9 -8 q -3 6 -4 8 Z" fill="{colour}"/>')
    return scatter(rng, count, FLOOR + 30, GROUND_FLAT - 12, make)


def glints(rng, colour, count):
    return scatter(rng, count, FLOOR + 24, GROUND_FLAT - 8,
                   lambda x, y, r: sparkle(x, y, r.uniform(3, 6), colour, 0.8))


# --- The scenes --------------------------------------------------------------------------------

def day_sky(rng):
    out = [sky("s", "#3EA6F2", [(0.45, "#7CC8FA"), (0.85, "#C4EBFF"), (1, "#E4F6FF")])]
    out.append(glow("sun", 430, 170, 120, "#FFF6C8", 0.9))
    out.append('<circle cx="430" cy="170" r="46" fill="#FFF3A6"/>'
               '<circle cx="430" cy="170" r="38" fill="#FFE45C"/>')
    for x, y, s, o in ((120, 130, 1.25, 0.95), (400, 300, 0.9, 0.9), (150, 420, 0.75, 0.85),
                       (440, 470, 0.6, 0.8), (90, 540, 0.5, 0.75), (330, 560, 0.45, 0.7)):
        out.append(cloud(x, y, s, "#FFFFFF", "#D6EEFF", o))
    out.append(balloon(86, 470, 0.8, "#FF6B6B", "#FFD23F"))
    out.append(balloon(470, 530, 0.5, "#7C6BFF", "#7FE0C8"))
    for x, y in ((250, 380), (275, 366), (300, 386)):
        out.append(f'<path d="M {x - 9} {y} q 4.5 -6 9 0 q 4.5 -6 9 0" fill="none" '
                   f'stroke="{INK}" stroke-width="2" stroke-linecap="round" opacity="0.5"/>')
    out.append(SCENERY)
    out.append(f'<path d="{ridge(rng, 700, 26, 830)}" fill="#A9DCC2"/>')
    hill = ridge_points(rng, 745, 22)
    for x in (60, 175, 360, 480):
        out.append(round_tree(x, height_at(hill, x) + 6, rng.uniform(48, 62), "#5DB65A", "#8AD97A"))
    out.append(f'<path d="{smooth(hill)} L 620 830 L -40 830 Z" fill="#7ACC5C"/>')
    out.append("</g>")
    out.append(ground_body(rng, "g", "#7A5232", "#5E3E27", FLOOR + 14))
    out.append(roots(rng, "#4A3020"))
    out.append(stones(rng, 5, "#9A7A5C", "#C9AC8C", "#4A3020"))
    out.append(tufted_edge(rng, FLOOR - 2, "#5DBB47", highlight="#9BE37A"))
    out.append(scatter(rng, 22, FLOOR + 34, GROUND_FLAT - 10, pebble("#916544", "#B98A62")))
    return "\n".join(out)


def sunset(rng):
    out = [sky("s", "#4B3591", [(0.3, "#9A4A9A"), (0.62, "#F06C7C"), (0.85, "#FFA26B"),
                                (1, "#FFD38A")])]
    out.append(SCENERY)
    out.append(glow("sun", 270, 700, 230, "#FFE3A0", 0.75))
    out.append('<circle cx="270" cy="700" r="92" fill="#FFE7A3"/>'
               '<circle cx="270" cy="700" r="80" fill="#FFCF6E"/>')
    for x, y, s in ((110, 260, 1.0), (420, 380, 0.85), (170, 480, 0.6), (460, 530, 0.5)):
        out.append(cloud(x, y, s, "#FF9DA8", "#E0698C", 0.8))
    out.append(f'<path d="{ridge(rng, 690, 30, 830)}" fill="#B45A86"/>')
    near = ridge_points(rng, 745, 24)
    out.append(f'<path d="{smooth(near)} L 620 830 L -40 830 Z" fill="#7B3A73"/>')
    for x in (40, 120, 440, 505):
        base = height_at(near, x) + 8
        h = rng.uniform(70, 100)
        out.append(round_tree(x, base, h, "#5E2B62", "#7A3C78", "#4E2352"))
    out.append("</g>")
    out.append(ground_body(rng, "g", "#6A3566", "#4A2450", FLOOR + 14))
    out.append(grass_tufts(rng, "#7E3F78", 14))
    out.append(stones(rng, 4, "#6E3C6A", "#9A6494", "#3E1E44"))
    out.append(tufted_edge(rng, FLOOR - 2, "#8A4577", highlight="#FF9E7A"))
    out.append(scatter(rng, 14, FLOOR + 34, GROUND_FLAT - 10, pebble("#5A2A58", "#87507F")))
    return "\n".join(out)


def starry_night(rng):
    out = [sky("s", "#0E1236", [(0.5, "#222868"), (0.85, "#3E3A8C"), (1, "#5A4BA0")])]
    out.append('<path d="M -40 520 Q 200 300 580 120 L 580 240 Q 240 420 -40 640 Z" '
               'fill="#6A6AD0" opacity="0.12"/>')
    out.append(starfield(rng, 110, 60, 590, ("#FFFFFF", "#FFF3B0", "#CFE0FF")))
    out.append(glow("moon", 400, 190, 110, "#FFF7CF", 0.45))
    out.append('<circle cx="400" cy="190" r="44" fill="#FFF4C4"/>'
               '<circle cx="420" cy="178" r="40" fill="#1E2560"/>')
    out.append('<path d="M 90 250 L 170 212" stroke="#FFFFFF" stroke-width="3" '
               'stroke-linecap="round" opacity="0.8"/>'
               + sparkle(172, 211, 8, "#FFFFFF"))
    out.append(SCENERY)
    out.append(f'<path d="{ridge(rng, 690, 32, 830)}" fill="#2C3276"/>')
    near = ridge_points(rng, 748, 20)
    houses = []
    for x in (70, 150, 400, 470):
        base = height_at(near, x) + 4
        w, h = rng.uniform(34, 44), rng.uniform(28, 36)
        houses.append(
            f'<rect x="{f1(x - w / 2)}" y="{f1(base - h)}" width="{f1(w)}" height="{f1(h)}" '
            f'fill="#1B1F52"/><path d="M {f1(x - w / 2 - 5)} {f1(base - h)} L {f1(x)} '
            f'{f1(base - h - 20)} L {f1(x + w / 2 + 5)} {f1(base - h)} Z" fill="#161A45"/>'
            f'<rect x="{f1(x - 7)}" y="{f1(base - h + 8)}" width="10" height="10" rx="2" '
            f'fill="#FFD466"/>'
            f'<rect x="{f1(x + 6)}" y="{f1(base - h + 8)}" width="8" height="10" rx="2" '
            f'fill="#FFB84D" opacity="0.8"/>')
    out.extend(houses)
    for x in (25, 230, 300, 520):
        out.append(pine(x, height_at(near, x) + 8, rng.uniform(60, 80), "#171C4A"))
    out.append(f'<path d="{smooth(near)} L 620 830 L -40 830 Z" fill="#1F2558"/>')
    out.append("</g>")
    out.append(ground_body(rng, "g", "#222A66", "#161B47", FLOOR + 14))
    out.append(grass_tufts(rng, "#2C3680", 16))
    out.append(glints(rng, "#8C9CFF", 10))
    out.append(tufted_edge(rng, FLOOR - 2, "#2F3C86", highlight="#5C6BC8"))
    out.append(scatter(rng, 12, 450, 680, lambda x, y, r: (
        f'<circle cx="{f1(x)}" cy="{f1(y)}" r="2.2" fill="#FFF27A" opacity="0.9"/>'
        f'<circle cx="{f1(x)}" cy="{f1(y)}" r="6" fill="#FFF27A" opacity="0.18"/>')))
    return "\n".join(out)


def meadow(rng):
    out = [sky("s", "#5DBDF5", [(0.5, "#9AD8FA"), (0.9, "#DDF4FF"), (1, "#F1FBFF")])]
    for x, y, s, o in ((140, 200, 0.95, 0.9), (420, 340, 0.75, 0.85), (110, 450, 0.55, 0.8),
                       (430, 530, 0.45, 0.75)):
        out.append(cloud(x, y, s, "#FFFFFF", "#DDF1FF", o))
    out.append(SCENERY)
    out.append(f'<path d="{ridge(rng, 690, 20, 830)}" fill="#B6E3A0"/>')
    for x in range(-10, 560, 38):
        out.append(round_tree(x + rng.uniform(-8, 8), 712 + rng.uniform(-6, 6),
                              rng.uniform(34, 48), "#7CC36A", "#A4DE8E", "#7E6A4E"))
    out.append(f'<path d="{ridge(rng, 740, 14, 830)}" fill="#8ED36A"/>')
    # A wooden fence running across the field.
    posts = "".join(f'<rect x="{x}" y="748" width="9" height="42" rx="2" fill="#C98F5A"/>'
                    f'<rect x="{x}" y="748" width="9" height="5" rx="2" fill="#E2B07C"/>'
                    for x in range(-4, 560, 56))
    out.append(f'<rect x="0" y="758" width="{W}" height="7" fill="#B37B4A"/>'
               f'<rect x="0" y="775" width="{W}" height="7" fill="#B37B4A"/>{posts}')
    out.append(f'<rect y="782" width="{W}" height="30" fill="#73C455"/>')
    out.append(scatter(rng, 26, 700, 795, flower(("#FFFFFF", "#FF8FB8", "#FFD84D", "#C9A7FF"))))
    for x, y, c in ((120, 500, "#FF8FB8"), (410, 420, "#FFD84D")):
        out.append(f'<g transform="translate({x} {y}) rotate(-12)">'
                   f'<ellipse cx="-7" cy="-4" rx="8" ry="6" fill="{c}"/>'
                   f'<ellipse cx="7" cy="-4" rx="8" ry="6" fill="{c}"/>'
                   f'<ellipse cx="-5" cy="5" rx="5" ry="4" fill="{c}"/>'
                   f'<ellipse cx="5" cy="5" rx="5" ry="4" fill="{c}"/>'
                   f'<rect x="-1.5" y="-8" width="3" height="16" rx="1.5" fill="{INK}"/></g>')
    out.append("</g>")
    out.append(ground_body(rng, "g", "#4FAE3F", "#3C8F31", FLOOR + 14))
    out.append(tufted_edge(rng, FLOOR - 2, "#62C44A", highlight="#A6EA80"))
    out.append(grass_tufts(rng, "#46A336", 22))
    out.append(scatter(rng, 34, FLOOR + 30, GROUND_FLAT - 10,
                       flower(("#FFFFFF", "#FFD84D", "#FF8FB8"))))
    return "\n".join(out)


def ocean(rng):
    out = [sky("s", "#3AA4F2", [(0.45, "#79CBF8"), (0.78, "#C8EEFF"), (1, "#EAF9FF")])]
    for x, y, s in ((130, 210, 0.9), (420, 330, 0.7), (200, 470, 0.5)):
        out.append(cloud(x, y, s, "#FFFFFF", "#D4EEFF", 0.9))
    out.append(SCENERY)
    out.append('<path d="M 360 612 Q 410 585 470 612 Z" fill="#7DBF8A"/>')
    out.append(f"<defs>{linear('sea', [(0, '#1F8FE0'), (1, '#52C6F2')])}</defs>"
               f'<rect y="612" width="{W}" height="150" fill="url(#sea)"/>')
    for i, y in enumerate(range(630, 750, 22)):
        for x in range(-20 + (i % 2) * 40, 560, 80):
            out.append(f'<path d="M {x} {y} q 12 -6 24 0" fill="none" stroke="#FFFFFF" '
                       f'stroke-width="2.5" stroke-linecap="round" opacity="0.55"/>')
    out.append('<g transform="translate(150 604)"><path d="M -30 4 L 30 4 L 22 16 L -22 16 Z" '
               'fill="#F25F5C"/><path d="M 0 2 L 0 -50 L 26 0 Z" fill="#FFFFFF"/>'
               '<path d="M -3 -2 L -3 -40 L -22 -2 Z" fill="#FFE29A"/></g>')
    for x, y in ((300, 420), (330, 405), (80, 380)):
        out.append(f'<path d="M {x - 10} {y} q 5 -6 10 0 q 5 -6 10 0" fill="none" '
                   f'stroke="{INK}" stroke-width="2" stroke-linecap="round" opacity="0.6"/>')
    out.append(wavy_edge(rng, 752, "#FFFFFF", 3, 30, 12))
    out.append(f'<rect y="760" width="{W}" height="60" fill="#F6DCA0"/>')
    out.append(wavy_edge(rng, 758, "#E9C785", 2, 40, 6))
    # A leaning palm at the right edge, clear of the middle of the field.
    trunk = "M 520 800 Q 500 700 470 610"
    out.append(f'<path d="{trunk}" fill="none" stroke="#A8794E" stroke-width="16" '
               f'stroke-linecap="round"/>'
               f'<path d="{trunk}" fill="none" stroke="#C79A66" stroke-width="16" '
               f'stroke-dasharray="4 12" stroke-linecap="butt"/>')
    for a in (-150, -110, -60, -20, 20):
        out.append(f'<path d="M 470 610 q {f1(60 * math.cos(math.radians(a)))} '
                   f'{f1(60 * math.sin(math.radians(a)) - 10)} '
                   f'{f1(110 * math.cos(math.radians(a)))} '
                   f'{f1(110 * math.sin(math.radians(a)) + 30)} q '
                   f'{f1(-40 * math.cos(math.radians(a)))} '
                   f'{f1(-40 * math.sin(math.radians(a)) - 20)} '
                   f'{f1(-110 * math.cos(math.radians(a)))} '
                   f'{f1(-110 * math.sin(math.radians(a)) - 30)} Z" '
                   f'fill="#3FA85A"/>')
    out.append('<circle cx="462" cy="618" r="8" fill="#7A5232"/>'
               '<circle cx="476" cy="620" r="8" fill="#6A4528"/>')
    out.append("</g>")
    out.append(ground_body(rng, "g", "#F0CD84", "#DDAE5E", FLOOR + 12))
    out.append(ripples(rng, "#C99A4E", 16, 0.45))
    out.append(wavy_edge(rng, FLOOR, "#F6D891", 2.5, 50, 16))
    out.append(f'<rect y="{FLOOR}" width="{W}" height="3" fill="#FFF1C4" opacity="0.8"/>')

    def shell(x, y, r):
        if r.random() < 0.3:
            return (f'<polygon points="{star_points(x, y, 8, 3.5, 5, r.uniform(0, 1))}" '
                    f'fill="#FF8A65"/>')
        return (f'<path d="M {f1(x - 6)} {f1(y + 3)} Q {f1(x)} {f1(y - 10)} {f1(x + 6)} '
                f'{f1(y + 3)} Z" '
                f'fill="#FFE3D1"/>')
    out.append(scatter(rng, 14, FLOOR + 34, GROUND_FLAT - 12, shell))
    out.append(scatter(rng, 30, FLOOR + 20, GROUND_FLAT - 5, lambda x, y, r: (
        f'<circle cx="{f1(x)}" cy="{f1(y)}" r="1.6" fill="#C99A4E" opacity="0.6"/>')))
    return "\n".join(out)


def desert(rng):
    out = [sky("s", "#3F9FE0", [(0.5, "#86CCEF"), (0.85, "#FFE2A8"), (1, "#FFD48A")])]
    out.append(glow("sun", 120, 230, 110, "#FFF2B8", 0.8))
    out.append('<circle cx="120" cy="230" r="42" fill="#FFE680"/>')
    out.append(SCENERY)
    out.append('<path d="M 300 690 L 318 620 L 390 620 L 404 690 Z" fill="#E7A06A"/>'
               '<path d="M 400 690 L 410 650 L 470 650 L 486 690 Z" fill="#E09662"/>'
               '<path d="M 20 690 L 34 640 L 84 640 L 96 690 Z" fill="#EBAA76"/>')
    out.append(f'<path d="{ridge(rng, 705, 16, 830)}" fill="#F4C07A"/>')
    dune = ridge_points(rng, 752, 20, step=80)
    out.append(f'<path d="{smooth(dune)} L 620 830 L -40 830 Z" fill="#EFA955"/>')

    def cactus(x, base, h):
        c, d = "#4FAE5A", "#3E9048"
        return (f'<rect x="{f1(x - 9)}" y="{f1(base - h)}" width="18" height="{f1(h)}" rx="9" '
                f'fill="{c}"/>'
                f'<path d="M {f1(x - 9)} {f1(base - h * 0.45)} h -14 q -6 0 -6 -6 v '
                f'-{f1(h * 0.25)}" '
                f'fill="none" stroke="{c}" stroke-width="12" stroke-linecap="round"/>'
                f'<path d="M {f1(x + 9)} {f1(base - h * 0.6)} h 12 q 6 0 6 -6 v -{f1(h * 0.2)}" '
                f'fill="none" stroke="{c}" stroke-width="12" stroke-linecap="round"/>'
                f'<rect x="{f1(x - 2)}" y="{f1(base - h + 8)}" width="4" height="{f1(h - 14)}" '
                f'rx="2" '
                f'fill="{d}"/>'
                f'<circle cx="{f1(x)}" cy="{f1(base - h + 2)}" r="5" fill="#FF7FA8"/>')
    for x in (60, 470):
        out.append(cactus(x, height_at(dune, x) + 10, rng.uniform(64, 80)))
    out.append(cactus(505, 790, 42))
    out.append("</g>")
    out.append(ground_body(rng, "g", "#E8A24C", "#CF8A3A", FLOOR + 12))
    out.append(ripples(rng, "#B8742E", 18, 0.4))
    out.append(stones(rng, 4, "#C98A4A", "#E8B27A", "#9A5E2A"))
    out.append(wavy_edge(rng, FLOOR, "#F2B45E", 2, 60, 16))
    out.append(f'<rect y="{FLOOR}" width="{W}" height="3" fill="#FFD894" opacity="0.8"/>')
    out.append(scatter(rng, 14, FLOOR + 34, GROUND_FLAT - 10, pebble("#C07C3A", "#E2A862")))
    return "\n".join(out)


def forest(rng):
    out = [sky("s", "#7CCDE6", [(0.55, "#B4E6DA"), (0.9, "#E2F5CC"), (1, "#F2FADA")])]
    for x in (60, 200, 330):
        out.append(f'<path d="M {x} 0 L {x + 70} 0 L {x + 250} 800 L {x + 150} 800 Z" '
                   f'fill="#FFFFFF" opacity="0.12"/>')
    out.append(SCENERY)
    for x in range(-20, 570, 34):
        out.append(pine(x, 712 + rng.uniform(-8, 8), rng.uniform(90, 130), "#9ACFB2"))
    out.append(f'<rect y="700" width="{W}" height="130" fill="#9ACFB2"/>')
    for x in range(-10, 570, 46):
        out.append(pine(x + rng.uniform(-10, 10), 752 + rng.uniform(-6, 6),
                        rng.uniform(110, 150), "#5FAE7E", "#4E9A6C"))
    out.append(f'<rect y="745" width="{W}" height="90" fill="#5FAE7E"/>')
    for x in (18, 92, 450, 524):
        out.append(pine(x, 800, rng.uniform(190, 230), "#3D8A5C", "#327A4F"))

    def mushroom(x, y, rng):
        s = rng.uniform(0.8, 1.2)
        return (f'<g transform="translate({f1(x)} {f1(y)}) scale({s:.2f})">'
                f'<rect x="-3.5" y="-10" width="7" height="11" rx="3" fill="#FFF4E0"/>'
                f'<path d="M -12 -8 Q 0 -24 12 -8 Z" fill="#F2544E"/>'
                f'<circle cx="-4" cy="-13" r="2.2" fill="#FFFFFF"/>'
                f'<circle cx="4" cy="-11" r="1.8" fill="#FFFFFF"/></g>')
    out.append("</g>")
    out.append(ground_body(rng, "g", "#6B4A30", "#523722", FLOOR + 14))
    out.append(roots(rng, "#3E2A1A", 7))
    out.append(stones(rng, 5, "#8A8A7A", "#B8B8A8", "#3E2A1A"))
    out.append(tufted_edge(rng, FLOOR - 2, "#4FA04A", highlight="#88D27A"))
    out.append(scatter(rng, 5, FLOOR - 2, FLOOR + 2, mushroom, 150, 390))
    out.append(scatter(rng, 14, FLOOR + 34, GROUND_FLAT - 10, pebble("#7E5A3C", "#A27A56")))
    return "\n".join(out)


def snowfield(rng):
    out = [sky("s", "#86C8F2", [(0.5, "#B9E2FA"), (0.9, "#E8F6FF"), (1, "#F4FBFF")])]
    for x, y, s in ((120, 230, 0.85), (430, 380, 0.65)):
        out.append(cloud(x, y, s, "#FFFFFF", "#DCEFFC", 0.9))
    out.append(SCENERY)
    for cx, top, w, c in ((140, 520, 220, "#C9DDF0"), (400, 480, 260, "#BCD3EC"),
                          (270, 580, 200, "#D5E6F5")):
        out.append(f'<path d="M {cx - w} 720 L {cx} {top} L {cx + w} 720 Z" fill="{c}"/>'
                   f'<path d="M {cx} {top} L {cx + w * 0.3} {top + 70} L {cx + w * 0.14} '
                   f'{top + 60} '
                   f'L {cx} {top + 84} L {cx - w * 0.14} {top + 62} L {cx - w * 0.3} {top + 70} Z" '
                   f'fill="#FFFFFF"/>'
                   f'<path d="M {cx} {top} L {cx + w} 720 L {cx + w * 0.45} 720 Z" fill="#A9C4E2" '
                   f'opacity="0.45"/>')
    near = ridge_points(rng, 745, 14)
    for x in (30, 100, 440, 510, 470):
        out.append(pine(x, height_at(near, x) + 8, rng.uniform(70, 100), "#3E7F72", "#336B60",
                        "#FFFFFF"))
    out.append(f'<path d="{smooth(near)} L 620 830 L -40 830 Z" fill="#EAF4FC"/>')
    # A small snowman at the side.
    out.append(f'<g transform="translate(96 790)"><circle cx="0" cy="-14" r="16" fill="#FFFFFF"/>'
               f'<circle cx="0" cy="-40" r="11" fill="#FFFFFF"/>'
               f'<circle cx="-4" cy="-43" r="1.6" fill="{INK}"/><circle cx="4" cy="-43" r="1.6" '
               f'fill="{INK}"/><path d="M 0 -39 l 9 2 l -9 2 Z" fill="#FF8A3D"/>'
               f'<rect x="-11" y="-31" width="22" height="4" rx="2" fill="#E8494F"/></g>')
    out.append(starfield(rng, 50, 60, 680, ("#FFFFFF",), 0.0))
    out.append("</g>")
    out.append(ground_body(rng, "g", "#DCEBF7", "#C0D6EA", FLOOR + 12))
    out.append(ripples(rng, "#A9C4E2", 14, 0.55))
    out.append(glints(rng, "#FFFFFF", 12))
    out.append(wavy_edge(rng, FLOOR - 2, "#FFFFFF", 3, 36, 18))
    out.append(f'<rect y="{FLOOR + 12}" width="{W}" height="4" fill="#B8CFE6" opacity="0.6"/>')
    out.append(scatter(rng, 16, FLOOR + 34, GROUND_FLAT - 10, lambda x, y, r: (
        f'<ellipse cx="{f1(x)}" cy="{f1(y)}" rx="{f1(r.uniform(8, 16))}" ry="3" fill="#FFFFFF" '
        f'opacity="0.6"/>')))
    return "\n".join(out)


def volcano(rng):
    out = [sky("s", "#24102E", [(0.45, "#4A1634"), (0.8, "#8E2A34"), (1, "#C8502E")])]
    out.append(starfield(rng, 30, 60, 380, ("#FFD0A0",), 0.05))
    for x, y, s in ((110, 250, 1.1), (420, 200, 0.9), (300, 380, 0.7)):
        out.append(cloud(x, y, s, "#5A2440", "#40182F", 0.8))
    out.append(SCENERY)
    out.append(glow("lava", 300, 560, 150, "#FF7A2A", 0.55))
    out.append('<path d="M 80 760 L 250 560 Q 300 545 350 560 L 520 760 Z" fill="#3A1F2E"/>'
               '<path d="M 300 553 L 350 560 L 520 760 L 420 760 Z" fill="#2C1624"/>'
               '<path d="M 258 562 Q 300 548 342 562 Q 300 574 258 562 Z" fill="#FFB23D"/>'
               '<path d="M 282 566 Q 270 620 290 660 Q 300 700 280 760 L 296 760 '
               'Q 316 700 302 650 Q 292 610 300 567 Z" fill="#FF7A1A"/>'
               '<path d="M 320 566 Q 340 630 372 690 L 384 690 Q 350 620 330 565 Z" '
               'fill="#FF9A2A"/>')
    for x, y, sc in ((300, 505, 0.75), (262, 440, 0.6), (318, 380, 0.5)):
        out.append(cloud(x, y, sc, "#5A3048", None, 0.75))
    out.append(f'<path d="{ridge(rng, 750, 16, 830)}" fill="#2A1722"/>')
    out.append(scatter(rng, 24, 420, 780, lambda x, y, r: (
        f'<circle cx="{f1(x)}" cy="{f1(y)}" r="{r.uniform(1.2, 2.8):.2f}" fill="#FFB347" '
        f'opacity="{r.uniform(0.5, 1):.2f}"/>')))
    out.append("</g>")
    out.append(ground_body(rng, "g", "#3A2630", "#261920", FLOOR + 12))
    out.append(stones(rng, 6, "#4A3440", "#6A5060", "#1A1016"))
    jag = [(x, FLOOR + (rng.uniform(-4, 2) if x % 40 else -5)) for x in range(-20, W + 40, 20)]
    out.append(f'<path d="M -20 {FLOOR + 24} ' + " ".join(f"L {x} {f1(y)}" for x, y in jag)
               + f' L {W + 40} {FLOOR + 24} Z" fill="#4A3340"/>')
    for _ in range(6):
        x = rng.uniform(20, 520)
        y = rng.uniform(FLOOR + 30, GROUND_FLAT - 20)
        out.append(f'<path d="M {f1(x)} {f1(y)} l {f1(rng.uniform(10, 22))} '
                   f'{f1(rng.uniform(-6, 6))} '
                   f'l {f1(rng.uniform(8, 18))} {f1(rng.uniform(-8, 8))}" fill="none" '
                   f'stroke="#FF8A2A" stroke-width="3" stroke-linecap="round" opacity="0.85"/>')
    return "\n".join(out)


def candy_land(rng):
    out = [sky("s", "#C8A8FF", [(0.45, "#FFB8DE"), (0.85, "#FFE0F0"), (1, "#FFF2F8")])]
    for x, y, s in ((130, 210, 1.0), (420, 330, 0.8), (150, 450, 0.6), (440, 510, 0.5)):
        out.append(cloud(x, y, s, "#FFFFFF", "#FFD0EA", 0.9))
    out.append(SCENERY)
    out.append(f'<path d="{ridge(rng, 700, 26, 830, step=70)}" fill="#A8F0D6"/>')
    hill = ridge_points(rng, 748, 20, step=70)

    def lollipop(x, base, h, a, b):
        r = h * 0.28
        swirl = "".join(f'<circle cx="{f1(x)}" cy="{f1(base - h + r)}" r="{f1(r * k)}" fill="none" '
                        f'stroke="{b}" stroke-width="{f1(r * 0.16)}"/>' for k in (0.35, 0.7))
        return (f'<rect x="{f1(x - 3)}" y="{f1(base - h + r)}" width="6" height="{f1(h - r)}" '
                f'rx="3" fill="#FFFFFF"/>'
                f'<circle cx="{f1(x)}" cy="{f1(base - h + r)}" r="{f1(r)}" fill="{a}"/>{swirl}')

    def cane(x, base, h):
        return (f'<path d="M {f1(x)} {base} L {f1(x)} {f1(base - h)} q 0 -18 16 -18 q 16 0 16 18" '
                f'fill="none" stroke="#FFFFFF" stroke-width="9" stroke-linecap="round"/>'
                f'<path d="M {f1(x)} {base} L {f1(x)} {f1(base - h)} q 0 -18 16 -18 q 16 0 16 18" '
                f'fill="none" stroke="#F2545B" stroke-width="9" stroke-dasharray="7 7"/>')
    out.append(lollipop(60, height_at(hill, 60) + 8, 110, "#FF7FB2", "#FFFFFF"))
    out.append(lollipop(475, height_at(hill, 475) + 8, 130, "#7FD6FF", "#FFFFFF"))
    out.append(cane(140, height_at(hill, 140) + 8, 60))
    out.append(cane(400, height_at(hill, 400) + 8, 50))
    out.append(f'<path d="{smooth(hill)} L 620 830 L -40 830 Z" fill="#FF9FCB"/>')
    for x in range(-20, 560, 40):
        out.append(f'<path d="M {x} 830 L {x + 20} {f1(height_at(hill, x + 20) + 4)}" '
                   f'stroke="#FFFFFF" stroke-width="8" opacity="0.3"/>')
    for x, c in ((200, "#9AE66E"), (330, "#FFD84D"), (250, "#B68CFF")):
        out.append(f'<path d="M {x - 14} 800 Q {x - 14} 774 {x} 774 Q {x + 14} 774 {x + 14} 800 Z" '
                   f'fill="{c}"/><ellipse cx="{x - 5}" cy="782" rx="4" ry="3" fill="#FFFFFF" '
                   f'opacity="0.6"/>')
    out.append("</g>")
    out.append(ground_body(rng, "g", "#F6C793", "#E4A872", FLOOR + 12, bands=0))
    # Cake layers: cream, jam, cream.
    for y, fill, h in ((FLOOR + 62, "#FFF4E6", 12), (FLOOR + 116, "#FF7AA8", 15),
                       (FLOOR + 168, "#FFF4E6", 12)):
        phase = rng.uniform(0, 6)
        top = [(x, y + 4 * math.sin(x / 40 + phase)) for x in range(-20, W + 40, 20)]
        bottom = [(x, yy + h) for x, yy in reversed(top)]
        out.append(f'<path d="{smooth(top)} L {f1(bottom[0][0])} {f1(bottom[0][1])} '
                   f'{smooth(bottom).replace("M", "L", 1)} Z" fill="{fill}"/>')
    drips = [f"M -10 {FLOOR - 4}"]
    x = -10
    while x < W + 10:
        w = rng.uniform(24, 40)
        depth = rng.uniform(8, 22)
        drips.append(f"L {f1(x + w * 0.3)} {FLOOR + 8} Q {f1(x + w * 0.5)} {f1(FLOOR + 8 + depth)} "
                     f"{f1(x + w * 0.7)} {FLOOR + 8} L {f1(x + w)} {FLOOR + 8}")
        x += w
    drips.append(f"L {W + 10} {FLOOR - 4} Z")
    out.append(f'<rect y="{FLOOR - 6}" width="{W}" height="16" fill="#FF8FC0"/>'
               f'<path d="{" ".join(drips)}" fill="#FF8FC0"/>'
               f'<rect y="{FLOOR - 6}" width="{W}" height="4" fill="#FFC2DE"/>')
    out.append(scatter(rng, 40, FLOOR - 2, FLOOR + 8, lambda x, y, r: (
        f'<rect x="{f1(x)}" y="{f1(y)}" width="7" height="2.6" rx="1.3" '
        f'fill="{r.choice(("#FFFFFF", "#7FD6FF", "#FFE066", "#9AE66E"))}" '
        f'transform="rotate({r.randint(0, 179)} {f1(x + 3.5)} {f1(y + 1.3)})"/>')))
    out.append(scatter(rng, 12, FLOOR + 44, GROUND_FLAT - 10, lambda x, y, r: (
        f'<circle cx="{f1(x)}" cy="{f1(y)}" r="{r.uniform(2, 3.5):.1f}" fill="#D08F5C" '
        f'opacity="0.6"/>')))
    return "\n".join(out)


def moon_base(rng):
    out = [sky("s", "#080C22", [(0.6, "#141A3C"), (1, "#27305A")])]
    out.append(starfield(rng, 130, 50, 600, ("#FFFFFF", "#CFE0FF", "#FFE8B0")))
    earth = radial("earth", [(0, "#7FD0FF"), (0.7, "#2F86D8"), (1, "#1D5CA8")], 0.4, 0.35, 0.7)
    out.append(f"<defs>{earth}</defs>"
               '<circle cx="410" cy="220" r="58" fill="url(#earth)"/>'
               '<path d="M 372 196 q 18 -20 38 -6 q 8 16 -10 22 q -20 2 -28 -16 Z" fill="#5CCB7A"/>'
               '<path d="M 420 240 q 22 -6 30 12 q -10 20 -30 10 Z" fill="#5CCB7A"/>'
               '<ellipse cx="392" cy="200" rx="22" ry="8" fill="#FFFFFF" opacity="0.4"/>'
               '<circle cx="410" cy="220" r="62" fill="none" stroke="#9FD4FF" stroke-width="5" '
               'opacity="0.25"/>')
    out.append(SCENERY)
    out.append(f'<path d="{ridge(rng, 705, 34, 830, step=50)}" fill="#3E4670"/>')
    near = ridge_points(rng, 752, 10)
    # Domes of the base, with a blinking mast.
    for x, r in ((110, 44), (175, 28)):
        base = height_at(near, x) + 4
        out.append(f'<path d="M {x - r} {f1(base)} A {r} {r} 0 0 1 {x + r} {f1(base)} Z" '
                   f'fill="#8FD0FF" opacity="0.55"/>'
                   f'<path d="M {x - r} {f1(base)} A {r} {r} 0 0 1 {x + r} {f1(base)}" fill="none" '
                   f'stroke="#C9E8FF" stroke-width="3"/>'
                   f'<path d="M {x - r * 0.6} {f1(base - r * 0.55)} A {r * 0.8} {r * 0.8} 0 0 1 '
                   f'{x - r * 0.05} {f1(base - r * 0.8)}" fill="none" stroke="#FFFFFF" '
                   f'stroke-width="3" opacity="0.6"/>'
                   f'<rect x="{x - r - 4}" y="{f1(base - 6)}" width="{2 * r + 8}" height="8" '
                   f'fill="#6A7399"/>')
    mast = height_at(near, 455)
    out.append(f'<rect x="452" y="{f1(mast - 90)}" width="6" height="90" fill="#8C93B5"/>'
               f'<path d="M 430 {f1(mast - 80)} Q 455 {f1(mast - 60)} 480 {f1(mast - 80)}" '
               f'fill="none" stroke="#C0C6E0" stroke-width="5"/>'
               f'<circle cx="455" cy="{f1(mast - 94)}" r="5" fill="#FF5A5A"/>'
               f'<circle cx="455" cy="{f1(mast - 94)}" r="12" fill="#FF5A5A" opacity="0.25"/>')
    out.append(f'<path d="{smooth(near)} L 620 830 L -40 830 Z" fill="#6A7194"/>')
    out.append("</g>")
    out.append(ground_body(rng, "g", "#8B91AC", "#6C7290", FLOOR + 12))
    out.append(stones(rng, 5, "#9CA2BC", "#C9CEE0", "#50566E"))
    out.append(wavy_edge(rng, FLOOR, "#A3A9C2", 2, 70, 16))
    out.append(f'<rect y="{FLOOR}" width="{W}" height="3" fill="#C9CEE0" opacity="0.8"/>')
    out.append(scatter(rng, 13, FLOOR + 36, GROUND_FLAT - 14, lambda x, y, r: (
        f'<ellipse cx="{f1(x)}" cy="{f1(y)}" rx="{f1(r.uniform(10, 20))}" '
        f'ry="{f1(r.uniform(3.5, 6))}" '
        f'fill="#5E6482"/><ellipse cx="{f1(x)}" cy="{f1(y + 1.5)}" rx="{f1(r.uniform(7, 9))}" '
        f'ry="2.5" '
        f'fill="#737A99"/>')))
    return "\n".join(out)


def jungle(rng):
    out = [sky("s", "#4FBFA8", [(0.5, "#9EE3C0"), (0.88, "#E2F7CC"), (1, "#F0FBD6")])]
    out.append(SCENERY)
    # A far cliff with a waterfall and its mist.
    out.append('<path d="M 250 720 L 262 600 Q 300 560 360 572 Q 400 580 410 620 L 420 720 Z" '
               'fill="#7FBF9A"/>'
               '<path d="M 300 575 Q 330 570 350 576 L 352 720 L 298 720 Z" fill="#DDF6FF"/>'
               '<path d="M 310 580 L 310 720 M 325 578 L 326 720 M 340 578 L 341 720" '
               'stroke="#FFFFFF" stroke-width="3" opacity="0.8"/>'
               '<ellipse cx="325" cy="716" rx="52" ry="12" fill="#FFFFFF" opacity="0.75"/>')
    for x in range(-10, 560, 44):
        out.append(f'<circle cx="{f1(x + rng.uniform(-8, 8))}" '
                   f'cy="{f1(700 + rng.uniform(-12, 8))}" '
                   f'r="{f1(rng.uniform(32, 44))}" fill="#7CC48A"/>')
    out.append(f'<rect y="700" width="{W}" height="130" fill="#7CC48A"/>')
    for x in range(-20, 560, 52):
        out.append(f'<circle cx="{f1(x + rng.uniform(-8, 8))}" '
                   f'cy="{f1(748 + rng.uniform(-10, 6))}" '
                   f'r="{f1(rng.uniform(34, 46))}" fill="#4FA566"/>')
    out.append(f'<rect y="748" width="{W}" height="80" fill="#4FA566"/>')

    def leaf(x, y, length, angle, colour, vein):
        a = math.radians(angle)
        ex, ey = x + length * math.cos(a), y + length * math.sin(a)
        nx, ny = -math.sin(a) * length * 0.28, math.cos(a) * length * 0.28
        mx, my = (x + ex) / 2, (y + ey) / 2
        return (f'<path d="M {f1(x)} {f1(y)} Q {f1(mx + nx)} {f1(my + ny)} {f1(ex)} {f1(ey)} '
                f'Q {f1(mx - nx)} {f1(my - ny)} {f1(x)} {f1(y)} Z" fill="{colour}"/>'
                f'<path d="M {f1(x)} {f1(y)} L {f1(ex)} {f1(ey)}" stroke="{vein}" stroke-width="2" '
                f'opacity="0.6"/>')
    # Tall trees at both edges, their crowns and hanging vines framing the field.
    for side, x0 in ((1, 18), (-1, 522)):
        out.append(f'<path d="M {x0 - 14} 820 Q {x0 + side * 6} 560 {x0 - side * 4} 300 L '
                   f'{x0 + 14} 300 '
                   f'Q {x0 + side * 26} 560 {x0 + 14} 820 Z" fill="#7A5A3A"/>')
        for i, (angle, length, y) in enumerate(((-20, 120, 300), (10, 110, 320), (-50, 100, 290),
                                                (35, 95, 330), (-5, 80, 350))):
            a = angle if side == 1 else 180 - angle
            out.append(leaf(x0, y, length, a, "#2F8A4E" if i % 2 == 0 else "#3FA35E", "#1F6B3A"))
        for j, (dx, length) in enumerate(((30, 170), (62, 120), (90, 210))):
            x = x0 + side * dx
            pts = [(x + 6 * math.sin(t / 30), 320 + t) for t in range(0, length + 1, 15)]
            out.append(f'<path d="{smooth(pts)}" fill="none" stroke="#3A8A4A" stroke-width="3"/>')
            for t in range(20, length, 34):
                vx, vy = x + 6 * math.sin(t / 30), 320 + t
                out.append(f'<ellipse cx="{f1(vx + side * 5)}" cy="{f1(vy)}" rx="6" ry="3.5" '
                           f'fill="#4FB060" transform="rotate({side * 30} {f1(vx + side * 5)} '
                           f'{f1(vy)})"/>')
    for side, x0 in ((1, -10), (-1, 550)):
        for i, (angle, length, y) in enumerate(((-40, 130, 790), (-15, 150, 760), (-65, 110, 800),
                                                (10, 120, 720), (-30, 90, 690))):
            a = angle if side == 1 else 180 - angle
            colour = "#2F8A4E" if i % 2 == 0 else "#3AA05C"
            out.append(leaf(x0, y, length, a, colour, "#1F6B3A"))
    for x, y in ((120, 700), (430, 680)):
        out.append(f'<g transform="translate({x} {y})">' + "".join(
            f'<ellipse cx="{f1(9 * math.cos(a))}" cy="{f1(9 * math.sin(a))}" rx="10" ry="6" '
            f'fill="#FF5C8A" transform="rotate({f1(math.degrees(a))} {f1(9 * math.cos(a))} '
            f'{f1(9 * math.sin(a))})"/>'
            for a in (i * math.tau / 5 for i in range(5)))
            + '<circle r="4" fill="#FFE066"/></g>')
    # A parrot on the left crown.
    out.append('<g transform="translate(92 338)"><path d="M -8 0 Q -10 -22 4 -26 Q 16 -24 14 -8 '
               'Q 12 10 2 22 L -4 40 L -8 20 Z" fill="#E8494F"/>'
               '<path d="M 2 -4 Q 14 4 6 22 Q -2 12 2 -4 Z" fill="#3D8FEF"/>'
               '<path d="M 12 -20 Q 22 -18 18 -10 Q 14 -12 12 -14 Z" fill="#FFD23F"/>'
               f'<circle cx="6" cy="-18" r="2.5" fill="{INK}"/></g>')
    out.append("</g>")
    out.append(ground_body(rng, "g", "#5E4028", "#48301E", FLOOR + 14))
    out.append(roots(rng, "#342216", 8))
    out.append(stones(rng, 4, "#7E7A66", "#ABA88E", "#342216"))
    out.append(tufted_edge(rng, FLOOR - 2, "#3E9A45", 11, 16, "#7AD36A"))
    out.append(scatter(rng, 14, FLOOR + 34, GROUND_FLAT - 10, pebble("#6E4C32", "#93704F")))
    return "\n".join(out)


def aurora(rng):
    out = [sky("s", "#061529", [(0.45, "#0C2C44"), (0.85, "#174A5E"), (1, "#24606E")])]
    out.append(starfield(rng, 90, 50, 560, ("#FFFFFF", "#CFF5FF")))
    for gid, base, colour, amp, width in (("a1", 250, "#5CFFB4", 60, 90),
                                          ("a2", 330, "#9C7CFF", 50, 70),
                                          ("a3", 200, "#5CE1FF", 40, 50)):
        pts = ridge_points(rng, base, amp, step=60, waves=(1.0, 1.7))
        top = smooth([(x, y - width) for x, y in pts])
        bottom_pts = list(reversed(pts))
        d = top + " " + smooth(bottom_pts).replace("M", "L", 1) + " Z"
        out.append(f"<defs>{linear(gid, [(0, colour, 0), (0.6, colour, 0.45), (1, colour, 0)])}"
                   f"</defs><path d=\"{d}\" fill=\"url(#{gid})\"/>")
    out.append(SCENERY)
    for cx, top, w in ((110, 560, 200), (400, 520, 230), (260, 610, 170)):
        out.append(f'<path d="M {cx - w} 740 L {cx} {top} L {cx + w} 740 Z" fill="#1E3C58"/>'
                   f'<path d="M {cx} {top} L {cx + w * 0.28} {top + 60} L {cx + w * 0.1} '
                   f'{top + 52} '
                   f'L {cx} {top + 70} L {cx - w * 0.12} {top + 54} L {cx - w * 0.28} {top + 60} '
                   f'Z" '
                   f'fill="#CFE6F5"/>')
    near = ridge_points(rng, 752, 12)
    for x in (25, 85, 150, 420, 480, 530):
        out.append(pine(x, height_at(near, x) + 8, rng.uniform(70, 100), "#0F2A3E", None,
                        "#A9CBE0", "#0B1F2E"))
    out.append(f'<path d="{smooth(near)} L 620 830 L -40 830 Z" fill="#9FC1D8"/>')
    out.append("</g>")
    out.append(ground_body(rng, "g", "#93B6CF", "#6F93AE", FLOOR + 12))
    out.append(ripples(rng, "#6F93AE", 14, 0.5))
    out.append(glints(rng, "#E6F6FF", 12))
    out.append(wavy_edge(rng, FLOOR - 2, "#C4DDEE", 3, 36, 18))
    out.append(f'<rect y="{FLOOR - 1}" width="{W}" height="3" fill="#E6F3FB" opacity="0.7"/>')
    return "\n".join(out)


def neon_city(rng):
    out = [sky("s", "#160A38", [(0.45, "#341262"), (0.82, "#7A2486"), (1, "#B8348E")])]
    out.append(starfield(rng, 60, 50, 450, ("#FFFFFF", "#FFC8F0")))
    out.append(SCENERY)
    out.append(f"<defs>{linear('sun', [(0, '#FFE066'), (1, '#FF4FA8')])}</defs>"
               '<circle cx="270" cy="600" r="120" fill="url(#sun)"/>'
               + "".join(f'<rect x="140" y="{y}" width="260" height="{h}" fill="#7A2486"/>'
                         for y, h in ((610, 5), (632, 7), (656, 9), (682, 11), (708, 14))))
    buildings = []
    x = -10
    while x < W + 10:
        w = rng.uniform(40, 70)
        h = rng.uniform(90, 230) if not 180 < x < 330 else rng.uniform(60, 110)
        top = 760 - h
        buildings.append(f'<rect x="{f1(x)}" y="{f1(top)}" width="{f1(w - 4)}" '
                         f'height="{f1(h + 50)}" '
                         f'fill="#22104A"/>')
        colour = rng.choice(("#4FF3FF", "#FF5FD2", "#FFE066"))
        for wy in range(int(top) + 14, 750, 20):
            for wx in range(int(x) + 8, int(x + w) - 12, 14):
                if rng.random() < 0.45:
                    buildings.append(f'<rect x="{wx}" y="{wy}" width="6" height="9" '
                                     f'fill="{colour}" opacity="{rng.uniform(0.5, 0.95):.2f}"/>')
        buildings.append(f'<rect x="{f1(x)}" y="{f1(top)}" width="{f1(w - 4)}" height="3" '
                         f'fill="{colour}" opacity="0.9"/>')
        x += w
    out.extend(buildings)
    out.append('<rect x="40" y="610" width="90" height="30" rx="8" fill="none" stroke="#FF5FD2" '
               'stroke-width="4"/><rect x="40" y="610" width="90" height="30" rx="8" fill="none" '
               'stroke="#FF5FD2" stroke-width="12" opacity="0.25"/>'
               '<circle cx="455" cy="600" r="16" fill="none" stroke="#4FF3FF" stroke-width="4"/>'
               '<circle cx="455" cy="600" r="16" fill="none" stroke="#4FF3FF" stroke-width="12" '
               'opacity="0.25"/>')
    out.append(f'<rect y="760" width="{W}" height="60" fill="#2A1256"/>')
    out.append("</g>")
    out.append(ground_body(rng, "g", "#2A1256", "#1C0B3C", FLOOR, bands=0))
    lines = []
    for i in range(-9, 10):
        lines.append(f'<path d="M {270 + i * 30} {FLOOR} L {270 + i * 90} {GROUND_FLAT - 5}" '
                     f'stroke="#FF4FD8" stroke-width="2" opacity="0.55"/>')
    for y in (FLOOR + 16, FLOOR + 38, FLOOR + 66):
        lines.append(f'<rect y="{y}" width="{W}" height="2" fill="#FF4FD8" opacity="0.5"/>')
    out.extend(lines)
    out.append(f'<rect y="{FLOOR - 3}" width="{W}" height="5" fill="#4FF3FF"/>'
               f'<rect y="{FLOOR - 8}" width="{W}" height="15" fill="#4FF3FF" opacity="0.25"/>')
    return "\n".join(out)


def galaxy(rng):
    out = [sky("s", "#0E0828", [(0.5, "#26105A"), (0.85, "#3E1A72"), (1, "#54278A")])]
    for gid, x, y, r, c in (("n1", 150, 300, 220, "#FF5FC8"), ("n2", 420, 480, 200, "#5FA8FF"),
                            ("n3", 260, 640, 180, "#B05FFF")):
        out.append(glow(gid, x, y, r, c, 0.35))
    out.append(starfield(rng, 140, 50, 670, ("#FFFFFF", "#FFD6F5", "#CFE0FF"), 0.15))
    arms = []
    for k in range(2):
        pts = []
        for i in range(30):
            t = i / 29 * 2.6
            r = 6 + t * 26
            a = t * 2.2 + k * math.pi
            pts.append((390 + r * math.cos(a), 210 + r * math.sin(a) * 0.45))
        arms.append(f'<path d="{smooth(pts)}" fill="none" stroke="#E8D6FF" stroke-width="7" '
                    f'stroke-linecap="round" opacity="0.5"/>')
    out.append(glow("core", 390, 210, 60, "#FFF0FF", 0.8) + "".join(arms))
    out.append(f"<defs>{radial('planet', [(0, '#FFC98A'), (1, '#E2724E')], 0.35, 0.3, 0.8)}</defs>"
               '<ellipse cx="120" cy="540" rx="74" ry="20" fill="none" stroke="#FFE2B0" '
               'stroke-width="7" opacity="0.8" transform="rotate(-15 120 540)"/>'
               '<circle cx="120" cy="540" r="44" fill="url(#planet)"/>'
               '<path d="M 49 550 A 74 20 -15 0 0 195 512" fill="none" stroke="#FFE2B0" '
               'stroke-width="7" opacity="0.9"/>'
               '<circle cx="470" cy="570" r="16" fill="#7FE0C8"/>'
               '<circle cx="465" cy="565" r="6" fill="#FFFFFF" opacity="0.35"/>')
    out.append(ground_body(rng, "g", "#4A2F8A", "#2E1A5C", FLOOR + 12))
    out.append(glints(rng, "#8CF0FF", 12))
    jag = [(x, FLOOR + (rng.uniform(-3, 3) if x % 60 else -4)) for x in range(-20, W + 40, 30)]
    out.append(f'<path d="M -20 {FLOOR + 24} ' + " ".join(f"L {x} {f1(y)}" for x, y in jag)
               + f' L {W + 40} {FLOOR + 24} Z" fill="#6A48B8"/>')
    out.append(f'<rect y="{FLOOR}" width="{W}" height="3" fill="#A58CF0" opacity="0.7"/>')
    for x in (40, 110, 430, 505):
        h = rng.uniform(22, 38)
        out.append(f'<path d="M {x - 8} {FLOOR + 2} L {x - 3} {f1(FLOOR - h)} L {x + 4} '
                   f'{f1(FLOOR - h - 6)} L {x + 9} {FLOOR + 2} Z" fill="#7FE8FF"/>'
                   f'<path d="M {x - 3} {f1(FLOOR - h)} L {x + 4} {f1(FLOOR - h - 6)} L {x + 1} '
                   f'{FLOOR + 2} L {x - 8} {FLOOR + 2} Z" fill="#C8F6FF"/>'
                   + glow(f"c{x}", x, FLOOR - h / 2, 30, "#7FE8FF", 0.3))
    out.append(scatter(rng, 10, FLOOR + 36, GROUND_FLAT - 12, pebble("#3B2572", "#5C3FA0")))
    return "\n".join(out)


# Per background index (the background table's rows): the drawing, the far colour above the
# picture (its flat sky), the ground colour below it, and the tint of the shade that hangs from
# the top edge behind the score.
SCENES = {
    1: {"theme": "day sky", "draw": day_sky, "sky": "#3EA6F2", "ground": "#5E3E27",
        "shade": "#1D3A6B", "shadeAlpha": 0.22},
    2: {"theme": "sunset", "draw": sunset, "sky": "#4B3591", "ground": "#4A2450",
        "shade": "#1E1240", "shadeAlpha": 0.35},
    3: {"theme": "starry night", "draw": starry_night, "sky": "#0E1236", "ground": "#161B47",
        "shade": "#000000", "shadeAlpha": 0.35},
    4: {"theme": "meadow", "draw": meadow, "sky": "#5DBDF5", "ground": "#3C8F31",
        "shade": "#1D3A6B", "shadeAlpha": 0.22},
    5: {"theme": "ocean", "draw": ocean, "sky": "#3AA4F2", "ground": "#DDAE5E",
        "shade": "#103A6B", "shadeAlpha": 0.22},
    6: {"theme": "desert", "draw": desert, "sky": "#3F9FE0", "ground": "#CF8A3A",
        "shade": "#1D3A6B", "shadeAlpha": 0.22},
    7: {"theme": "forest", "draw": forest, "sky": "#7CCDE6", "ground": "#523722",
        "shade": "#163E3A", "shadeAlpha": 0.35},
    8: {"theme": "snowfield", "draw": snowfield, "sky": "#86C8F2", "ground": "#C0D6EA",
        "shade": "#FFFFFF", "shadeAlpha": 0.45},
    9: {"theme": "volcano", "draw": volcano, "sky": "#24102E", "ground": "#261920",
        "shade": "#000000", "shadeAlpha": 0.35},
    10: {"theme": "candy land", "draw": candy_land, "sky": "#C8A8FF", "ground": "#E4A872",
         "shade": "#5A2A8A", "shadeAlpha": 0.22},
    11: {"theme": "moon base", "draw": moon_base, "sky": "#080C22", "ground": "#6C7290",
         "shade": "#000000", "shadeAlpha": 0.35},
    12: {"theme": "jungle", "draw": jungle, "sky": "#5FC7B0", "ground": "#48301E",
         "shade": "#0F3A30", "shadeAlpha": 0.35},
    13: {"theme": "aurora", "draw": aurora, "sky": "#061529", "ground": "#6F93AE",
         "shade": "#000000", "shadeAlpha": 0.35},
    14: {"theme": "neon city", "draw": neon_city, "sky": "#160A38", "ground": "#1C0B3C",
         "shade": "#000000", "shadeAlpha": 0.35},
    15: {"theme": "galaxy", "draw": galaxy, "sky": "#0E0828", "ground": "#2E1A5C",
         "shade": "#000000", "shadeAlpha": 0.35},
}

# The picture is rasterised at this many pixels per page unit (the template scales it back).
PICTURE_SCALE = 1.5


def scene_body(index):
    """The drawing of background `index` on the 540 × 960 page, always the same."""
    return SCENES[index]["draw"](random.Random(7000 + index))


def background(index):
    return svg_page(scene_body(index), round(W * PICTURE_SCALE), round(H * PICTURE_SCALE))


def svg_page(body, width, height):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {W} {H}">\n{body}\n</svg>\n')


def fill():
    """A white square, tinted by the renderer: the far colour and the ground below the picture."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
            '\n<rect width="16" height="16" fill="#FFFFFF"/>\n</svg>\n')


def shade():
    """The shade hanging from the top edge: white, opaque at the top, fading out downwards."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="400" '
            'viewBox="0 0 16 400">\n<defs>'
            + linear("d", [(0, "#FFFFFF", 1), (0.3, "#FFFFFF", 0.75), (0.65, "#FFFFFF", 0.25),
                           (1, "#FFFFFF", 0)])
            + '</defs>\n<rect width="16" height="400" fill="url(#d)"/>\n</svg>\n')


# --- Skin cards (the background screen's carousel) ---------------------------------------------

CARD_W, CARD_H = 320, 400  # interface units; the card textures are drawn at CARD_SCALE
CARD_SCALE = 1.5


def skin_card(index, locked):
    """The card of background `index`: the scene in a rounded frame; `locked` is its grey look."""
    inner_w, inner_h = CARD_W - 28, CARD_H - 28
    s = inner_w / W
    top = FLOOR + 60 - inner_h / s
    grey = ""
    if locked:
        grey = ('<filter id="grey" x="0" y="0" width="1" height="1">'
                '<feColorMatrix type="saturate" values="0.1"/>'
                '<feComponentTransfer><feFuncR type="linear" slope="0.6" intercept="0.08"/>'
                '<feFuncG type="linear" slope="0.6" intercept="0.08"/>'
                '<feFuncB type="linear" slope="0.6" intercept="0.1"/></feComponentTransfer>'
                '</filter>')
    grey_use = ' filter="url(#grey)"' if locked else ""
    body = (f'<defs><clipPath id="window"><rect x="14" y="14" width="{inner_w}" height="{inner_h}" '
            f'rx="26"/></clipPath>{grey}</defs>'
            f'<rect x="4" y="10" width="{CARD_W - 8}" height="{CARD_H - 12}" rx="36" fill="{INK}" '
            f'opacity="0.3"/>'
            f'<rect x="4" y="4" width="{CARD_W - 8}" height="{CARD_H - 12}" rx="36" fill="#FFFFFF" '
            f'stroke="{INK}" stroke-width="6"/>'
            f'<g clip-path="url(#window)"><g{grey_use}>'
            f'<g transform="translate(14 14) scale({s:.5f}) translate(0 {-top:.2f})">'
            f'{scene_body(index)}</g></g></g>'
            f'<rect x="14" y="14" width="{inner_w}" height="{inner_h}" rx="26" fill="none" '
            f'stroke="{INK}" stroke-width="3" opacity="0.5"/>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{round(CARD_W * CARD_SCALE)}" '
            f'height="{round(CARD_H * CARD_SCALE)}" viewBox="0 0 {CARD_W} {CARD_H}">\n{body}\n'
            f'</svg>\n')


def twinkle():
    """A golden four-pointed sparkle for the shine around an earned card."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">\n'
            f"<defs>{radial('h', [(0, '#FFF8D0', 0.9), (1, '#FFE27A', 0)])}</defs>"
            '<circle cx="48" cy="48" r="46" fill="url(#h)"/>'
            + sparkle(48, 48, 40, "#FFE27A") + sparkle(48, 48, 24, "#FFFFFF") + "\n</svg>\n")


def pictures():
    for index in SCENES:
        yield f"bg_{index}", background(index)
        yield f"ui_skin_{index}", skin_card(index, False)
        yield f"ui_skin_{index}_gray", skin_card(index, True)
    yield "bg_fill", fill()
    yield "bg_shade", shade()
    yield "ui_twinkle", twinkle()
