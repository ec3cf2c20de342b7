#pragma once
// The screen scale k that battle objects (cannon, balls, bullets, missiles, coins, burst
// particles) take as their local scale (k, k, 1): the world width the main camera shows ÷ 10,
// and 1 when that is 1 or less. Wider views than the 10 units the art is drawn for make the
// objects grow with them.
float BattleScreenScale();
