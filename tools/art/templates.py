#!/usr/bin/env python3
"""Writes the object templates that show the art of cannons.py and scenes.py, so their parts sit
where the pictures were drawn:

    templates.py [ASSETS_DIR]      (default: assets/ of this repository)

  Prefabs/BackGrounds/BackGround_<n>.json   the play field of background n
  Prefabs/UI/UI_Skin/Skin_<n>.json          its card on the background screen
  Prefabs/Characters/Cannon_<n>.json        cannon n in play
  Prefabs/UI/UI_Cannon/Cannon_<n>.json      its card in the cannon shop

Same bytes on every run.
"""
import json
import math
import os
import sys

import cannons
import scenes

UI_LAYER = 5
FONT = "Font/UmbaSans-Bold"
WHITE = "#FFFFFFFF"

# --- Play-field backgrounds ---------------------------------------------------------------------

# Heights (world units, background frame) at which balls enter: three from the left, then
# three from the right, top to bottom. The background moves its markers' x just outside the
# screen's edges; 1.3 × 5 is where they end up on a screen 10 units wide.
SPAWN_HEIGHTS = (5.0, 3.5, 2.0)
SPAWN_X = 6.5
WALL_X = 6.0  # wall centres; 2 units thick, so the inner faces are the screen's edges
WALL_SIZE = (2.0, 40.0)
WALL_Y = 5.0


def page_to_world(y):
    """A height on the scene page → background frame (the page's middle at 0)."""
    return round((scenes.H / 2 - y) / scenes.PAGE_UNITS_PER_WORLD_UNIT, 4)


FLOOR_Y = page_to_world(scenes.FLOOR)
PICTURE_HALF_HEIGHT = scenes.H / 2 / scenes.PAGE_UNITS_PER_WORLD_UNIT
FILL_UNITS = 0.16  # bg_fill is 16 pixels, 0.16 world units
GROUND_FILL_HEIGHT = 9.6


def colour(hex_rgb, alpha=1.0):
    return hex_rgb + f"{round(alpha * 255):02X}"


def sprite(key, order, color=None):
    c = {"type": "SpriteRenderer", "sprite": "Textures/" + key, "sortingOrder": order}
    if color:
        c["color"] = color
    return c


def background(index):
    scene = scenes.SCENES[index]
    picture_scale = round(1 / scenes.PICTURE_SCALE / scenes.PAGE_UNITS_PER_WORLD_UNIT * 100, 4)
    ground_width = 11.2 / FILL_UNITS
    ground_top = -PICTURE_HALF_HEIGHT + 0.1  # a little under the picture's bottom edge
    markers = [{"name": f"SpawnPosition{i + 1}",
                "position": [-SPAWN_X if i < 3 else SPAWN_X, SPAWN_HEIGHTS[i % 3]]}
               for i in range(6)]
    wall = {"type": "BoxCollider2D", "size": list(WALL_SIZE), "friction": 0, "bounciness": 1}
    return {
        "name": f"BackGround_{index}",
        "children": [
            # Carries the sky's flat colour past the picture's edges (scaled up when fitted).
            {"name": "backcolor", "scale": [300, 300, 300],
             "components": [sprite("bg_fill", -1000, colour(scene["sky"]))]},
            {"name": "Picture", "scale": [picture_scale, picture_scale],
             "components": [sprite(f"bg_{index}", -900)]},
            # Carries the ground on below the picture for tall screens.
            {"name": "Ground",
             "position": [0, round(ground_top - GROUND_FILL_HEIGHT / 2, 4)],
             "scale": [ground_width, GROUND_FILL_HEIGHT / FILL_UNITS],
             "components": [sprite("bg_fill", -901, colour(scene["ground"]))]},
            # Hangs from the top edge behind the score (placed when fitted).
            {"name": "Shadow", "position": [0, 7.3], "scale": [70, 1],
             "components": [sprite("bg_shade", -800,
                                   colour(scene["shade"], scene["shadeAlpha"]))]},
            {"name": "floor", "tag": "Floor", "position": [0, FLOOR_Y],
             "components": [{"type": "BoxCollider2D", "size": [30, 4], "offset": [0, -2],
                             "friction": 0, "bounciness": 1}]},
            {"name": "Wall_L", "position": [-WALL_X, WALL_Y], "components": [wall]},
            {"name": "Wall_R", "position": [WALL_X, WALL_Y], "components": [dict(wall)]},
            {"name": "BallSpawnPosition", "children": markers},
            {"name": "charSpawnPosition", "position": [0, FLOOR_Y]},
        ],
    }


