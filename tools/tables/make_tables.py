#!/usr/bin/env python3
"""Writes the game's fifteen data tables (assets/TableDatas/*.json) from the balance below.

    make_tables.py [OUTPUT_DIR]            write the tables (default: assets/TableDatas)
    make_tables.py --templates             list the object templates the tables name
    make_tables.py --missing-sounds        list the sounds the game plays by file name that
                                           have no file yet (rerun once they exist)

Every value comes from this file and texts.py; the level design is drawn from a seeded
generator, so every run writes the same bytes. Rerun after changing the balance and commit the
tables with the change.
"""
import json
import math
import os
import random
import sys

from texts import CANNON_NAMES, LANGS, TEXTS, goal_text

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "TableDatas"))

# Highest fire-rate upgrade level (the game caps it there).
MAX_BPS = 200
# The widest volley a cannon may lay out at its top fire rate, in world units (the screen shows
# 10 across); wider rows leave the field before they fly.
MAX_VOLLEY_WIDTH = 3.6

# ---------------------------------------------------------------------------------------------
# Cannons. The starting cannon is 1; flag 1 is bought with coins, flag 2 is a cash cannon that
# every player owns, with `reward` 1 (coin value) or 2 (offline earnings).

CANNON_NAME_TEXT = 200  # text number of cannon i's name: 200 + i

# index: (flag, reward, bps, power, coin, fire period, padding, bullet colours, missiles)
#   bullet colours: (on bright backgrounds, elsewhere, band 0, band 1, band 2)
#   missiles: None, or (guidedType, cool-down, damage divisor, scale, front, back)
CANNONS = {
    1: (1, 0, 0, 0, 0, 0.08, 0.22, ("FFFFFF", "FFF3B0", "FFD54F", "FF8A65", "4FC3F7"), None),
    2: (1, 0, 2, 0, 0, 0.07, 0.22, ("FFFFFF", "B3E5FC", "4FC3F7", "81C784", "FFF176"), None),
    3: (1, 0, 0, 2, 0, 0.08, 0.22, ("FFFFFF", "FFCCBC", "FF7043", "FFCA28", "EF5350"), None),
    4: (1, 0, 3, 1, 0, 0.07, 0.20, ("FFFFFF", "FFF59D", "FFEE58", "FFA726", "8D6E63"),
        (0, 0.6, 4.0, 0.8, "FFD54F", "FF7043")),
    5: (1, 0, 0, 1, 3, 0.08, 0.22, ("FFFFFF", "FFE082", "FFC107", "FFD740", "FFAB00"), None),
    6: (1, 0, 5, 2, 1, 0.06, 0.20, ("FFFFFF", "E1F5FE", "40C4FF", "B388FF", "FFFF8D"),
        (1, 1.2, 4.0, 0.8, "80D8FF", "7C4DFF")),
    7: (1, 0, 3, 4, 1, 0.08, 0.22, ("FFFFFF", "CFD8DC", "90A4AE", "FF8A80", "FFD180"), None),
    8: (1, 0, 7, 2, 2, 0.06, 0.18, ("FFFFFF", "B2EBF2", "18FFFF", "FFFFFF", "B388FF"),
        (0, 0.5, 3.5, 0.8, "84FFFF", "536DFE")),
    9: (1, 0, 8, 4, 2, 0.06, 0.20, ("FFFFFF", "FFCDD2", "FF5252", "FFAB40", "FFD740"),
        (1, 1.0, 3.5, 0.9, "FF8A80", "FF6D00")),
    10: (1, 0, 10, 5, 3, 0.05, 0.18, ("FFFFFF", "D1C4E9", "B388FF", "82B1FF", "EA80FC"),
         (1, 0.9, 3.0, 1.0, "EA80FC", "651FFF")),
    11: (2, 1, 6, 3, 4, 0.06, 0.20, ("FFFFFF", "FFF8E1", "FFD740", "FFE57F", "FFC400"),
         (0, 0.5, 3.5, 0.9, "FFE57F", "FFAB00")),
    12: (2, 2, 8, 4, 2, 0.06, 0.20, ("FFFFFF", "C5CAE9", "8C9EFF", "B9F6CA", "FFFF8D"),
         (1, 1.0, 3.5, 0.9, "8C9EFF", "304FFE")),
}
# Cannons whose bullets fly through the balls they hit (each ball once, later ones at reduced
# damage).
PIERCING = {3, 7, 10}


