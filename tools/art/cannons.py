"""The twelve cannons, drawn part by part at 200 pixels per world unit (the templates show them
at half scale in the world and at full size in the shop).

The parts line up in the cannon's own frame, world units with the origin on the floor under
the cannon's middle (see PARTS): three wheels in a row, the hull over them with its domed head
on top, and the barrel standing up out of the head, its muzzle at MUZZLE. Cannons that fire
missiles carry a launcher on each shoulder, at LAUNCHERS.
"""

from shapes import INK, f1, linear, radial, star_points

PX = 200  # pixels per world unit

# Where each part's picture is centred (world units) and its size in pixels.
PARTS = {
    "body": {"center": (0.0, 0.72), "size": (480, 200)},
    "barrel": {"center": (0.0, 1.0), "size": (88, 200)},
    "wheel": {"size": (96, 96)},
    "shield": {"center": (0.0, 0.74), "size": (520, 420)},
}
WHEELS = {"Wheel_L": (-0.6, 0.23), "Wheel_C": (0.0, 0.23), "Wheel_R": (0.6, 0.23)}
MUZZLE = (0.0, 1.4)
LAUNCHERS = {"guideMissile1": (-0.78, 1.0), "guideMissile2": (0.78, 1.0)}
# The box that a ball must touch to hit the cannon: the hull and the wheels, not the head.
COLLIDER = {"size": (1.7, 0.95), "offset": (0.0, 0.5)}


def body_px(x, y):
    """World point of the cannon's frame → pixel of the body picture."""
    cx, cy = PARTS["body"]["center"]
    w, h = PARTS["body"]["size"]
    return w / 2 + (x - cx) * PX, h / 2 - (y - cy) * PX


# Per cannon: colours (main, light, dark), hull shape, head shape, barrel style, decoration,
# eyes, wheel rim and spokes. Missile cannons (4, 6, 8, 9, 10, 11, 12 in the cannon table)
# have launchers.
CANNONS = {
    1: {"name": "blue", "colours": ("#4F8FE0", "#A6D0FF", "#2C5A9E"), "hull": "round",
        "head": "dome", "barrel": "rings", "deco": "stripe", "eyes": "round", "rim": "#C9D6F2",
        "spokes": 3},
    2: {"name": "red racer", "colours": ("#E8494F", "#FFA3A0", "#A3222E"), "hull": "wedge",
        "head": "low", "barrel": "flared", "deco": "racing", "eyes": "brave", "rim": "#FFE0A0",
        "spokes": 5},
    3: {"name": "green tank", "colours": ("#3FB56A", "#9AEBB3", "#1F7542"), "hull": "box",
        "head": "turret", "barrel": "thick", "deco": "rivets", "eyes": "square", "rim": "#D6E6C8",
        "spokes": 4},
    4: {"name": "bee", "colours": ("#F5C913", "#FFF09A", "#B88E00"), "hull": "round",
        "head": "dome", "barrel": "rings", "deco": "bee", "eyes": "big", "rim": "#FFE066",
        "spokes": 3, "launchers": "#FFE066"},
    5: {"name": "orange", "colours": ("#F28C28", "#FFCB8A", "#B0560C"), "hull": "bulb",
        "head": "dome", "barrel": "flared", "deco": "sun", "eyes": "happy", "rim": "#FFF0C0",
        "spokes": 5},
    6: {"name": "ice", "colours": ("#5CC8F0", "#D2F4FF", "#2A86B8"), "hull": "wedge",
        "head": "glass", "barrel": "crystal", "deco": "ice", "eyes": "sparkle", "rim": "#FFFFFF",
        "spokes": 6, "launchers": "#BDEBFF"},
    7: {"name": "robot", "colours": ("#8C9AB8", "#D6DDEE", "#58637E"), "hull": "box",
        "head": "robot", "barrel": "thick", "deco": "bolts", "eyes": "visor", "rim": "#F2C94C",
        "spokes": 4},
    8: {"name": "submarine", "colours": ("#1EB8B0", "#9AF2EA", "#0E7A76"), "hull": "bulb",
        "head": "glass", "barrel": "periscope", "deco": "portholes", "eyes": "round",
        "rim": "#FFD24A", "spokes": 3, "launchers": "#FFD24A"},
    9: {"name": "dragon", "colours": ("#E8553A", "#FFB09A", "#A32A1A"), "hull": "wedge",
        "head": "horns", "barrel": "flared", "deco": "flames", "eyes": "brave", "rim": "#FFD24A",
        "spokes": 5, "launchers": "#7A2A1A"},
    10: {"name": "wizard", "colours": ("#9B5DE5", "#D8BEFF", "#5E2FA0"), "hull": "round",
         "head": "hat", "barrel": "rings", "deco": "stars", "eyes": "sleepy", "rim": "#FFE27A",
         "spokes": 5, "launchers": "#FFE27A"},
    11: {"name": "golden king", "colours": ("#F5B92E", "#FFF0A8", "#B07A00"), "hull": "bulb",
         "head": "crown", "barrel": "rings", "deco": "gems", "eyes": "cool", "rim": "#E8494F",
         "spokes": 6, "launchers": "#E8494F"},
    12: {"name": "royal", "colours": ("#5B6CFF", "#BFC8FF", "#2E3AA8"), "hull": "round",
         "head": "dome", "barrel": "crystal", "deco": "wings", "eyes": "sparkle",
         "rim": "#FFE27A", "spokes": 6, "launchers": "#FFE27A"},
}


