"""Drawing helpers shared by the scene and cannon pictures: smooth outlines, gradients, colours
and small scattered details. Everything random takes a seeded generator."""
import math

INK = "#363D5A"  # outlines, as in the rest of the game's art


def f1(v):
    """A coordinate with at most one decimal, so the files stay small and stable."""
    text = f"{v:.1f}"
    return "0" if text == "-0.0" else text.removesuffix(".0")


def linear(gid, stops, vertical=True, x1=0, y1=0, x2=None, y2=None):
    """A gradient over the shape's box; stops are (offset, colour) or (offset, colour, opacity)."""
    if x2 is None:
        x2, y2 = (0, 1) if vertical else (1, 0)
    parts = []
    for stop in stops:
        opacity = f' stop-opacity="{stop[2]}"' if len(stop) > 2 else ""
        parts.append(f'<stop offset="{stop[0]}" stop-color="{stop[1]}"{opacity}/>')
    return (f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">'
            + "".join(parts) + "</linearGradient>")


def radial(gid, stops, cx=0.5, cy=0.5, r=0.5, user=False):
    units = ' gradientUnits="userSpaceOnUse"' if user else ""
    parts = []
    for stop in stops:
        opacity = f' stop-opacity="{stop[2]}"' if len(stop) > 2 else ""
        parts.append(f'<stop offset="{stop[0]}" stop-color="{stop[1]}"{opacity}/>')
    return (f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}"{units}>'
            + "".join(parts) + "</radialGradient>")


def smooth(points, closed=False):
    """Path data through the points (Catmull-Rom turned into cubic Béziers)."""
    if closed:
        pts = points[-1:] + points + points[:2]
    else:
        pts = points[:1] + points + points[-1:]
    d = [f"M {f1(points[0][0])} {f1(points[0][1])}"]
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d.append(f"C {f1(c1[0])} {f1(c1[1])} {f1(c2[0])} {f1(c2[1])} {f1(p2[0])} {f1(p2[1])}")
    if closed:
        d.append("Z")
    return " ".join(d)


def ridge(rng, base, amp, bottom, step=60, waves=(1.0, 2.3, 4.1), left=-40, right=580):
    """A rolling skyline from left to right around height `base`, filled down to `bottom`."""
    phases = [rng.uniform(0, math.tau) for _ in waves]
    weights = [1.0, 0.45, 0.2][:len(waves)]
    points = []
    x = left
    while x <= right + step:
        t = (x - left) / (right - left)
        y = base - amp * sum(w * math.sin(k * math.tau * t + p)
                             for w, k, p in zip(weights, waves, phases)) / sum(weights)
        points.append((x, y))
        x += step
    return smooth(points) + f" L {right + step} {bottom} L {left} {bottom} Z"


def ridge_points(rng, base, amp, step=60, waves=(1.0, 2.3, 4.1), left=-40, right=580):
    phases = [rng.uniform(0, math.tau) for _ in waves]
    weights = [1.0, 0.45, 0.2][:len(waves)]
    points = []
    x = left
    while x <= right + step:
        t = (x - left) / (right - left)
        points.append((x, base - amp * sum(w * math.sin(k * math.tau * t + p)
                                           for w, k, p in zip(weights, waves, phases))
                       / sum(weights)))
        x += step
    return points


def height_at(points, x):
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if x0 <= x <= x1:
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0)
    return points[-1][1]


def cloud(x, y, s, fill="#FFFFFF", shade=None, opacity=1.0):
    """A puffy cloud centred on (x, y), about 150 × 60 at scale 1, flat underneath."""
    under = ""
    if shade:
        under = (f'<path d="M -70 8 Q -72 24 -52 24 L 56 24 Q 76 24 72 6 Z" fill="{shade}"/>')
    return (f'<g transform="translate({f1(x)} {f1(y)}) scale({s:.2f})" opacity="{opacity}">'
            f'<path d="M -70 10 Q -78 -12 -50 -14 Q -46 -40 -16 -36 Q 0 -62 30 -44 '
            f'Q 58 -48 58 -20 Q 82 -16 74 8 Q 72 20 56 20 L -54 20 Q -70 20 -70 10 Z" '
            f'fill="{fill}"/>{under}</g>')


def star_points(cx, cy, outer, inner, n=5, turn=0.0):
    pts = []
    for i in range(2 * n):
        r = outer if i % 2 == 0 else inner
        a = turn + i * math.pi / n
        pts.append(f"{f1(cx + r * math.sin(a))},{f1(cy - r * math.cos(a))}")
    return " ".join(pts)


def sparkle(cx, cy, r, fill="#FFFFFF", opacity=1.0):
    """A four-pointed twinkle."""
    k = r * 0.22
    return (f'<path d="M {f1(cx)} {f1(cy - r)} Q {f1(cx + k)} {f1(cy - k)} {f1(cx + r)} {f1(cy)} '
            f'Q {f1(cx + k)} {f1(cy + k)} {f1(cx)} {f1(cy + r)} Q {f1(cx - k)} {f1(cy + k)} '
            f'{f1(cx - r)} {f1(cy)} Q {f1(cx - k)} {f1(cy - k)} {f1(cx)} {f1(cy - r)} Z" '
            f'fill="{fill}" opacity="{opacity}"/>')


def starfield(rng, count, top, bottom, colours=("#FFFFFF",), big=0.12, left=6, right=534):
    out = []
    for _ in range(count):
        x, y = rng.uniform(left, right), rng.uniform(top, bottom)
        colour = rng.choice(colours)
        if rng.random() < big:
            out.append(sparkle(x, y, rng.uniform(4, 7.5), colour, round(rng.uniform(0.7, 1), 2)))
        else:
            out.append(f'<circle cx="{f1(x)}" cy="{f1(y)}" r="{rng.uniform(0.7, 2.1):.2f}" '
                       f'fill="{colour}" opacity="{rng.uniform(0.35, 0.95):.2f}"/>')
    return "\n".join(out)


def mix(a, b, t):
    """Colour between a and b ("#RRGGBB") at t in 0..1."""
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02X}" for x, y in zip(ca, cb))