def cannon_rows():
    rows = []
    for index, (flag, reward, bps, power, coin, period, padding, colours, missiles) in (
            CANNONS.items()):
        # One volley per period; at the top fire rate it holds ⌊(200 + bps) × period⌋ bullets
        # or one more, spaced by `padding`.
        top_volley = math.floor((MAX_BPS + bps) * period) + 1
        width = (top_volley - 1) * padding
        assert width <= MAX_VOLLEY_WIDTH, (index, width)
        row = {
            "index": index,
            "resourcesPath": "Characters",
            "resourcesName": f"Cannon_{index}",
            "uiResourcesPath": "UI",
            "uiResourcesName": f"Cannon_{index}",
            "characterName": CANNON_NAME_TEXT + index,
            "bulletImage": "bullet_1",
            "bandImage": "bullet_band_1",
            "bullet_main_Color_true": colours[0],
            "bullet_main_Color_false": colours[1],
            "bullet_Up_Color": colours[2],
            "bullet_Up_Color1": colours[3],
            "bullet_Up_Color2": colours[4],
            # Half the way to the finger every step: close, but the cannon still rolls.
            "moveSpeed": 30.0,
            "bulletPadding": padding,
            # The first row is three times narrower; it widens into the final row.
            "startBulletPadding": 3.0,
            "fireCooltimeSeconds": period,
            "startHeightInterval": 0.4,
            "bulletStartSpeed": 20.0,
            # × 100 × the 1/60 s step: 25 world units a second, the field's height in 0.7 s.
            "bulletSpeed": 15.0,
            "bps": bps,
            "power": power,
            "coin": coin,
            "flag": flag,
            # The muzzle's height above the cannon's origin: the top of the barrel.
            "respawn_game": 1.4,
            # The same in the shop card's interface pixels.
            "respawn_shop": 140.0,
            # Longer than the 2 s in which the shield blinks out.
            "invincibleTime": 4.0,
            "bulletColision": 1 if index in PIERCING else 0,
            "isGuided": 1 if missiles else 0,
            "guidedType": 0,
            "guidedCooltime": 0.0,
            "guidedStartTime": 0.0,
            "guidedYpos": 0.0,
            "guidedSpeed": 0.0,
            "guidedRotationLimitCount": 0.0,
            "guidedTimeInterval": 0.0,
            "guidedSight": 0.0,
            "guidedDamage": 0.0,
            "guidedScale": 0.0,
            "guidedFrontColor": "",
            "guidedBackColor": "",
            "reward": reward,
        }
        if missiles:
            kind, cooltime, damage, scale, front, back = missiles
            row.update({
                "guidedType": kind,
                "guidedCooltime": cooltime,
                # Straight up for a moment, clear of the cannon, before it looks for a ball.
                "guidedStartTime": 0.2,
                # Balls lower than this (near the cannon) are aimed at but not chased.
                "guidedYpos": -4.0,
                # × 100 × step: about 12 world units a second, slower than a bullet.
                "guidedSpeed": 7.0,
                "guidedRotationLimitCount": 10.0,
                "guidedTimeInterval": 0.05,
                "guidedSight": 9.0,
                "guidedDamage": damage,
                "guidedScale": scale,
                "guidedFrontColor": front,
                "guidedBackColor": back,
            })
        rows.append(row)
    return rows