def hull_path(shape):
    """The hull outline in body pixels: from x 16 to 384, y 70 (top) to 186 (bottom)."""
    if shape == "wedge":
        return ("M 60 70 L 340 70 Q 360 70 370 86 L 388 150 Q 392 184 360 184 L 40 184 Q 8 184 12 "
                "150 L 30 86 Q 40 70 60 70 Z")
    if shape == "box":
        return ("M 30 72 L 370 72 Q 386 72 386 88 L 386 168 Q 386 184 370 184 L 30 184 Q 14 184 "
                "14 168 L 14 88 Q 14 72 30 72 Z")
    if shape == "bulb":
        return ("M 70 72 L 330 72 Q 392 76 392 132 Q 392 184 340 184 L 60 184 Q 8 184 8 132 Q 8 "
                "76 70 72 Z")
    return ("M 50 72 L 350 72 Q 384 72 386 106 L 388 150 Q 388 184 354 184 L 46 184 Q 12 184 12 "
            "150 L 14 106 Q 16 72 50 72 Z")


def head(shape, main, light, dark):
    """The head on top of the hull, centred at (200, 72); the barrel rises behind it."""
    grad = f"<defs>{radial('headg', [(0, light), (0.75, main), (1, dark)], 0.38, 0.3, 0.75)}</defs>"
    if shape == "turret":
        return grad + (f'<rect x="132" y="14" width="136" height="76" rx="22" fill="url(#headg)" '
                       f'stroke="{INK}" stroke-width="6"/>')
    if shape == "low":
        return grad + (f'<path d="M 128 82 Q 130 22 200 20 Q 270 22 272 82 Z" fill="url(#headg)" '
                       f'stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>')
    if shape == "robot":
        return grad + (f'<rect x="136" y="12" width="128" height="78" rx="14" fill="url(#headg)" '
                       f'stroke="{INK}" stroke-width="6"/>'
                       f'<rect x="120" y="38" width="16" height="28" rx="5" fill="{dark}" '
                       f'stroke="{INK}" stroke-width="4"/>'
                       f'<rect x="264" y="38" width="16" height="28" rx="5" fill="{dark}" '
                       f'stroke="{INK}" stroke-width="4"/>')
    if shape == "glass":
        glass = radial("headg", [(0, "#FFFFFF", 0.95), (0.6, light, 0.85), (1, main, 0.9)],
                       0.38, 0.3, 0.75)
        return (f"<defs>{glass}</defs>"
                f'<path d="M 134 84 A 66 66 0 0 1 266 84 Z" fill="url(#headg)" stroke="{INK}" '
                f'stroke-width="6" stroke-linejoin="round"/>'
                f'<path d="M 160 44 A 44 44 0 0 1 196 26" fill="none" stroke="#FFFFFF" '
                f'stroke-width="7" stroke-linecap="round"/>')
    if shape == "horns":
        return grad + (f'<path d="M 150 40 Q 128 14 124 -2 Q 150 8 166 28 Z" fill="#FFF0D0" '
                       f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
                       f'<path d="M 250 40 Q 272 14 276 -2 Q 250 8 234 28 Z" fill="#FFF0D0" '
                       f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
                       f'<path d="M 134 84 A 66 66 0 0 1 266 84 Z" fill="url(#headg)" '
                       f'stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>')
    if shape == "hat":
        # A wizard's hat brim around the head; the barrel stands where its tip would be.
        return grad + (f'<path d="M 134 84 A 66 66 0 0 1 266 84 Z" fill="url(#headg)" '
                       f'stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
                       f'<path d="M 146 40 Q 200 56 254 40 L 262 52 Q 200 72 138 52 Z" '
                       f'fill="#FFD23F" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>')
    if shape == "crown":
        crown = "M 140 34 L 150 4 L 172 24 L 200 -2 L 228 24 L 250 4 L 260 34 Z"
        return grad + (f'<path d="M 134 84 A 66 66 0 0 1 266 84 Z" fill="url(#headg)" '
                       f'stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>'
                       f'<path d="{crown}" fill="#FFD23F" stroke="{INK}" stroke-width="5" '
                       f'stroke-linejoin="round"/>'
                       f'<circle cx="150" cy="6" r="5" fill="#E8494F" stroke="{INK}" '
                       f'stroke-width="2.5"/>'
                       f'<circle cx="250" cy="6" r="5" fill="#3D8FEF" stroke="{INK}" '
                       f'stroke-width="2.5"/>'
                       f'<circle cx="200" cy="22" r="7" fill="#4CC46A" stroke="{INK}" '
                       f'stroke-width="3"/>')
    return grad + (f'<path d="M 134 84 A 66 66 0 0 1 266 84 Z" fill="url(#headg)" stroke="{INK}" '
                   f'stroke-width="6" stroke-linejoin="round"/>')


