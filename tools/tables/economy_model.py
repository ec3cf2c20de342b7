#!/usr/bin/env python3
"""What the economy ratio of a progression would be with more or fewer coins per level.

    economy_model.py PROGRESSION_LEVELS_CSV [SCALE ...]

Reads the per-level coins and coin-value levels of a `game-balance --progression` report
(progression_levels.csv), takes away the coin-value upgrade's share, scales the coins of every
level by SCALE (default: a few) and replays the agent's default rule (the cheapest upgrade it
can afford, fire rate first on ties, while coins last) with the game's upgrade prices. Prints,
for levels 1-50, the coins of an average level divided by the average price of the steps
bought (the report's economy ratio), the steps bought per level and the upgrade levels reached.
With SCALE 1 it reproduces the report's own ratio; it is a projection, not a measurement: the
levels' play times and deaths stay as they were measured.
"""
import csv
import math
import sys

# The starting cannon adds nothing; every player owns the coin cash cannon (+20 %).
COIN_PERCENT_BASE = 110
MAX_OFFLINE = 100  # the configuration's cap of the offline-earnings level


def half_even(x):
    return round(x)


# The game's upgrade prices by the level the upgrade has now.
def fire_rate_price(b):
    curve = 206 / (1 - b / 206)
    bojung = math.floor(curve - 206 - b) + 1
    increase = math.floor(((curve - 206) * (bojung / 100) + 1) * 10)
    return half_even(increase / 10 * (b - 1) * 1.2) + 1


def power_price(p):
    bojung = half_even(60 - 60 / (p / 60 + 1))
    return half_even(bojung / 100 * (p * 0.8 * p) + (p - 1) + 1)


def coin_price(g):
    curve = 306 / (1 - g / 306)
    bojung = math.floor(curve - 306 - 1)
    increase = math.floor(((curve - 306) * (bojung / 100) + 1) * 10)
    return half_even(increase / 10 * (g - 1)) + 1


def offline_price(o):
    bojung = half_even(8 - 8 / (o * 0.125 + 1))
    return half_even(bojung / 100 * (o * 0.8 * o) + (o - 1)) + 1


PRICES = [("fire rate", fire_rate_price), ("power", power_price), ("coin", coin_price),
          ("offline", offline_price)]


def project(base_coins, scale, last=50):
    levels = [1, 1, 1, 1]
    gold, earned, paid = 0.0, [], []
    for level in range(1, last + 1):
        coins = scale * base_coins[level] * (levels[2] * 10 + COIN_PERCENT_BASE) / 100
        gold += coins
        earned.append(coins)
        while True:
            offers = [(price(levels[i]), i) for i, (_, price) in enumerate(PRICES)
                      if not (i == 3 and levels[i] >= MAX_OFFLINE)]
            price, i = min(offers)
            if price > gold:
                break
            gold -= price
            levels[i] += 1
            paid.append(price)
    ratio = (sum(earned) / len(earned)) / (sum(paid) / len(paid))
    return ratio, len(paid) / last, levels


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1], newline="") as f:
        rows = list(csv.DictReader(f))
    # Coins at a coin-value percent of 100: what the level's bursts threw and were picked up.
    base = {int(r["level"]): float(r["mean_coins"]) /
            ((int(r["coin"]) * 10 + COIN_PERCENT_BASE) / 100) for r in rows}
    scales = [float(s) for s in argv[2:]] or [1.0, 0.7, 0.5, 0.35, 0.25]
    print("scale  ratio  steps/level  fire rate, power, coin, offline at level 50")
    for scale in scales:
        ratio, steps, levels = project(base, scale)
        print(f"{scale:5.2f}  {ratio:5.2f}  {steps:11.2f}  {levels}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