# Price of the next coin cannon by how many coin cannons the player owns (the starting cannon
# counts, so a new player pays the price of row 1).
CANNON_PRICES = [500, 500, 1500, 3000, 6000, 10000, 18000, 30000, 50000, 80000, 120000]


def buygold_rows():
    return [{"index": i, "gold": gold} for i, gold in enumerate(CANNON_PRICES)]


# ---------------------------------------------------------------------------------------------
# Backgrounds. A background switch keeps ball images whose names are already loaded and drops
# the rest, so any two backgrounds must name the same eight ball and face images or none in
# common: the backgrounds alternate between two such sets.

BALL_SETS = [
    {"ball": 3, "face": 1},  # yellow, cheerful
    {"ball": 5, "face": 2},  # blue, cross
]
SIZES = ["s", "m", "l", "x"]

# index: (name, bright bullets, colour column, score colour)
BACKGROUNDS = {
    1: ("Day Sky", False, 0, "FFFFFF"),
    2: ("Sunset", False, 1, "FFF3E0"),
    3: ("Starry Night", True, 2, "FFF59D"),
    4: ("Meadow", False, 3, "FFFFFF"),
    5: ("Ocean", False, 2, "E0F7FA"),
    6: ("Desert", False, 1, "FFFFFF"),
    7: ("Forest", False, 3, "F1F8E9"),
    8: ("Snowfield", False, 0, "37474F"),
    9: ("Volcano", True, 1, "FFE0B2"),
    10: ("Candy Land", False, 3, "FFFFFF"),
    11: ("Moon Base", True, 2, "E8EAF6"),
    12: ("Jungle", False, 1, "FFFFFF"),
    13: ("Aurora", True, 2, "E0F2F1"),
    14: ("Neon City", True, 3, "FF80AB"),
    15: ("Galaxy", True, 0, "FFFFFF"),
}
BURST_SOUND = "ball_pop"
EFFECT_STYLES = 3  # burst and hit effect templates, shared round-robin by the backgrounds


def background_rows():
    rows = []
    for index, (name, bright, colour_type, score_colour) in BACKGROUNDS.items():
        images = BALL_SETS[(index - 1) % len(BALL_SETS)]
        row = {
            "index": index,
            "resourcesPath": "BackGrounds",
            "resourcesName": f"BackGround_{index}",
            "uiResourcesName": f"Skin_{index}",
            "backGroundName": name,
            "bulletBrightness": 2 if bright else 1,
        }
        for size in SIZES:
            row[f"ballImage_{size}"] = f"ball_{size}_{images['ball']}"
        for size in SIZES:
            row[f"faceImage_{size}"] = f"face_{size}_{images['face']}"
        row["colorType"] = colour_type
        row["scoreColor"] = score_colour
        for size in SIZES:
            row[f"destroySound_{size}"] = BURST_SOUND
        rows.append(row)
    return rows


def effect_rows():
    rows = []
    for index in BACKGROUNDS:
        style = (index - 1) % EFFECT_STYLES + 1
        rows.append({
            "backgroundIndex": index,
            "destroyEffectRscPath": "Effects",
            "destroyEffectRscName": f"FX_Burst_{style}",
            "hitEffectRscPath": "Effects",
            "hitEffectRscName": f"FX_Hit_{style}",
            # Made once at start-up and never switched: the same for every background.
            "floorHitEffectRscPath": "Effects",
            "floorHitEffectRscName": "FX_FloorHit",
            "floorHitHeight": 0.15,
        })
    return rows


# How a background is earned: (background, progress kind, value to reach). Kinds: 1 games
# played, 2 best score, 3 fire-rate level, 4 power percent, 5 coin-value level, 6 days played
# in a row, 7 balls burst.
BG_GOALS = [
    (2, 1, 10), (3, 7, 500), (4, 3, 20), (5, 6, 3), (6, 2, 10000), (7, 4, 300), (8, 5, 20),
    (9, 1, 100), (10, 7, 5000), (11, 6, 7), (12, 3, 80), (13, 2, 200000), (14, 4, 1000),
    (15, 7, 30000),
]
GOAL_KIND = {1: "play", 2: "score", 3: "firerate", 4: "power", 5: "coin", 6: "days", 7: "burst"}
GOAL_TEXT = 300  # text number of the goal of background i: 300 + i - 1