def eyes(style):
    """The face on the head: eyes at y 52, 26 pixels either side of the middle."""
    l, r, y = 174, 226, 54
    if style == "visor":
        return (f'<rect x="154" y="40" width="92" height="26" rx="13" fill="#2A3050" '
                f'stroke="{INK}" '
                f'stroke-width="4"/><rect x="164" y="48" width="30" height="10" rx="5" '
                f'fill="#5CF2FF"/>'
                f'<rect x="206" y="48" width="30" height="10" rx="5" fill="#5CF2FF"/>')
    if style == "cool":
        return (f'<path d="M 156 46 L 244 46 L 240 62 Q 224 72 208 62 L 200 54 L 192 62 '
                f'Q 176 72 160 62 Z" fill="#2A3050" stroke="{INK}" stroke-width="3" '
                f'stroke-linejoin="round"/><path d="M 168 52 L 178 52" stroke="#FFFFFF" '
                f'stroke-width="3" stroke-linecap="round"/>'
                f'<path d="M 186 74 Q 200 80 214 74" fill="none" stroke="{INK}" stroke-width="4" '
                f'stroke-linecap="round"/>')
    if style in ("happy", "sleepy"):
        curve = "Q {x} {y2} {x2} {y}" if style == "happy" else "Q {x} {y3} {x2} {y}"
        parts = []
        for cx in (l, r):
            c = curve.format(x=cx, y=y, y2=y - 14, y3=y + 10, x2=cx + 11)
            parts.append(f'<path d="M {cx - 11} {y} {c}" fill="none" stroke="{INK}" '
                         f'stroke-width="5" stroke-linecap="round"/>')
        parts.append(f'<ellipse cx="{l - 16}" cy="{y + 16}" rx="8" ry="5" fill="#FF6F91" '
                     f'opacity="0.5"/>'
                     f'<ellipse cx="{r + 16}" cy="{y + 16}" rx="8" ry="5" fill="#FF6F91" '
                     f'opacity="0.5"/>')
        return "".join(parts)
    size = {"big": (13, 15), "square": (10, 11)}.get(style, (10, 12))
    parts = []
    for cx in (l, r):
        if style == "square":
            parts.append(f'<rect x="{cx - size[0]}" y="{y - size[1]}" width="{2 * size[0]}" '
                         f'height="{2 * size[1]}" rx="6" fill="#FFFFFF" stroke="{INK}" '
                         f'stroke-width="3"/>')
        else:
            parts.append(f'<ellipse cx="{cx}" cy="{y}" rx="{size[0]}" ry="{size[1]}" '
                         f'fill="#FFFFFF" '
                         f'stroke="{INK}" stroke-width="3"/>')
        parts.append(f'<circle cx="{cx + 2}" cy="{y + 1}" r="{size[0] * 0.55:.1f}" fill="{INK}"/>'
                     f'<circle cx="{cx + 4}" cy="{y - 3}" r="2.4" fill="#FFFFFF"/>')
        if style == "sparkle":
            parts.append(f'<circle cx="{cx - 1}" cy="{y + 5}" r="1.5" fill="#FFFFFF"/>')
    if style == "brave":
        parts.append(f'<path d="M {l - 14} {y - 20} L {l + 10} {y - 12}" stroke="{INK}" '
                     f'stroke-width="5" stroke-linecap="round"/>'
                     f'<path d="M {r + 14} {y - 20} L {r - 10} {y - 12}" stroke="{INK}" '
                     f'stroke-width="5" stroke-linecap="round"/>')
    parts.append(f'<path d="M 192 74 Q 200 80 208 74" fill="none" stroke="{INK}" stroke-width="4" '
                 f'stroke-linecap="round"/>')
    return "".join(parts)


