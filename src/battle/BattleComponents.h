#pragma once
// Registers the battle's pooled components for object templates: "Bullet", "GuidedMissile",
// "Ball", "BallShadow", "Coin" and "CoinText" (none takes properties; each finds its parts on
// its object at creation). Call once at start-up, before templates are instantiated; calling
// again is harmless.
void RegisterBattleComponents();
