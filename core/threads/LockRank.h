#pragma once

// The one order in which a thread may take the system's locks. A thread that
// holds a lock takes only locks of a later rank (or again one it holds, as
// every lock is re-entrant): two threads can then never wait for each other.
// Debug and sanitizer builds check it on every lock taken (LockOrder.h).
//
// What the order asks of the code:
// - Calls into a script state take its lock, and the script may then take
//   every engine lock: no engine lock is held while a script listener runs or
//   while an event is published to scripts. Input the device delivers inside
//   its run (under the graphics lock) is queued and published after it.
// - The world's passes hand entities to the engines: the world lock before
//   physics, graphics and sound.
// - Physics before graphics: a body made on a script thread asks the graphical
//   part for its mesh under the physics lock. The physics thread holding the
//   physics lock never waits for the graphics lock (LockOrder's
//   ForbidOnThisThread): moved bodies' transforms reach their scene nodes on
//   the frame, not inside the step.
// - Graphics before sound: a scene node attached to an entity refreshes the
//   whole entity, its sounds too.
// - Leaf locks (from the handle tables on) guard a few fields each and call
//   out to nothing that locks, except the ranks after them.
//
// Not ranked: the script runtime's own state lock, held only inside the
// runtime and released around every call out to host code, and the mutexes
// inside the platform's primitives (threads, timers, the named locks' own
// fields), which guard only their object and call out to nothing.
enum class ELockRank : int {
  // Scripts' named locks (q47app lockGrab). Scripts order them among themselves.
  kNamedLock,
  // A CScriptManager's lock, taken by every call into its state. The main
  // state and script threads' states call into each other, so instances
  // nest; a thread that has to wait for one lets go of those it holds
  // meanwhile (StateLocks.h).
  kScriptState,
  // CThreadManager's registry of threads and named locks (its walks call
  // scripts under it).
  kThreadRegistry,
  // q47graphics, q47physics and q47sound around init and destroy; q47net's
  // table of connections.
  kModule,
  // The scenario manager, then its data.
  kScenario,
  kScenarioData,
  // The world manager, the world data and the entity records.
  kWorld,
  // q47world's table of waypoint navigators.
  kNavigators,
  // The network, outermost first: the connection manager, a connection's
  // messages (its reads and its writes apart), the packet manager, a
  // packetiser's tables, a stream's sends (held while a write waits for room,
  // so that its reads go on meanwhile), a socket, the banned addresses.
  kNetwork,
  kNetMessage,
  kNetPacketManager,
  kNetPacketiser,
  kNetSend,
  kNetSocket,
  kNetBanned,
  // Starting and stopping the physics engine's thread: held while the old
  // thread ends, which its last step may need the physics lock for.
  kPhysicsWorker,
  // The physics engine, its bodies, types and joints, and the step.
  kPhysics,
  // A script's open video, around the frame written into a texture.
  kVideo,
  // Every call into the 3D engine: graphics, the GUI, the skin, the key maps.
  kGraphics,
  // The sound engine, its sounds and sonic entities (a node attached to an
  // entity refreshes the whole entity, its sounds too).
  kSound,
  // Leaves.
  // Window, mouse, key and GUI events the device handed over during a run.
  kInputQueue,
  // q47graphics' tables of texture locks and videos, q47net's message handles.
  kHandleTable,
  // One entity's position, rotation and scale, or its graphical part's
  // facing direction (instances never nest).
  kEntityTransform,
  // The physics engine's list of the bodies its steps moved, which frames
  // take without waiting for a step.
  kMovedBodies,
  // The entities q47physics made outside any world.
  kLooseEntities,
  // Making the physics engine the first time it is asked for.
  kPhysicsCreation,
  kStateQueue,
  // The application's options and search paths, then its translations.
  kApplication,
  kTranslation,
  // An event kind's registry: held only to copy or change its listener list.
  kEventRegistry,
  kLog,
};

// The rank's name, for reports.
const char* GetLockRankName(ELockRank rank);
// Whether two locks of the rank may be held at once by one thread.
bool IsLockRankNestable(ELockRank rank);