def decoration(deco, main, light, dark):
    """What the hull carries, over its colour; the hull's visible band is y 72 to about 150."""
    if deco == "stripe":
        return (f'<rect x="34" y="104" width="332" height="16" rx="8" fill="#FFFFFF" '
                f'opacity="0.9"/>'
                f'<rect x="34" y="104" width="332" height="16" rx="8" fill="none" stroke="{INK}" '
                f'stroke-width="3"/>')
    if deco == "racing":
        return ('<path d="M 40 96 L 360 96 L 352 112 L 48 112 Z" fill="#FFFFFF"/>'
                f'<circle cx="300" cy="128" r="20" fill="#FFFFFF" stroke="{INK}" stroke-width="3"/>'
                f'<path d="M 296 118 L 302 116 L 302 140" fill="none" stroke="{INK}" '
                f'stroke-width="4" '
                f'stroke-linecap="round" stroke-linejoin="round"/>')
    if deco == "rivets":
        return "".join(f'<circle cx="{x}" cy="{y}" r="5" fill="{dark}" stroke="{INK}" '
                       f'stroke-width="2"/>'
                       for x in (36, 364) for y in (92, 130)) + (
            f'<rect x="60" y="100" width="280" height="30" rx="6" fill="{dark}" opacity="0.35"/>')
    if deco == "bee":
        return "".join(f'<rect x="{x}" y="74" width="26" height="108" fill="#3A3F55"/>'
                       for x in (90, 160, 214, 284))
    if deco == "sun":
        return "".join(f'<path d="M {x} 84 Q {x + 10} 130 {x} 176" fill="none" stroke="{dark}" '
                       f'stroke-width="5" opacity="0.5" stroke-linecap="round"/>'
                       for x in (80, 140, 260, 320)) + (
            f'<polygon points="{star_points(200, 122, 22, 10)}" fill="#FFE45C" stroke="{INK}" '
            f'stroke-width="3" stroke-linejoin="round"/>')
    if deco == "ice":
        return "".join(f'<polygon points="{x},{y - 14} {x + 8},{y} {x},{y + 14} {x - 8},{y}" '
                       f'fill="#FFFFFF" opacity="0.85"/>'
                       for x, y in ((70, 112), (330, 112), (112, 130), (288, 130))) + (
            f'<path d="M 40 96 Q 200 110 360 96" fill="none" stroke="#FFFFFF" stroke-width="6" '
            f'opacity="0.7" stroke-linecap="round"/>')
    if deco == "bolts":
        return (f'<rect x="44" y="92" width="312" height="44" rx="10" fill="{dark}" opacity="0.4"/>'
                + "".join(f'<circle cx="{x}" cy="114" r="7" fill="{light}" stroke="{INK}" '
                          f'stroke-width="2.5"/>'
                          f'<path d="M {x - 4} 114 L {x + 4} 114" stroke="{INK}" stroke-width="2"/>'
                          for x in (70, 130, 270, 330))
                + f'<rect x="176" y="100" width="48" height="28" rx="6" fill="#2A3050"/>'
                  f'<circle cx="188" cy="114" r="4" fill="#5CF2FF"/><circle cx="212" cy="114" '
                  f'r="4" fill="#FF5A5A"/>')
    if deco == "portholes":
        return "".join(f'<circle cx="{x}" cy="114" r="16" fill="#BDF6FF" stroke="{INK}" '
                       f'stroke-width="4"/>'
                       f'<path d="M {x - 8} 108 A 10 10 0 0 1 {x} 102" fill="none" '
                       f'stroke="#FFFFFF" '
                       f'stroke-width="3" stroke-linecap="round"/>' for x in (80, 140, 260, 320))
    if deco == "flames":
        return "".join(f'<path d="M {x} 150 Q {x - 22} 120 {x - 6} 96 Q {x + 2} 116 {x + 12} 100 '
                       f'Q {x + 26} 124 {x} 150 Z" fill="#FFD23F" stroke="{INK}" stroke-width="3" '
                       f'stroke-linejoin="round"/>' for x in (80, 320)) + (
            f'<path d="M 120 100 L 280 100" stroke="{light}" stroke-width="6" '
            f'stroke-linecap="round" opacity="0.6"/>')
    if deco == "stars":
        return "".join(f'<polygon points="{star_points(x, y, r, r * 0.45)}" fill="#FFE27A" '
                       f'stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
                       for x, y, r in ((76, 112, 16), (326, 118, 14), (130, 134, 9),
                                       (270, 96, 9))) + (
            f'<path d="M 214 120 A 16 16 0 1 1 214 148 A 12 12 0 1 0 214 120 Z" fill="#FFE27A" '
            f'stroke="{INK}" stroke-width="2.5"/>')
    if deco == "gems":
        return (f'<rect x="34" y="100" width="332" height="24" rx="12" fill="#FFE58A" '
                f'stroke="{INK}" stroke-width="3"/>'
                + "".join(f'<path d="M {x} 102 L {x + 10} 112 L {x} 122 L {x - 10} 112 Z" '
                          f'fill="{c}" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
                          for x, c in ((90, "#E8494F"), (200, "#4CC46A"), (310, "#3D8FEF"))))
    if deco == "wings":
        return (f'<rect x="34" y="104" width="332" height="14" rx="7" fill="#FFE27A" '
                f'stroke="{INK}" stroke-width="3"/>'
                f'<path d="M 200 96 L 214 112 L 200 128 L 186 112 Z" fill="#FF6FB5" stroke="{INK}" '
                f'stroke-width="3" stroke-linejoin="round"/>')
    return ""


