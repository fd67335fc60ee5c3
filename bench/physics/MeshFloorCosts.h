#pragma once

// Step cost of bodies falling onto static meshes (a flat floor of quads and
// a bowl), the engine against Bullet called directly, in one run.
void PrintMeshFloorCosts();