def bg_rows():
    return [{"backgroundIndex": bg, "type": kind, "condition": value, "text": GOAL_TEXT + bg - 1}
            for bg, kind, value in BG_GOALS]


# ---------------------------------------------------------------------------------------------
# Balls, smallest to biggest. `point` is the number of smallest pieces a ball ends up as, so the
# points in play count what is left to burst.

def ball_rows():
    # (name, slide speed, point, burst shake, floor shake, shake time, ring size, dust size)
    sizes = [
        ("Ball_S", 4.0, 1, 3.0, 0.0, 0.20, (1.2, 1.6), (0.10, 0.20)),
        ("Ball_M", 3.4, 2, 5.0, 1.0, 0.25, (1.6, 2.1), (0.12, 0.24)),
        ("Ball_L", 2.9, 4, 8.0, 2.0, 0.30, (2.2, 2.8), (0.15, 0.30)),
        ("Ball_X", 2.4, 8, 12.0, 3.0, 0.35, (2.9, 3.6), (0.18, 0.36)),
    ]
    # Seconds of the slide in from the side (the game's drop timer on a 16:9 screen).
    drop = [0.8, 1.1, 1.4, 2.0]
    rows = []
    for i, (name, speed, point, burst, floor, time, ring, dust) in enumerate(sizes, start=1):
        rows.append({
            "index": i,
            "resourcesPath": "Ball",
            "resourcesName": name,
            "moveSpeed": speed,
            "timeBeforeDrop": drop[i - 1],
            "point": point,
            "cameraShakeAmountForDestroyed": burst,
            "cameraShakeAmount": floor,
            "cameraShakeDuration": time,
            "childCount": 0 if i == 1 else 2,
            "particleCircleMinSize": ring[0],
            "particleCircleMaxSize": ring[1],
            "particleDustMinSize": dust[0],
            "particleDustMaxSize": dust[1],
        })
    return rows


# Ball colour by remaining health, highest threshold first: `minValue` for levels whose base
# health is at most MAX_VALUE, `healthPer` (of the base health) above it. Colours multiply the
# ball images, so they stay light; colorFront also tints the faces.
MAX_VALUE = 30
BALL_COLOURS = [
    # healthPer, minValue, colorFront, colorBack1, colorBack2, colorBack3
    (100, 30, "FFFFFF", "FF8A80", "80DEEA", "F48FB1"),
    (80, 20, "FFE0E0", "FFB74D", "80CBC4", "CE93D8"),
    (60, 12, "FFF0C8", "FFF176", "A5D6A7", "9FA8DA"),
    (40, 8, "E0FFE0", "AED581", "C5E1A5", "90CAF9"),
    (25, 5, "D8ECFF", "81D4FA", "E6EE9C", "80DEEA"),
    (10, 3, "EAD8FF", "B39DDB", "FFE082", "A5D6A7"),
    (0, 0, "F5F5F5", "E0E0E0", "FFFFFF", "FFFFFF"),
]


def ballcolor_rows():
    return [{"index": i, "colorFront": front, "colorBack1": back1, "colorBack2": back2,
             "colorBack3": back3, "healthPer": per, "minValue": low, "maxValue": MAX_VALUE}
            for i, (per, low, front, back1, back2, back3) in enumerate(BALL_COLOURS, start=1)]


# Coin denominations, ascending from index 1 (the game looks a denomination up by position).
COINS = [1, 5, 10, 50, 100, 500]


def coin_rows():
    return [{"index": i, "resourcesPath": "Coins", "resourcesName": f"Coin_{i}",
             "gravity": 1.5, "spreadWidthForce": 0.35, "spreadHeightForce": 2.0,
             "coinAcquisition": value} for i, value in enumerate(COINS, start=1)]