# --- Skin cards -----------------------------------------------------------------------------

def rect(size=None, position=None, stretch=False, anchor=None):
    r = {"type": "RectTransform"}
    if stretch:
        r.update({"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
                  "sizeDelta": [0, 0]})
        return r
    if anchor:
        r.update({"anchorMin": anchor, "anchorMax": anchor})
    r["anchoredPosition"] = position or [0, 0]
    if size:
        r["sizeDelta"] = size
    return r


def image(key, color=None):
    c = {"type": "Image", "sprite": "Textures/" + key, "raycastTarget": False}
    if color:
        c["color"] = color
    return c


def loop(name, curves, length):
    return {"type": "Animation", "clip": name, "playAutomatically": True,
            "clips": [{"name": name, "length": length, "wrap": "loop", "curves": curves}]}


def twinkle(name, position, size, delay):
    # Each sparkle breathes on its own beat, so the three never pulse together.
    beat = [[t, round(0.8 - 0.2 * math.cos(math.tau * (t + delay)), 3)]
            for t in (0, 0.25, 0.5, 0.75, 1)]
    return {"name": name, "layer": UI_LAYER, "active": False,
            "components": [rect(size, position), image("ui_twinkle"),
                           loop("Twinkle", [{"property": "scale", "keys": beat},
                                            {"property": "rotation", "keys": [[0, 0], [1, 90]]}],
                                1)]}


def glow(name, size, position=None):
    return {"name": name, "layer": UI_LAYER, "active": False,
            "components": [rect(size, position), image("ui_glow"),
                           loop("Glow", [{"property": "rotation", "keys": [[0, 0], [8, -360]]}],
                                8)]}


def skin_card(index):
    w, h = scenes.CARD_W, scenes.CARD_H
    return {
        "name": f"Skin_{index}",
        "layer": UI_LAYER,
        "components": [rect([w, h])],
        "children": [
            glow("FX1_1", [560, 560]),
            {"name": "Normal", "layer": UI_LAYER,
             "components": [rect(stretch=True), image(f"ui_skin_{index}")],
             "children": [{"name": "NewMark", "layer": UI_LAYER, "active": False,
                           "components": [rect([84, 84], [-22, -22], anchor=[1, 1]),
                                          image("ui_badge_new")]}]},
            {"name": "Gray", "layer": UI_LAYER, "active": False,
             "components": [rect(stretch=True), image(f"ui_skin_{index}_gray")],
             "children": [{"name": "Lock", "layer": UI_LAYER,
                           "components": [rect([120, 120], [0, 10]), image("ui_icon_lock")]}]},
            twinkle("Shiny1", [-124, 150], [76, 76], 0.0),
            twinkle("Shiny2", [132, 70], [56, 56], 0.35),
            twinkle("Shiny3", [-100, -160], [60, 60], 0.7),
        ],
    }


# --- Cannons --------------------------------------------------------------------------------

GREY = "#8A8FA8FF"


def cannon_sprites(index):
    """The sprites of a cannon's "Tank": name, centre (world units), picture, draw order."""
    c = cannons.PARTS
    parts = [("Barrel", c["barrel"]["center"], f"cannon_barrel_{index}", -3),
             ("Body", c["body"]["center"], f"cannon_body_{index}", -2)]
    wheels = [(name, pos, f"cannon_wheel_{index}", -1) for name, pos in cannons.WHEELS.items()]
    return parts, wheels


SPRITE_PATHS = ["Barrel", "Body"] + [f"Wheel/{n}" for n in cannons.WHEELS]
BARREL_Y = cannons.PARTS["barrel"]["center"][1]
BODY_Y = cannons.PARTS["body"]["center"][1]


def colour_keys(keys):
    return [{"path": p, "property": "color", "keys": keys} for p in SPRITE_PATHS]