def wings(light):
    """Feathered wings behind the royal cannon's hull, spreading out past its sides."""
    out = []
    for side in (1, -1):
        x0 = 240 + side * 168
        for y, length, lift in ((70, 62, -26), (92, 58, -12), (114, 46, 0)):
            out.append(f'<path d="M {x0} {y + 10} Q {x0 + side * 30} {y + lift - 6} '
                       f'{x0 + side * length} {y + lift} Q {x0 + side * (length - 8)} '
                       f'{y + lift + 20} {x0} {y + 34} Z" fill="#FFFFFF" stroke="{INK}" '
                       f'stroke-width="4" '
                       f'stroke-linejoin="round"/>'
                       f'<path d="M {x0 + side * 8} {y + 18} Q {x0 + side * 24} {y + lift + 8} '
                       f'{x0 + side * (length - 14)} {y + lift + 6}" fill="none" stroke="{light}" '
                       f'stroke-width="4" stroke-linecap="round"/>')
    return "".join(out)


def launchers(colour, dark):
    """A missile tube on each shoulder, opening upwards at LAUNCHERS."""
    out = []
    for x, y in LAUNCHERS.values():
        px, py = body_px(x, y)
        px -= (PARTS["body"]["size"][0] - 400) / 2  # drawn inside the hull's 400-pixel frame
        out.append(f'<rect x="{f1(px - 18)}" y="{f1(py - 8)}" width="36" height="40" rx="8" '
                   f'fill="{colour}" stroke="{INK}" stroke-width="5"/>'
                   f'<rect x="{f1(px - 11)}" y="{f1(py - 3)}" width="22" height="9" rx="4" '
                   f'fill="{INK}" opacity="0.75"/>'
                   f'<rect x="{f1(px - 18)}" y="{f1(py + 16)}" width="36" height="6" fill="{dark}" '
                   f'opacity="0.5"/>')
    return "".join(out)