# ---------------------------------------------------------------------------------------------
# Common values. The "_A" ball-count coefficients mirror the server configuration's defaults;
# the "_B" ones are the base counts the ball spawner adds (the count is the ceiling, so 0.6
# gives one small ball from level 1 and a biggest ball needs level 28 or so).

SPAWN_PATTERNS = {
    "even": [20, 15, 15, 20, 15, 15],
    "left": [30, 20, 15, 15, 10, 10],
    "right": [10, 10, 15, 15, 20, 30],
    "high": [30, 10, 10, 30, 10, 10],
    "low": [10, 10, 30, 10, 10, 30],
    "middle": [10, 30, 10, 10, 30, 10],
}
REPEAT_INIT_ORDER = 11


def common_rows():
    values = [
        ("baseHealth", 10),
        ("ballCountBalance_S_A", 100), ("ballCountBalance_M_A", 150),
        ("ballCountBalance_B_A", 200), ("ballCountBalance_BB_A", 300),
        ("ballCountBalance_S_B", 0.6), ("ballCountBalance_M_B", 0.4),
        ("ballCountBalance_B_B", -0.2), ("ballCountBalance_BB_B", -0.5),
        ("addSpawnRate", 30),
    ]
    values += [(f"spawnPos{i + 1}Rate", rate) for i, rate in enumerate(SPAWN_PATTERNS["even"])]
    values.append(("repeatInitOrder", REPEAT_INIT_ORDER))
    return [{"CommonName": name, "value": value} for name, value in values]


# ---------------------------------------------------------------------------------------------
# Level design. Levels ending in 0 are the hard ones (faster balls, more big ones, flag 1),
# levels ending in 5 the gentle ones (slower, more small balls, flag 2); flagged rows of levels
# 1-99 come back for every level past the last designed one with the same last two digits.

LAST_LEVEL = 300
SEED = 5150

# Health multiplier (percent) by level, applied to every level's baseHealthPercent, linear
# between the points. The game's own health curve starts near 1 and the first levels are
# played at a handful of bullets a second, so without it they end in a few seconds; past
# level 30 the upgrades bought by then keep pace with the curve. Level 1 is played at one
# bullet a second with nothing bought: 40× gives its small ball about ten hits, some 25 s of
# play that a new player still wins. Measured with `game-balance --progression`, see
# docs/balance.md.
HEALTH_RAMP = [(1, 4000), (2, 1400), (4, 640), (8, 400), (12, 280), (20, 190), (30, 160),
               (50, 125), (80, 105), (100, 95), (300, 90)]


# baseHealthPercent of the hard levels (ending in 0), before the ramp: their swarm has more
# balls to burst than any other level, so each gets less.
HARD_HEALTH = 44


def health_ramp(level):
    for (l0, p0), (l1, p1) in zip(HEALTH_RAMP, HEALTH_RAMP[1:]):
        if l0 <= level <= l1:
            return p0 + (p1 - p0) * (level - l0) / (l1 - l0)
    return HEALTH_RAMP[-1][1]


# The count of each ball size the spawner computes before a level's percentage (with the
# default balance group's coefficients, "_A" and "_B" above).
def spawn_count(size, level):
    a, b = {"S": (100, 0.6), "M": (150, 0.4), "B": (200, -0.2), "BB": (300, -0.5)}[size]
    return max(0, math.ceil((a - a / (level / a + 1)) * 0.02 + b))


def spawn_percent(size, level, wanted):
    """The percentage that gives `wanted` balls of a size at a level."""
    n = spawn_count(size, level)
    if wanted == 0 or n == 0:
        return 0
    # The spawner truncates percentage × 0.01 × count in single precision: one percent more
    # keeps a rounding error from taking a ball away.
    return math.ceil(100 * wanted / n) + 1