def tank_animator():
    rest = colour_keys([[0, WHITE]])
    idle = [{"path": "Body", "property": "position",
             "keys": [[0, 0, BODY_Y], [0.6, 0, BODY_Y + 0.02], [1.2, 0, BODY_Y]]},
            {"path": "Barrel", "property": "position",
             "keys": [[0, 0, BARREL_Y], [0.6, 0, BARREL_Y + 0.03], [1.2, 0, BARREL_Y]]},
            {"path": "Body", "property": "scale", "keys": [[0, 0.5]]},
            {"property": "scale", "keys": [[0, 1]]}] + rest
    # Recoil once a shot: the barrel kicks down into the head and the hull squashes.
    shoot = [{"path": "Barrel", "property": "position",
              "keys": [[0, 0, BARREL_Y], [0.03, 0, BARREL_Y - 0.07], [0.1, 0, BARREL_Y]]},
             {"path": "Body", "property": "position", "keys": [[0, 0, BODY_Y]]},
             {"path": "Body", "property": "scale",
              "keys": [[0, 0.5, 0.5], [0.03, 0.51, 0.485], [0.1, 0.5, 0.5]]},
             {"property": "scale", "keys": [[0, 1]]}] + rest
    # The body keys of the other clips are set again, whichever clip was playing before.
    body_rest = [{"path": "Body", "property": "position", "keys": [[0, 0, BODY_Y]]},
                 {"path": "Body", "property": "scale", "keys": [[0, 0.5]]}]
    # Squashed and greyed; the barrel sinks into the head.
    death = body_rest + [
        {"property": "scale", "keys": [[0, 1, 1], [0.12, 1.12, 0.8], [0.45, 1.06, 0.88]]},
        {"path": "Barrel", "property": "position",
         "keys": [[0, 0, BARREL_Y], [0.3, 0, BARREL_Y - 0.2]]},
    ] + colour_keys([[0, WHITE], [0.45, GREY]])
    # Springs back from the death pose with its colours.
    extra = body_rest + [
        {"property": "scale",
         "keys": [[0, 1.06, 0.88], [0.2, 0.9, 1.15], [0.4, 1.05, 0.95], [0.6, 1, 1]]},
        {"path": "Barrel", "property": "position",
         "keys": [[0, 0, BARREL_Y - 0.2], [0.3, 0, BARREL_Y]]},
    ] + colour_keys([[0, GREY], [0.3, WHITE]])
    return {
        "type": "Animator",
        "parameters": {"Shoot": False, "Death": False, "ExtraLife": False},
        "clips": [{"name": "Tank_Idle", "wrap": "loop", "curves": idle},
                  {"name": "Tank_Shoot", "wrap": "loop", "curves": shoot},
                  {"name": "Tank_Death", "curves": death},
                  {"name": "Tank_ExtraLife", "curves": extra}],
        "states": [{"name": "Idle", "clip": "Tank_Idle"}, {"name": "Shoot", "clip": "Tank_Shoot"},
                   {"name": "Death", "clip": "Tank_Death"},
                   {"name": "ExtraLife", "clip": "Tank_ExtraLife"}],
        "defaultState": "Idle",
        "transitions": [
            {"to": "Death", "when": {"Death": True}},
            {"to": "ExtraLife", "when": {"ExtraLife": True, "Death": False}},
            {"to": "Shoot", "when": {"Shoot": True, "Death": False, "ExtraLife": False}},
            {"to": "Idle", "when": {"Shoot": False, "Death": False, "ExtraLife": False}},
        ],
    }


def cannon(index):
    parts, wheels = cannon_sprites(index)
    half = [0.5, 0.5]
    tank_children = [{"name": n, "position": list(p), "scale": half,
                      "components": [sprite(key, order)]} for n, p, key, order in parts]
    tank_children.append({"name": "Wheel", "children": [
        {"name": n, "position": list(p), "scale": half, "components": [sprite(key, order)]}
        for n, p, key, order in wheels]})
    tank_children.append({
        "name": "Shield", "active": False,
        "position": list(cannons.PARTS["shield"]["center"]), "scale": half,
        "components": [sprite("cannon_shield", 1),
                       {"type": "Animation", "playAutomatically": False,
                        "clips": [{"name": "Tank_Shield", "wrap": "loop", "curves": [
                            {"property": "alpha", "keys": [[0, 1], [0.15, 0.25], [0.3, 1]]}]}]}]})
    size = cannons.COLLIDER["size"]
    offset = cannons.COLLIDER["offset"]
    return {
        "name": f"Cannon_{index}",
        "tag": "Player",
        "components": [
            {"type": "BoxCollider2D", "isTrigger": True, "size": list(size),
             "offset": list(offset)},
            {"type": "AudioSource", "playOnAwake": False},
        ],
        "children": [
            {"name": "Tank", "components": [tank_animator()], "children": tank_children},
            {"name": "bulletSpawnPosition", "position": list(cannons.MUZZLE)},
        ] + [{"name": name, "position": list(pos)} for name, pos in cannons.LAUNCHERS.items()],
    }


# --- Cannon shop cards ----------------------------------------------------------------------

CARD_SIZE = list(cannons.CARD_SIZE)