def body(index):
    c = CANNONS[index]
    main, light, dark = c["colours"]
    hull = hull_path(c["hull"])
    w, h = PARTS["body"]["size"]
    behind = wings(light) if c["deco"] == "wings" else ""
    pods = launchers(c["launchers"], dark) if "launchers" in c else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n<defs>'
            + linear("hull", [(0, light), (0.4, main), (1, dark)])
            + f'<clipPath id="inhull"><path d="{hull}"/></clipPath></defs>\n'
            f'{behind}<g transform="translate({(w - 400) // 2} 0)">{pods}'
            f'<path d="{hull}" fill="url(#hull)"/>'
            f'<g clip-path="url(#inhull)">{decoration(c["deco"], main, light, dark)}'
            f'<rect x="0" y="160" width="{w}" height="40" fill="{dark}" opacity="0.35"/></g>'
            f'<path d="{hull}" fill="none" stroke="{INK}" stroke-width="6" '
            f'stroke-linejoin="round"/>'
            f'<path d="M 46 84 L 354 84" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round" '
            f'opacity="0.45"/>'
            f'{head(c["head"], main, light, dark)}{eyes(c["eyes"])}</g>\n</svg>\n')


def barrel(index):
    c = CANNONS[index]
    main, light, dark = c["colours"]
    w, h = PARTS["barrel"]["size"]
    style = c["barrel"]
    tube_w = {"thick": 40, "periscope": 24}.get(style, 32)
    x0 = w / 2 - tube_w / 2
    tube = (f'<rect x="{f1(x0)}" y="20" width="{tube_w}" height="176" rx="10" fill="url(#tube)" '
            f'stroke="{INK}" stroke-width="5"/>')
    if style == "flared":
        tip = (f'<path d="M 12 6 L 76 6 L 64 40 L 24 40 Z" fill="url(#tube)" stroke="{INK}" '
               f'stroke-width="5" stroke-linejoin="round"/>')
    elif style == "crystal":
        tip = (f'<path d="M 44 0 L 70 22 L 60 44 L 28 44 L 18 22 Z" fill="url(#tube)" '
               f'stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
               f'<path d="M 44 4 L 44 40" stroke="#FFFFFF" stroke-width="3" opacity="0.7"/>')
    elif style == "periscope":
        tip = (f'<rect x="18" y="6" width="52" height="30" rx="10" fill="url(#tube)" '
               f'stroke="{INK}" '
               f'stroke-width="5"/><circle cx="44" cy="21" r="8" fill="#BDF6FF" stroke="{INK}" '
               f'stroke-width="3"/>')
    else:
        tip = (f'<rect x="{f1(x0 - 8)}" y="6" width="{tube_w + 16}" height="30" rx="8" '
               f'fill="url(#tube)" stroke="{INK}" stroke-width="5"/>')
    rings = ""
    if style in ("rings", "thick"):
        rings = "".join(f'<rect x="{f1(x0)}" y="{y}" width="{tube_w}" height="12" fill="{main}" '
                        f'stroke="{INK}" stroke-width="3"/>' for y in (64, 104))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n<defs>'
            + linear("tube", [(0, dark), (0.35, light), (1, dark)], vertical=False)
            + f'</defs>\n{tube}{rings}{tip}'
            f'<rect x="{f1(w / 2 - 12)}" y="12" width="24" height="7" rx="3.5" fill="{INK}" '
            f'opacity="0.7"/>\n</svg>\n')


