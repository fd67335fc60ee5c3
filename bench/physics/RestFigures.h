#pragma once

// How bodies come to rest, in the engine and in Bullet called directly with
// the library's settings and at its own defaults, side by side: boxes
// dropped flat on a floor of two triangles and on a box-shaped floor at
// several update rates, a box that falls from 100 m at 10 updates a second,
// a pile of 64 crates, and how far stacks kept awake creep in a minute.
void PrintRestFigures();

// Crates stacked on a ramp of a box's triangles, kept awake, with friction
// a little above what holds them: how far they creep, in the engine and in
// Bullet called directly (also the last table of PrintRestFigures).
void PrintSlopeCreep();