def card_point(x, y):
    return list(cannons.card_point(x, y))


def card_tank(index):
    """The cannon from its parts, so the shop's clips can kick the barrel."""
    parts, wheels = cannon_sprites(index)
    children = []
    for n, (x, y), key, _ in parts + wheels:
        size = cannons.PARTS["wheel" if n.startswith("Wheel") else n.lower()]["size"]
        children.append({"name": n, "layer": UI_LAYER,
                         "components": [rect(list(size), card_point(x, y)), image(key)]})
    return {"name": "Tank", "layer": UI_LAYER, "components": [rect(CARD_SIZE)],
            "children": children}


def cannon_card(index):
    barrel = card_point(*cannons.PARTS["barrel"]["center"])
    shoot = [{"path": "Tank/Barrel", "property": "position",
              "keys": [[0] + barrel, [0.03, barrel[0], barrel[1] - 14], [0.1] + barrel]},
             {"path": "Tank/Body", "property": "scale",
              "keys": [[0, 1, 1], [0.03, 1.02, 0.97], [0.1, 1, 1]]}]
    idle = [{"path": "Tank/Barrel", "property": "position", "keys": [[0] + barrel]},
            {"path": "Tank/Body", "property": "scale", "keys": [[0, 1]]}]
    return {
        "name": f"Cannon_{index}",
        "layer": UI_LAYER,
        "components": [
            rect(CARD_SIZE),
            {"type": "Animation", "playAutomatically": False,
             "clips": [{"name": "UI_Tank_Idle", "curves": idle},
                       {"name": "UI_Tank_Shoot", "wrap": "loop", "curves": shoot}]},
            {"type": "AnimationCustom"},
        ],
        "children": [
            glow("Tank01Effect", [560, 560], [0, 20]),
            card_tank(index),
            {"name": "TankGray", "layer": UI_LAYER, "active": False,
             "components": [rect(CARD_SIZE), image(f"ui_cannon_{index}_gray")]},
            # The bonus badge sits on the card's upper left, opposite the "new" mark: below the
            # card it would stand behind the shop's information panel, and above the muzzle in
            # the demonstration volley.
            {"name": "premium", "layer": UI_LAYER, "active": False,
             "components": [rect([240, 84], [-175, 185]), image("ui_badge_premium")],
             "children": [{"name": "Text", "layer": UI_LAYER,
                           "components": [rect([220, 70], [0, 2]),
                                          {"type": "Text", "font": FONT, "fontSize": 30,
                                           "bestFit": True, "bestFitMinSize": 20,
                                           "color": "#363D5AFF", "alignment": "MiddleCenter",
                                           "text": "", "raycastTarget": False}]}]},
            {"name": "new", "layer": UI_LAYER, "active": False,
             "components": [rect([84, 84], [196, 120]), image("ui_badge_new")]},
            {"name": "bulletPosition", "layer": UI_LAYER,
             "components": [rect([0, 0], card_point(*cannons.MUZZLE))]},
        ] + [{"name": f"guidedPos{i + 1}", "layer": UI_LAYER,
              "components": [rect([0, 0], card_point(*pos))]}
             for i, pos in enumerate(cannons.LAUNCHERS.values())],
    }


# --- Writing ----------------------------------------------------------------------------------

def tidy(value):
    """Whole numbers without a decimal point."""
    if isinstance(value, float) and value.is_integer():
        return int(value)
    if isinstance(value, dict):
        return {k: tidy(v) for k, v in value.items()}
    if isinstance(value, list):
        return [tidy(v) for v in value]
    return value


def dump(value, indent=0, width=100):
    """JSON with short objects and lists on one line, longer ones spread out."""
    flat = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = [f"{pad}{json.dumps(k)}: {dump(v, indent + 2, width)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dump(v, indent + 2, width) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def templates():
    for index in scenes.SCENES:
        yield f"Prefabs/BackGrounds/BackGround_{index}", background(index)
        yield f"Prefabs/UI/UI_Skin/Skin_{index}", skin_card(index)
    for index in cannons.CANNONS:
        yield f"Prefabs/Characters/Cannon_{index}", cannon(index)
        yield f"Prefabs/UI/UI_Cannon/Cannon_{index}", cannon_card(index)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
    count = 0
    for key, value in templates():
        path = os.path.join(root, key + ".json")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(dump(tidy(value)) + "\n")
        count += 1
    print(f"{count} templates in {os.path.normpath(root)}/Prefabs")


if __name__ == "__main__":
    main()
