#pragma once

// Every kind of world entity, one row each: a new kind is a row here, its
// entity class C<Stem> and its graphical part. Rows stand in the order the
// world declares its maps (made in this order, destroyed in reverse).
//
// Columns:
// - Stem: the kind's CEntityType bit name, the entity class C<Stem> and the
//   script functions' names ("createUnit").
// - Maps: the world's map of the kind (its getter Get<Maps>() and the map's
//   block in the world file).
// - Bit: the kind's bit (CEntityType::<Stem>).
// - Tag: the type name in the kind's single-entity files.
// - Collidable: bodies pass through entities of kinds that are not.
// - LineBreak: whether the record opens on a line of its own; triggers and
//   waypoints open where the archive stands.
// - Search, Pass, File, Clear: the kind's place in the world's orders: the
//   collection's (which map answers for an id two hold, the selection's
//   index space), the engines' passes, the world file's, and clearing.
//   Places sort; gaps of ten leave room for a new kind.
// - Graphics: when the graphics pass adds the kind: 0 first (the scene has
//   its viewpoint before anything is placed), 1 with the scene, 2 after the
//   ambient light is set; within a step, in pass order.
#define Q47_ENTITY_KINDS(X)                                                                                    \
  /* Stem         Maps             Bit    Tag                  Coll.  LineBr. Search Pass File Clear Gfx */      \
  X(Cursor,         Cursors,         32768, "Q47CURSOR",         false, true,   0,   100,  0,   0,   2)          \
  X(Camera,         Cameras,         16384, "Q47CAMERA",         false, true,   20,  90,   10,  50,  0)          \
  X(Light,          Lights,          128,   "Q47LIGHT",          false, true,   40,  70,   20,  30,  2)          \
  X(ParticleSystem, ParticleSystems, 64,    "Q47PARTICLESYSTEM", true,  true,   50,  0,    30,  40,  1)          \
  X(Waypoint,       Waypoints,       256,   "Q47WAYPOINT",       false, false,  60,  60,   80,  60,  1)          \
  X(Trigger,        Triggers,        512,   "Q47TRIGGER",        false, false,  70,  80,   90,  70,  2)          \
  X(Billboard,      Billboards,      1024,  "Q47BILLBOARD",      true,  true,   80,  20,   50,  80,  1)          \
  X(Water,          Waters,          8192,  "Q47WATER",          true,  true,   90,  30,   60,  90,  1)          \
  X(Terrain,        Terrains,        4096,  "Q47TERRAIN",        true,  true,   100, 40,   70,  100, 1)          \
  X(Unit,           Units,           32,    "Q47UNIT",           true,  true,   10,  10,   40,  10,  1)          \
  X(Agent,          Agents,          16,    "Q47AGENT",          true,  true,   30,  50,   100, 20,  1)