def level_rows():
    rng = random.Random(SEED)
    rows = []
    for level in range(1, LAST_LEVEL + 1):
        ending = level % 10
        hard, gentle = ending == 0, ending == 5
        if level <= 9:
            gravity = [80, 80, 80, 85, 85, 85, 90, 90, 90][level - 1]
        elif hard:
            gravity = rng.choice([140, 145, 150])
        elif gentle:
            gravity = rng.choice([85, 90])
        else:
            gravity = rng.choice([90, 95, 100, 100, 105, 110])
        if level <= 5:
            health = 100
        elif hard:
            health = HARD_HEALTH
        elif gentle:
            health = 85
        else:
            health = rng.choice([95, 100, 100, 105, 110])
        health = round(health * health_ramp(level) / 100)
        # Every level keeps at least its computed small balls, so each throws coins; few big
        # ones, since every smallest piece throws coins too (a biggest ball ends as eight).
        if level <= 3 or hard:
            small = 100
        else:
            small = 200 if gentle else rng.choice([100, 100, 150])
        middle = 0 if level == 1 else (100 if gentle else rng.choice([100, 100, 150]))
        if level <= 3:
            big = 0
        elif hard:
            big = 100
        elif gentle:
            big = 0
        else:
            big = rng.choice([50, 100, 100])
        # The computed count of big balls doubles at level 86: the percentages keep the
        # level's count as it was (none or one) instead of jumping to two.
        if spawn_count("B", level) > 1:
            big = spawn_percent("B", level, big // 100)
        if level <= 9 or gentle:
            biggest = 0
        elif hard:
            biggest = 100
        else:
            # Half a computed biggest ball rounds down to none until two are computed.
            biggest = rng.choice([0, 0, 0, 50])
        if hard:
            # A swarm: small balls (four at level 10, one more every ten levels up to eight)
            # and two middle ones beside the big ones, faster and at a lower health each, so
            # that more balls are in play at once than in any other level.
            small = spawn_percent("S", level, min(8, level // 10 + 3))
            middle = spawn_percent("M", level, 2)
        pattern = "even" if hard or level <= 5 else rng.choice(sorted(SPAWN_PATTERNS))
        row = {
            "level": level,
            "flag": 1 if hard else (2 if gentle else 0),
            "gravityPercent": gravity,
            "baseHealthPercent": health,
            "smallSpawnPercent": small,
            "middleSpawnPercent": middle,
            "bigSpawnPercent": big,
            "biggestSpawnPercent": biggest,
        }
        for i, rate in enumerate(SPAWN_PATTERNS[pattern], start=1):
            row[f"spawnPos{i}Rate"] = rate
        assert sum(SPAWN_PATTERNS[pattern]) == 100
        rows.append(row)
    return rows


# Bounce tuning for every gravity percent the level design uses, and 100 (a level without a
# row). The floor gives a ball the upward speed that lifts the biggest size BOUNCE_HEIGHT world
# units at that gravity (smaller sizes get 0.76 to 0.92 of it); the sideways speed grows a
# little with the gravity.
BOUNCE_HEIGHT = 8.0
EARTH_GRAVITY = 9.81


def math_rows(levels):
    percents = sorted({row["gravityPercent"] for row in levels} | {100})
    rows = []
    for p in percents:
        # v = p/100 × tansung, g = 9.81 × p/100, height = v² / 2g.
        tansung = math.sqrt(2 * EARTH_GRAVITY * BOUNCE_HEIGHT * 100 / p)
        rows.append({"gravityPercent": p, "tansungValue": round(tansung, 2),
                     "moveValue": round(2.0 + (p - 100) * 0.02, 2)})
    return rows


# ---------------------------------------------------------------------------------------------
# Health order: the share of the level's base health each released ball gets, and the points in
# play under which the next ball comes in. Three variants, one per balance group; every order
# from 0 to MAX_ORDER exists and REPEAT_INIT_ORDER is where the sequence starts over.

MAX_ORDER = 30
HEALTH_VARIANTS = {
    # (spawn points: start, orders per extra point, cap), health ranges by stage
    1: ((4, 3, 12), [(50, 90), (70, 120), (90, 140)]),  # standard
    2: ((3, 4, 10), [(40, 80), (60, 105), (80, 125)]),  # gentle
    3: ((4, 2, 16), [(60, 100), (80, 135), (100, 160)]),  # hard
}


def health_rows(variant):
    (start, step, cap), stages = HEALTH_VARIANTS[variant]
    rows = []
    for order in range(0, MAX_ORDER + 1):
        if order == 0:
            # The level's first ball has the level as its health; its row only sets when the
            # next ball may come: once it has split into its two small pieces.
            low, high, points = 100, 101, 3
        else:
            stage = 0 if order <= 5 else (1 if order <= 15 else 2)
            low, high = stages[stage]
            points = min(start + order // step, cap)
        rows.append({"order": order, "minHealth": low, "maxHealth": high, "spawnPoint": points})
    assert 1 <= REPEAT_INIT_ORDER <= MAX_ORDER
    return rows


# ---------------------------------------------------------------------------------------------
# Sounds: the game's sound keys (type followed by index) and the files under assets/Sound they
# play. The names the game plays as files rather than keys get a row of their own, so that they
# are loaded with the rest, once their file exists: a row naming a missing file would hold the
# start-up loading for ever.

SOUND_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "Sound"))
PLAYED_AS_FILES = [
    "shield", "popup", "popup_nomal", "speed_up", "speed_down", "cannon_get", "score_normal",
    "score_best", "bonus_coin", "clear_level", "off_coin", "move", "title_rogo", "clear",
    "button", "continue", "tap_button",
]


def sound_exists(name):
    return any(os.path.exists(os.path.join(SOUND_DIR, name + ext)) for ext in (".ogg", ".wav"))


def sound_rows():
    rows = []

    def add(kind, index, *names):
        names = list(names) + [""] * (3 - len(names))
        rows.append({"Type": kind, "index": index, "audioName1": names[0],
                     "audioName2": names[1], "audioName3": names[2]})

    for i in (1, 2, 3):
        add("BGM", i, f"BGM{i}")
    for cannon in CANNONS:
        add("Canon", cannon, "cannon_shot")
    for size in range(1, 5):
        add("Ball", size, "ball_pop")
    for coin in range(1, len(COINS) + 1):
        add("Coin", coin, "coin_pickup")
    add("Death", 1, "fail")
    add("Upgrade", 1, "upgrade")
    add("Clear", 1, "level_clear")
    add("Dailey", 1, "upgrade")
    for size in range(1, 5):
        add("ball_bound_", size, "ball_bounce")
    for name in PLAYED_AS_FILES:
        if sound_exists(name):
            add(name, 1, name)
    return rows


def missing_sounds():
    return [name for name in PLAYED_AS_FILES if not sound_exists(name)]


# ---------------------------------------------------------------------------------------------
# Games-service achievements: tiers per progress group, ascending. Groups 14-18 are one-off
# events (their progress reads 1 once they happen).

ACHIEVEMENT_TIERS = {
    1: [1, 10, 50, 100, 500, 1000],  # games played
    2: [1000, 10000, 100000, 1000000, 10000000],  # best score
    3: [5, 10, 25, 50, 100, 200, 300, 500],  # level
    4: [100, 1000, 10000, 100000, 1000000],  # balls burst
    5: [100, 1000, 10000, 100000],  # coins picked up
    6: [1000, 10000, 100000, 1000000, 10000000],  # coins spent
    7: [600, 3600, 36000, 360000],  # seconds played
    8: [10, 50, 100, 150, 200],  # fire-rate level
    9: [200, 500, 1000, 2000, 3000],  # power percent
    10: [200, 500, 1000, 2000, 3000],  # coin-value percent
    11: [200, 500, 1000],  # offline-earnings percent
    12: [2, 5, 10, 15],  # backgrounds owned
    13: [2, 5, 10],  # cannons owned
    14: [1],  # continued a level
    15: [1],  # doubled offline earnings with a video
    16: [1],  # took a score-board bonus video
    17: [1],  # signed in to the games service
    18: [1],
}


def google_rows():
    rows = []
    for group, tiers in ACHIEVEMENT_TIERS.items():
        assert tiers == sorted(tiers)
        for tier, condition in enumerate(tiers, start=1):
            rows.append({"index": len(rows) + 1, "group": group, "condition": condition,
                         "achievementKey": f"local-achievement-{group:02d}-{tier}"})
    return rows


# ---------------------------------------------------------------------------------------------
# Texts.

def language_rows():
    texts = dict(TEXTS)
    for cannon in CANNONS:
        texts[CANNON_NAME_TEXT + cannon] = CANNON_NAMES[cannon]
    for bg, kind, value in BG_GOALS:
        texts[GOAL_TEXT + bg - 1] = goal_text(GOAL_KIND[kind], value)
    rows = []
    for no in sorted(texts):
        assert set(texts[no]) == set(LANGS) and all(texts[no].values()), no
        row = {"no": no}
        row.update({lang: texts[no][lang] for lang in LANGS})
        rows.append(row)
    return rows


# ---------------------------------------------------------------------------------------------

def tables():
    levels = level_rows()
    return {
        "t_character": cannon_rows(),
        "t_background": background_rows(),
        "t_ball": ball_rows(),
        "t_effect": effect_rows(),
        "t_common": common_rows(),
        "t_leveldesign": levels,
        "t_ballcolor": ballcolor_rows(),
        "t_coin": coin_rows(),
        "t_math": math_rows(levels),
        "t_sound": sound_rows(),
        "t_buygold": buygold_rows(),
        "t_bg": bg_rows(),
        "t_google": google_rows(),
        "t_healthConfig1_1": health_rows(1),
        "t_healthConfig1_2": health_rows(2),
        "t_healthConfig1_3": health_rows(3),
        "t_language": language_rows(),
    }


def table_text(rows):
    # One row a line: readable diffs, and still a bare JSON array.
    lines = [json.dumps(row, ensure_ascii=False, separators=(", ", ": ")) for row in rows]
    return "[\n  " + ",\n  ".join(lines) + "\n]\n"


def templates():
    keys = []
    for row in cannon_rows():
        keys.append(f"Prefabs/{row['resourcesPath']}/{row['resourcesName']}")
        keys.append(f"Prefabs/{row['uiResourcesPath']}/UI_Cannon/{row['uiResourcesName']}")
    for row in background_rows():
        keys.append(f"Prefabs/{row['resourcesPath']}/{row['resourcesName']}")
        keys.append(f"Prefabs/UI/UI_Skin/{row['uiResourcesName']}")
    keys += [f"Prefabs/{r['resourcesPath']}/{r['resourcesName']}" for r in ball_rows()]
    keys += [f"Prefabs/{r['resourcesPath']}/{r['resourcesName']}" for r in coin_rows()]
    for row in effect_rows():
        for kind in ("destroyEffect", "hitEffect", "floorHitEffect"):
            keys.append(f"Prefabs/{row[kind + 'RscPath']}/{row[kind + 'RscName']}")
    return sorted(set(keys))


def main(argv):
    if argv[1:] == ["--templates"]:
        print("\n".join(templates()))
        return 0
    if argv[1:] == ["--missing-sounds"]:
        print("\n".join(missing_sounds()))
        return 0
    out = argv[1] if len(argv) > 1 else DEFAULT_OUT
    os.makedirs(out, exist_ok=True)
    for name, rows in tables().items():
        with open(os.path.join(out, name + ".json"), "w", encoding="utf-8", newline="\n") as f:
            f.write(table_text(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