def wheel(index):
    c = CANNONS[index]
    w, h = PARTS["wheel"]["size"]
    rim = c["rim"]
    n = c["spokes"]
    spokes = "".join(f'<rect x="44.5" y="17" width="7" height="62" rx="3.5" fill="{INK}" '
                     f'opacity="0.55" transform="rotate({f1(180 / n * i)} 48 48)"/>'
                     for i in range(n))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n'
            f'<circle cx="48" cy="48" r="44" fill="#2E3350" stroke="{INK}" stroke-width="6"/>'
            f'<circle cx="48" cy="48" r="32" fill="{rim}"/>{spokes}'
            f'<circle cx="48" cy="48" r="12" fill="{rim}" stroke="{INK}" stroke-width="4.5"/>'
            f'<circle cx="48" cy="48" r="3.5" fill="{INK}"/>'
            f'<path d="M 21 31 A 32 32 0 0 1 38 18" fill="none" stroke="#FFFFFF" '
            f'stroke-width="4.5" '
            f'stroke-linecap="round" opacity="0.6"/>\n</svg>\n')


def shield():
    w, h = PARTS["shield"]["size"]
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n<defs>'
            + radial("bubble", [(0, "#BDF4FF", 0.05), (0.7, "#7FE3FF", 0.22),
                                (0.93, "#5CD6FF", 0.55), (1, "#5CD6FF", 0.0)])
            + f'</defs>\n<ellipse cx="{w / 2}" cy="{h / 2}" rx="{w / 2 - 4}" ry="{h / 2 - 4}" '
            f'fill="url(#bubble)"/>'
            f'<ellipse cx="{w / 2}" cy="{h / 2}" rx="{w / 2 - 14}" ry="{h / 2 - 14}" fill="none" '
            f'stroke="#E6FBFF" stroke-width="6" opacity="0.8"/>'
            f'<path d="M 90 150 A 190 160 0 0 1 220 44" fill="none" stroke="#FFFFFF" '
            f'stroke-width="16" stroke-linecap="round" opacity="0.7"/>'
            f'<circle cx="252" cy="36" r="8" fill="#FFFFFF" opacity="0.8"/>\n</svg>\n')


# The shop card: the cannon at full picture size, its floor point CARD_BASE pixels below the
# card's middle (so the muzzle is 140 above it, where the shop starts its bullets).
CARD_SIZE = (480, 320)
CARD_BASE = -140


def card_point(x, y):
    """World point of the cannon's frame → the card's interface units (middle at 0, y up)."""
    return round(x * PX), round(y * PX + CARD_BASE)


def locked_card(index):
    """The whole cannon in grey, as the shop shows a cannon not owned yet."""
    w, h = CARD_SIZE
    placed = []

    def place(document, center, size):
        x, y = card_point(*center)
        inner = document.split("\n", 1)[1].rsplit("</svg>", 1)[0]
        placed.append(f'<svg x="{f1(w / 2 + x - size[0] / 2)}" y="{f1(h / 2 - y - size[1] / 2)}" '
                      f'width="{size[0]}" height="{size[1]}" viewBox="0 0 {size[0]} {size[1]}">'
                      f'{inner}</svg>')
    place(barrel(index), PARTS["barrel"]["center"], PARTS["barrel"]["size"])
    place(body(index), PARTS["body"]["center"], PARTS["body"]["size"])
    for center in WHEELS.values():
        place(wheel(index), center, PARTS["wheel"]["size"])
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n<defs><filter id="grey" filterUnits="userSpaceOnUse" x="0" '
            f'y="0" width="{w}" height="{h}">'
            f'<feColorMatrix type="saturate" values="0"/>'
            f'<feComponentTransfer><feFuncR type="linear" slope="0.62" intercept="0.1"/>'
            f'<feFuncG type="linear" slope="0.62" intercept="0.1"/>'
            f'<feFuncB type="linear" slope="0.62" intercept="0.14"/></feComponentTransfer>'
            f'</filter></defs>\n<g filter="url(#grey)">{"".join(placed)}</g>\n</svg>\n')


def pictures():
    for index in CANNONS:
        yield f"cannon_body_{index}", body(index)
        yield f"cannon_barrel_{index}", barrel(index)
        yield f"cannon_wheel_{index}", wheel(index)
        yield f"ui_cannon_{index}_gray", locked_card(index)
    yield "cannon_shield", shield()
