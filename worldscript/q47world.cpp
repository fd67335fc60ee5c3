/*
 * Publishes the world to scripts as the table q47world, from its files, cameras, sky and fog to
 * its entities, waypoints and path searches. One static table joins script names to methods of
 * q47world, along with the lock rule of each call and its reference text. The texts are pieced
 * together from string macros, so that rows which fail alike say so in the same words. Functions
 * that every kind of entity has come from one macro used once per kind, followed by the rows
 * special to that kind. RegisterWorldModule must run for a script manager before its scripts can
 * name q47world.
 */
#include "worldscript/q47world.h"

#include "host/script/ScriptClassBinder.h"
#include "host/script/SaveMode.h"
#include "host/script/ScriptManager.h"
#include "worldscript/WorldCallLock.h"
#include "worldscript/q47worldKindTable.h"

// Reference texts that several rows share.
#define Q47_WORLD_NOT_FOUND "an id no map holds: \"[CWorldMap::GetUnit] Unit not found.\""
// Goes into the error field of the rows that look up a connection inside a waypoint; ID stands for
// the id that was asked for. Those rows name the waypoint error first, because the connection is
// sought only in the list of the waypoint given: the id of a connection that leaves A is not found
// through B, even when it leads to B. deleteWaypointConnection does without this text, since an id
// that the waypoint does not hold changes nothing there. The macro is a bare string literal that
// merges with its neighbours, so the row has to supply the "; " or " | " around it.
#define Q47_WORLD_CONNECTION_NOT_FOUND                                                \
  "a connection id the waypoint does not hold: \"Invalid waypoint connection id:ID\""
// Shared by every row that takes a navigator's number; N stands for the number passed in. It
// covers numbers that were never given out and those already destroyed. Because numbers count up
// and are not given twice, a stale one cannot come to mean a newer navigator: create gives 1,
// destroying 1 and creating again gives 2, and a later call with 1 raises this error. The number 0
// is the exception, which the rows answer quietly with a value of their own, so a script can use 0
// for having no navigator.
#define Q47_WORLD_NAVIGATOR_NOT_FOUND                                                  \
  "a number that names no live navigator: \"Not a live waypoint navigator handle: N\""
// Keeps two failures apart: a goal that was never set, and one whose waypoint has been deleted
// since. resetWaypointNavigator keeps the goal, so a reset does not lead to the first message. A
// navigator lives on across world loads, so a goal set in an earlier world can lead to the second.
// The searches name these errors through the search error macro, and
// moveWaypointNavigatorSolutionEnd names them directly, since it puts the cursor on the goal
// itself. The text is split in the middle of the second message, so the blank before the closing
// quote of the first piece has to stay.
#define Q47_WORLD_NAVIGATOR_GOAL_ERRORS                                                                              \
  "no goal: \"The waypoint navigator has no goal\"; a goal deleted since: \"The waypoint navigator's goal is gone: " \
  "ID\""
// Stands in the rows of load, save and unload, where the error comes from a function subscribed to
// a published event and not from the call's own work. What is left behind differs, so each row
// adds its own outcome. After a failed unload the world stays. A load that fails once
// WorldDataLoad has been published unloads the new world again. NAME is the name of the function
// that failed. The walks that call a function named by the script use the shared call error text
// instead, because their function is an argument and not a subscriber.
#define Q47_WORLD_SUBSCRIBER_ERROR "an error of a subscribed function that its NAME_OnError handler does not take"
// Describes the last argument of save and saveEntity, so that both promise the same choice of
// format. Binary is the fallback: leaving the argument out gives it, and so does another word,
// such as "BINARY" or a misspelt "TXT", without an error. The wording has to agree with
// IsTextSaveMode, which decides the matter for scenarios as well. It is a piece of the argument
// field, so the row puts "; " in front and " | " behind it.
#define Q47_WORLD_SAVE_MODE "mode: \"TEXT\" for a text file; any other value, or none, for binary"
// Carried by every emitter setter, because those calls change the stored settings and not the
// emitter that is already running in the scene. Several changes can therefore be made first and
// shown together: set the lowest rate to 50, the highest to 200 and the size to 2, then call
// refreshEntity once. Without that call, or adding the particle system again, the scene goes on
// with the old values. The text follows a "; " in the description field and has no full stop of
// its own, which is why the rows close it with ". | ".
#define Q47_WORLD_EMITTER_SHOWN "the scene shows emitter changes when the particle system is next added or refreshed"
// Opens the argument field of the rows that read or change one connection. The order of the two
// names is the order in which a script passes the values, so it must match the parameters of the
// methods. A connection is one-way and belongs to the waypoint it leaves: for a link from A to B
// the first argument is A, and the way back is a second connection held by B with an id of its
// own. Scripts get the second argument from createWaypointConnection or getWaypointConnectionId.
// Setters go on with "; " and their extra argument, while getters go on with " | " and their
// result.
#define Q47_WORLD_CONNECTION_ARGUMENTS                                                \
  "waypointId: the waypoint the connection leaves; connectionId: the connection's id"
// Used by the two functions that go through a connection to the name of the waypoint at its far
// end. The message is the one for an unknown entity, but the cause is different: the waypoint and
// the connection exist, and the destination stored in the connection leads nowhere. That comes
// about in ordinary use, because a new connection has no destination,
// setWaypointConnectionDestinationId does not check the id, and deleteEntity leaves the
// connections of other waypoints as they are. getWaypointConnectionDestinationId does not list
// this error, as it hands back the stored id, so a script can look before it asks for the name.
#define Q47_WORLD_DESTINATION_NOT_FOUND                                              \
  "a destination that is no waypoint's id: \"[CWorldMap::GetUnit] Unit not found.\""
// Opens the argument field of the navigator rows. Each row then says what 0 gives, as the answer
// is not the same everywhere: false from the cursor moves and from both search calls, -1 from the
// counts and the cost, and an empty id from getWaypointNavigatorSolutionCurrentId.
// isWaypointNavigatorSearchComplete answers true for 0, so a loop that waits for completion ends
// instead of running on. The rows that return nothing add "(nothing happens)" straight after this
// text, so it must end with the words about 0.
#define Q47_WORLD_NAVIGATOR_HANDLE "handle: a navigator's number; 0 names none"
// Gathers what can stop either form of search, the whole one and the single step. It builds on the
// two navigator texts above, which therefore have to stay defined down to the last row that uses
// this one. A waypoint can vanish in the middle of a search because the world lock is not held
// throughout: the whole search lets go of it between expansions, and single steps may lie frames
// apart. A connection to no waypoint raises an error and is not skipped, so one unset or outdated
// destination among the waypoints explored ends the search, even when another way to the goal
// exists.
#define Q47_WORLD_NAVIGATOR_SEARCH_ERRORS                                                                            \
  Q47_WORLD_NAVIGATOR_NOT_FOUND "; " Q47_WORLD_NAVIGATOR_GOAL_ERRORS "; a waypoint on the way deleted since: \"The " \
  "waypoint navigator's node is gone: ID\"; a connection to no waypoint: \"[CWorldMap::GetUnit] Unit not found.\""
// Builds the message from the bare name of the operation, which # turns into text: GetHeight gives
// "[CGraphicalTerrain::GetHeight] Graphical scene node not initialised". Pass the name without
// quotes, since quotes would show up in the text. It is the engine's name for the operation and
// not the script's, so the row of setTerrainMovementDelta passes SetCameraMoveDelta. The rows that
// use it read or change the scene node itself, so the terrain has to be added first. Settings such
// as the patch size are stored with the terrain and can be set before that.
#define Q47_WORLD_TERRAIN_NODE_MISSING(Operation) \
  "\"[CGraphicalTerrain::" #Operation "] Graphical scene node not initialised\""

// Row texts have the fields arguments, result, description and errors, split by "|". World and
// entity data bags differ, so their rows must not be copied across: "0x10" reads as 16 from the
// world but as 0 from an entity, and 1234567.5 is stored as "1.23457e+06" in the world ("%g") but
// as "1234567.500000" in an entity ("%f"). The kind macro takes the kind's name in two spellings,
// its class and a note, which is empty except for triggers. Q47_WORLD_KIND_NOT_FOUND takes the
// words for the message, hence "particle system" there and particleSystem in the kind macro.
void RegisterWorldModule(CScriptManager* manager) {
  using Q47::q47world;
  // Every function holds the world lock for its whole call (q47world's call
  // guard), except those bound with ScriptOwnLocking: they run scripts or
  // publish events, and take the lock themselves around their lookups only.
  static const ScriptFunction<q47world> functions[] = {
      // the world as a whole and its data bag
      {"load", &q47world::load, ScriptOwnLocking(),
       "directory: the folder that holds the world's folder; name: the world's folder name; fileName: the world file "
       "in that folder | true when the file was found and read; false when it does not exist (the world is then left "
       "empty, under these names) | Clears the world there is (its entities leave the engines, but no WorldUnload is "
       "published, and its folders stay on the search paths, and its active camera's id the active one, until an "
       "unload), puts the new world's folder and "
       "sub-folders on the search paths, runs the script \"world\" from that folder, reads the world file (text or "
       "binary) and gives its entities to the running graphics, physics and sound engines, publishing WorldDataLoad, "
       "WorldGraphicsLoad, WorldPhysicsLoad, WorldSoundLoad and WorldLoad; with physics on, it wakes every body and "
       "steps the physics 1 ms. The world script runs with no world lock held and may call what any script may, but "
       "not load or unload a world. What a body is doing (velocity, forces, monitoring, sleep) is not in the file, and "
       "every sound the file lists is loaded anew ([Saving and loading](../guide/world.md#saving-and-loading)). A load "
       "that raises leaves no world: it is left empty under these names, "
       "or, once told with WorldDataLoad, unloaded with WorldUnload whatever its listeners raise, and the caller gets "
       "the load's own error. | a pipe, a device or a folder at the file's name (refused at once, where a missing file "
       "answers false): \"Error reading:PATH, Line: 1, Expected:-Script, Received:\"; a file of another type or a "
       "malformed one (cut short included), a joint record of an "
       "unknown kind, with limits its kind refuses, a child frame that is not rigid or an angle no save writes (see "
       "[Saving and loading](../guide/world.md#saving-and-loading)): the archive's \"Error reading:...\"; an error of "
       "the world "
       "script (its load or unload of a world: \"[CWorldManager::Load] A world script cannot load a world while its "
       "own world loads\", \"[CWorldManager::Unload] A world script cannot unload the world while it loads\", "
       "reaching the caller as the script's \"[LUA ERROR] Loading:...\"); another thread's load or unload while the "
       "world script ran: \"[CWorldData::Load] The world was loaded or unloaded again while its script ran\" (that "
       "thread's world stays); " Q47_WORLD_SUBSCRIBER_ERROR},
      {"save", &q47world::save, ScriptOwnLocking(),
       "directory: the folder to hold the world's folder; name: the world's folder name; fileName: the world file in "
       "that folder; " Q47_WORLD_SAVE_MODE " | true when the file was written whole; false when it was not (an old "
       "file stays as it was); " Q47_SAVE_BESIDE "; " Q47_TEXT_SAVE_LIMIT " | Publishes WorldSave, makes these the world's names and "
       "writes the world file, with its entities, data bag, sky, fog, physics types and joints (not the selection); a "
       "world saved into "
       "another folder has its old folder's files copied there first, while one that had no folder of its own "
       "copies nothing, its models, textures and sounds then found only along the search paths; every loaded sound "
       "goes into the file, and nothing of what bodies are doing ([Saving and "
       "loading](../guide/world.md#saving-and-loading)). | " Q47_WORLD_SUBSCRIBER_ERROR},
      {"unload", &q47world::unload, ScriptOwnLocking(),
       " | | Publishes WorldUnload, takes every entity out of the engines, empties the world (names, data bag, "
       "entities, sky, joints), drops its search paths, stops the active camera's processing and leaves \"default\" "
       "the only physics type; the world's joint records go with it also while physics is off. | from the script of a "
       "world load: \"[CWorldManager::Unload] A world script cannot "
       "unload the world while it loads\"; " Q47_WORLD_SUBSCRIBER_ERROR " (the world then stays)"},
      {"exists", &q47world::exists,
       "directory: a path's first part; name: its second part, joined to the first as it is (no separator is added) "
       "| true when a file or folder of that path exists | Tells whether the path exists."},
      {"getName", &q47world::getName,
       " | the world's folder name; \"\" before a world is loaded or saved | Returns the world's name."},
      {"getNameLong", &q47world::getNameLong,
       " | the world's folder: the directory, \"/\" and the name, with \"/\" separators | Returns the world's folder "
       "path."},
      {"getPath", &q47world::getPath, " | the folder that holds the world's folder | Returns the world's directory."},
      {"getDataFilename", &q47world::getDataFilename,
       " | the world file's name inside the world's folder | Returns the world file's name."},
      {"getScriptName", &q47world::getScriptName,
       " | the world script's name, saved with the world; \"world\" in a new or unloaded world | Returns the world "
       "script's name."},
      {"setScriptName", &q47world::setScriptName, ScriptOwnLocking(),
       "name: a script in the world's folder (\".q47script\" is added to a name without extension); \"\" to run none "
       "| | Stores the name and runs that script in the process-wide script state; a script that is not found is "
       "skipped. | a compile error (\"[LUA ERROR] Syntax error:...\") or an error while the script runs"},
      {"dataExists", &q47world::dataExists,
       "key: the entry's key | true when the world's data bag holds the key | Tells whether the world has the data "
       "entry."},
      {"getData", &q47world::getData,
       "key: the entry's key | the entry's text; \"\" when absent | Reads an entry of the world's data bag, which is "
       "saved with the world."},
      {"getDataInt", &q47world::getDataInt,
       "key: the entry's key | the text read as an integer: hexadecimal after \"0x\" (its 32 bits up to "
       "\"0xFFFFFFFF\", which is -1; 2147483647 beyond them), else its leading decimal digits, held at "
       "-2147483648 and 2147483647; 0 when absent | Reads an entry as an integer."},
      {"getDataFloat", &q47world::getDataFloat,
       "key: the entry's key | the text read as a decimal number; 0 when absent | Reads an entry as a number."},
      {"getDataBool", &q47world::getDataBool,
       "key: the entry's key | true when the text, read as getDataInt reads it, is not 0 (\"0x10\" too); false when "
       "absent | Reads an entry as a boolean."},
      {"setData", &q47world::setData,
       "key: the entry's key; value: its text | | Sets an entry of the world's data bag."},
      {"setDataInt", &q47world::setDataInt,
       "key: the entry's key; value: stored in decimal | | Sets an entry to an integer."},
      {"setDataFloat", &q47world::setDataFloat,
       "key: the entry's key; value: stored with six significant digits (\"%g\") | | Sets an entry to a number."},
      {"setDataBool", &q47world::setDataBool,
       "key: the entry's key; value: stored as \"1\" or \"0\" | | Sets an entry to a boolean."},
      {"deleteData", &q47world::deleteData,
       "key: the entry's key | | Removes the entry; an absent key changes nothing."},
      {"clearData", &q47world::clearData, " | | Empties the world's data bag."},
      {"getDataCount", &q47world::getDataCount, " | the number of entries | Counts the world's data entries."},
      {"forEachData", &q47world::forEachData, ScriptOwnLocking(),
       "functionName: the name of a global function of this script state, called with (key, value) | | Calls the "
       "function once per entry of the world's data bag, in key order, over a copy taken first. | "
       Q47_WORLD_KIND_CALL_ERROR},
      // cameras
      {"getCameraLookAt", &q47world::getCameraLookAt,
       "id: a camera's id | the point it looks at, \"x y z\" | Returns the camera's look-at point. | "
       Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"setCameraLookAt", &q47world::setCameraLookAt,
       "id: a camera's id; point: \"x y z\" in world units | | Makes the camera look at the point; a camera in the "
       "scene turns at once. | " Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"getCameraUpVector", &q47world::getCameraUpVector,
       "id: a camera's id | its up direction, \"x y z\" (0 1 0 at start) | Returns the camera's up vector. | "
       Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"setCameraUpVector", &q47world::setCameraUpVector,
       "id: a camera's id; up: the up direction, \"x y z\" | | Sets the camera's up vector. | "
       Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"getCameraOffset", &q47world::getCameraOffset,
       "id: a camera's id | \"x y z\" from the entity's position to the viewpoint (0 0 0 at start) | Returns the "
       "camera's offset. | " Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"setCameraOffset", &q47world::setCameraOffset,
       "id: a camera's id; offset: \"x y z\" added to the entity's position to place the viewpoint | | Sets the "
       "camera's offset. | " Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"getCameraNearClip", &q47world::getCameraNearClip,
       "id: a camera's id | the near clipping distance (1 at start) | Returns the near clipping distance. | "
       Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"setCameraNearClip", &q47world::setCameraNearClip,
       "id: a camera's id; distance: world units | | Sets the near clipping distance; no value is refused. | "
       Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"getCameraFarClip", &q47world::getCameraFarClip,
       "id: a camera's id | the far clipping distance (2000 at start) | Returns the far clipping distance. | "
       Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"setCameraFarClip", &q47world::setCameraFarClip,
       "id: a camera's id; distance: world units | | Sets the far clipping distance; no value is refused. | "
       Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"getCameraFOV", &q47world::getCameraFOV,
       "id: a camera's id | the field-of-view divisor: the view is pi divided by it, in radians (2.5, that is 72 "
       "degrees, at start) | Returns the camera's field-of-view divisor, not an angle. | "
       Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"setCameraFOV", &q47world::setCameraFOV,
       "id: a camera's id; divisor: pi over the field of view (2 gives 90 degrees); 0 or less is stored but not "
       "applied | | Sets the camera's field of view. | " Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"getCameraType", &q47world::getCameraType,
       "id: a camera's id | the controller type (\"unknown\" at start) | Returns the camera's type. | "
       Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"setCameraType", &q47world::setCameraType,
       "id: a camera's id; type: \"pivot\" (turns at the window's edges), \"fps\" (also walks with the camera keys), "
       "\"satellite\" (looks down, moves and zooms with the camera keys), \"pos\" (stands at the first selected "
       "entity) or \"eyes\" (looks out of it), exact; another text selects no controller | | Sets the controller "
       "that drives the camera while it is active and auto-processed; the active camera is activated again. | "
       Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"setActiveCameraId", &q47world::setActiveCameraId,
       "id: a camera's id | | Makes the camera the one the scene is seen through, publishing CameraChange; its id is "
       "the active one on return. | " Q47_WORLD_KIND_NOT_FOUND(camera)},
      {"changeActiveCameraId", &q47world::changeActiveCameraId,
       "next: true for the next camera in id order, false for the previous, wrapping round | | Activates another "
       "camera; with none active, next takes the second camera and previous the last; without cameras nothing "
       "happens."},
      {"getActiveCameraId", &q47world::getActiveCameraId,
       " | the active camera's id; \"\" when none; a deleted active camera's id until an unload or another camera "
       "is made active | Returns the active camera's id."},
      {"getActiveCameraName", &q47world::getActiveCameraName,
       " | the active camera entity's name | Returns the active camera's name. | no active camera, or one that is "
       "gone: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"isActiveCameraAutoProcessed", &q47world::isActiveCameraAutoProcessed,
       " | true while the controller of the active camera's type drives it (false at start) | Tells whether the "
       "active camera is auto-processed."},
      {"setActiveCameraAutoProcessed", &q47world::setActiveCameraAutoProcessed,
       "on: true to let the controller of the active camera's type drive it on every Tick while the window is active "
       "(has the keyboard focus) (and, while a sound device "
       "is open, opened before or after, the listener follow it), false to stop | | Switches the active camera's processing on or off. | on, with an "
       "active camera that is gone: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"setCameraAutoMoveFactor", &q47world::setCameraAutoMoveFactor,
       "factor: units per second (10 at start) | | Sets how fast the fps and satellite controllers move the camera."},
      {"getCameraAutoMoveFactor", &q47world::getCameraAutoMoveFactor,
       " | units per second | Returns the controllers' move factor."},
      {"setCameraAutoRotateFactor", &q47world::setCameraAutoRotateFactor,
       "factor: degrees per second at the window's edge (45 at start) | | Sets how fast the pivot and fps "
       "controllers turn the camera."},
      {"getCameraAutoRotateFactor", &q47world::getCameraAutoRotateFactor,
       " | degrees per second | Returns the controllers' rotate factor."},
      {"setCameraAutoBorderSize", &q47world::setCameraAutoBorderSize,
       "fraction: the depth of the band along the window's edges where the mouse turns the camera, as a fraction of "
       "the window's width or height (0.05 at start; 0 or less: no band) | | Sets the pivot and fps controllers' "
       "border."},
      {"getCameraAutoBorderSize", &q47world::getCameraAutoBorderSize,
       " | a fraction of the window | Returns the controllers' border size."},
      {"setCameraAutoZoomFactor", &q47world::setCameraAutoZoomFactor,
       "factor: field-of-view divisor units per second (1 at start) | | Sets how fast the satellite controller zooms."},
      {"getCameraAutoZoomFactor", &q47world::getCameraAutoZoomFactor,
       " | divisor units per second | Returns the satellite controller's zoom factor."},
      // sky and fog
      {"isSkyEnabled", &q47world::isSkyEnabled,
       " | true when the world has a sky (true at start) | Tells whether the sky is enabled."},
      {"setSkyEnabled", &q47world::setSkyEnabled,
       "enabled: true for a sky box, false for none | | Enables or disables the world's sky, saved with it; the "
       "scene shows the change when the world loads or q47graphics:updateSky runs."},
      {"getSkyTop", &q47world::getSkyTop,
       " | the top face's texture file; \"\" when none | Returns the sky's top texture."},
      {"setSkyTop", &q47world::setSkyTop,
       "name: a texture file, found along the search paths when the sky is built | | Sets the sky's top texture; the "
       "scene shows it when the world loads or q47graphics:updateSky runs."},
      {"getSkyBottom", &q47world::getSkyBottom,
       " | the bottom face's texture file; \"\" when none | Returns the sky's bottom texture."},
      {"setSkyBottom", &q47world::setSkyBottom,
       "name: a texture file, found along the search paths when the sky is built | | Sets the sky's bottom texture; "
       "the scene shows it when the world loads or q47graphics:updateSky runs."},
      {"getSkyLeft", &q47world::getSkyLeft,
       " | the left face's texture file; \"\" when none | Returns the sky's left texture."},
      {"setSkyLeft", &q47world::setSkyLeft,
       "name: a texture file, found along the search paths when the sky is built | | Sets the sky's left texture; "
       "the scene shows it when the world loads or q47graphics:updateSky runs."},
      {"getSkyRight", &q47world::getSkyRight,
       " | the right face's texture file; \"\" when none | Returns the sky's right texture."},
      {"setSkyRight", &q47world::setSkyRight,
       "name: a texture file, found along the search paths when the sky is built | | Sets the sky's right texture; "
       "the scene shows it when the world loads or q47graphics:updateSky runs."},
      {"getSkyFront", &q47world::getSkyFront,
       " | the front face's texture file; \"\" when none | Returns the sky's front texture."},
      {"setSkyFront", &q47world::setSkyFront,
       "name: a texture file, found along the search paths when the sky is built | | Sets the sky's front texture; "
       "the scene shows it when the world loads or q47graphics:updateSky runs."},
      {"getSkyBack", &q47world::getSkyBack,
       " | the back face's texture file; \"\" when none | Returns the sky's back texture."},
      {"setSkyBack", &q47world::setSkyBack,
       "name: a texture file, found along the search paths when the sky is built | | Sets the sky's back texture; "
       "the scene shows it when the world loads or q47graphics:updateSky runs."},
      {"getFogStart", &q47world::getFogStart,
       " | the distance where the fog begins (0 at start) | Returns the fog's start."},
      {"setFogStart", &q47world::setFogStart,
       "start: a distance from the camera in world units | | Sets where the world's fog begins; the scene takes it "
       "when the world loads (fog is on when its end lies beyond its start) or q47graphics:updateFog runs."},
      {"getFogEnd", &q47world::getFogEnd,
       " | the distance where the fog is thickest (0 at start) | Returns the fog's end."},
      {"setFogEnd", &q47world::setFogEnd,
       "end: a distance from the camera in world units | | Sets where the world's fog is thickest; the scene takes "
       "it as it takes the start."},
      {"getFogColor", &q47world::getFogColor,
       " | \"r g b a\", 0 to 1 with two decimals | Returns the fog colour, which a loading world also makes the "
       "scene's ambient and background colour."},
      {"setFogColor", &q47world::setFogColor,
       "color: \"r g b a\", 0 to 1 (a channel above 1 counts as 0 to 255 and is divided by 255, a missing one is 0) "
       "| | Sets the world's fog colour."},
      // generic entity operations
      {"entityExists", &q47world::entityExists,
       "id: an entity's id, compared exactly | true when an entity of any kind has that id | Tells whether the "
       "entity exists."},
      {"getEntityTypeId", &q47world::getEntityTypeId,
       "id: an entity's id | the kind's bit: 16 agent, 32 unit, 64 particle system, 128 light, 256 waypoint, 512 "
       "trigger, 1024 billboard, 4096 terrain, 8192 water, 16384 camera, 32768 cursor | Returns the entity's kind. | "
       Q47_WORLD_NOT_FOUND},
      {"selectEntity", &q47world::selectEntity,
       "id: an entity's id | | Adds the entity to its kind's selection, after those selected before; an id no map "
       "holds, or one already selected, changes nothing. The selection belongs to the world in memory: a save does "
       "not write it, and a load or an unload leaves nothing selected."},
      {"deselectEntity", &q47world::deselectEntity,
       "id: an entity's id | | Takes the entity out of the selection; an id not selected changes nothing."},
      {"isEntitySelected", &q47world::isEntitySelected,
       "id: an entity's id | true when the entity is selected | Tells whether the entity is selected."},
      {"deselectAll", &q47world::deselectAll, " | | Empties the selection of every kind."},
      {"getSelectedEntity", &q47world::getSelectedEntity,
       " | the id of the earliest selected entity of the first kind that has a selection (the kinds in the order "
       "cursors, units, cameras, agents, lights, particle systems, waypoints, triggers, billboards, waters, "
       "terrains); nil when nothing is selected | Returns the first selected entity."},
      {"getNumberOfSelectedEntities", &q47world::getNumberOfSelectedEntities,
       " | the number of selected entities of all kinds | Counts the selected entities."},
      {"forEachEntity", &q47world::forEachEntity, ScriptOwnLocking(),
       "functionName: the name of a global function of this script state, called with the entity's id | | Calls the "
       "function once per entity, kind by kind (in getSelectedEntity's order) and in id order within a kind, over "
       "the ids there were when the walk began: the function may delete and create entities, and one gone by its "
       "turn is skipped. | " Q47_WORLD_KIND_CALL_ERROR},
      {"forEachSelectedEntity", &q47world::forEachSelectedEntity, ScriptOwnLocking(),
       "functionName: the name of a global function of this script state, called with the entity's id | | Calls the "
       "function once per entity selected when the walk begins, in forEachEntity's order (not the order of "
       "selection); one gone by its turn is skipped. | " Q47_WORLD_KIND_CALL_ERROR},
      {"getEntityName", &q47world::getEntityName,
       "id: an entity's id | the entity's name, free text that need not be unique | Returns the entity's name. | "
       Q47_WORLD_NOT_FOUND},
      {"setEntityName", &q47world::setEntityName,
       "id: an entity's id; name: any text | | Sets the entity's name. | " Q47_WORLD_NOT_FOUND},
      {"getEntityPosition", &q47world::getEntityPosition,
       "id: an entity's id | \"x y z\" in world units | Returns the entity's position, which its body moves. | "
       Q47_WORLD_NOT_FOUND},
      {"setEntityPosition", &q47world::setEntityPosition,
       "id: an entity's id; position: \"x y z\" in world units (a missing component is 0) | | Moves the entity with "
       "its scene node, body and sounds. | " Q47_WORLD_NOT_FOUND},
      {"getEntityScale", &q47world::getEntityScale,
       "id: an entity's id | \"x y z\" factors (1 1 1 at start) | Returns the entity's scale. | " Q47_WORLD_NOT_FOUND},
      {"setEntityScale", &q47world::setEntityScale,
       "id: an entity's id; scale: \"x y z\" factors (a light's scale is its range) | | Scales the entity and its "
       "scene node (a billboard keeps the picture size it was added with); a body is built anew at the new size, keeping its joints, its velocity and turning speed, and "
       "the thresholds setEntityThresholds gave it. | " Q47_WORLD_NOT_FOUND},
      {"getEntityRotation", &q47world::getEntityRotation,
       "id: an entity's id | \"x y z\", degrees about the x, y and z axes | Returns the entity's rotation. | "
       Q47_WORLD_NOT_FOUND},
      {"setEntityRotation", &q47world::setEntityRotation,
       "id: an entity's id; rotation: \"x y z\" in degrees about the x, y and z axes | | Turns the entity with its "
       "scene node, body and sounds. | " Q47_WORLD_NOT_FOUND},
      {"getEntityEditMode", &q47world::getEntityEditMode,
       "id: an entity's id | true while in edit mode (a camera then draws a line to its look-at point, a waypoint "
       "its connections; waypoints, triggers, cursors, lights and cameras added in edit mode show a wireframe marker) "
       "| Returns the entity's edit mode, which is not saved with the world. | " Q47_WORLD_NOT_FOUND},
      {"setEntityEditMode", &q47world::setEntityEditMode,
       "id: an entity's id; editMode: true to edit, false to stop | | Sets the entity's edit mode and refreshes it: "
       "a waypoint draws or stops drawing its connections at once, while markers are made or taken away only when "
       "the entity is next added (set the mode, then add); a frame in which another thread holds the world lock goes "
       "without a waypoint's and a camera's lines ([Edit mode](../guide/world.md#edit-mode)). | " Q47_WORLD_NOT_FOUND},
      {"refreshEntity", &q47world::refreshEntity,
       "id: an entity's id | | Applies the entity's stored state again to its scene node, body and sounds, where it "
       "has them. | " Q47_WORLD_NOT_FOUND},
      {"getEntityModelName", &q47world::getEntityModelName,
       "id: an entity's id | the model file's name; \"\" when none | Returns the entity's model. | "
       Q47_WORLD_NOT_FOUND},
      {"setEntityModelName", &q47world::setEntityModelName,
       "id: an entity's id; modelName: a model file, found along the search paths when the entity is added | | Sets "
       "the entity's model: a new name removes its scene node, and the model is drawn once the entity is added "
       "again. | " Q47_WORLD_NOT_FOUND},
      {"copyEntity", &q47world::copyEntity,
       "id: an entity's id | the copy's id, a new UUID text; nil for an id no map holds | Copies the entity with its "
       "name, place, script, data and settings, and adds the copy to the graphics, physics and sound engines (its "
       "sounds only while sound is initialised)."},
      {"deleteEntity", &q47world::deleteEntity,
       "id: an entity's id | true when deleted; false for an id no map holds | Takes the entity out of the selection "
       "and the engines (its joints go with its body) and deletes it; connections of other waypoints to a deleted "
       "waypoint stay (deleteWaypoint and deleteSelectedEntities erase them)."},
      {"copySelectedEntities", &q47world::copySelectedEntities,
       " | the number of entities copied | Copies every selected entity into the engines, as copyEntity does, and "
       "leaves exactly the copies selected."},
      {"deleteSelectedEntities", &q47world::deleteSelectedEntities,
       " | the number of entities deleted | Deletes every selected entity, as deleteEntity does, and erases the "
       "waypoint connections left without a destination."},
      {"manipulateEntity", &q47world::manipulateEntity,
       "id: an entity's id; mode: \"move\", \"scale\" or \"rotate\" (degrees), exact; any other text changes "
       "nothing; x: away from the active camera, along the world's horizontal axis nearest its view; y: up; z: to "
       "the camera's right, along the other horizontal axis | 1 | Adds the offset, taken as the active camera sees "
       "the world, to the entity's position, scale or rotation. | " Q47_WORLD_NOT_FOUND "; no active camera: "
       "\"[CWorldMap::GetUnit] Unit not found.\""},
      {"manipulateSelectedEntities", &q47world::manipulateSelectedEntities,
       "mode: as manipulateEntity; x: as manipulateEntity; y: as manipulateEntity; z: as manipulateEntity | the "
       "number of selected entities | Manipulates every selected entity as manipulateEntity does. | a selection "
       "without an active camera: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"saveEntity", &q47world::saveEntity,
       "id: an entity's id; fileName: the file to write, exactly as given (no search path, no extension added); "
       Q47_WORLD_SAVE_MODE " | true when the file was written whole; false otherwise, also for an id no map holds "
       "(an old file stays as it was); " Q47_SAVE_BESIDE "; " Q47_TEXT_SAVE_LIMIT " | Saves the entity alone, as its kind's load "
       "function reads it."},
      {"attachToEntity", &q47world::attachToEntity,
       "id: the entity to attach; parentId: the entity to hang it from; joint: a joint of the parent's animated "
       "model (only a skinned mesh has joints), or \"\" for the parent's node itself | | Makes the entity's scene node a child of the parent's node "
       "or joint, so that it follows it. | " Q47_WORLD_NOT_FOUND "; either without a scene node, or no such joint: "
       "\"[CGraphicalEntity::AttachToEntity] Cannot attach to joint:JOINT\"; a parent that hangs from the entity: "
       "\"[CGraphicalEntity::AttachToEntity] An entity cannot be attached below itself\""},
      {"getEntityJointTransformation", &q47world::getEntityJointTransformation,
       "id: an entity's id; joint: a joint of its animated model, which only a skinned mesh has | a table with the numbers px, py, pz (position), "
       "rx, ry, rz (rotation in degrees) and sx, sy, sz (scale), the joint's transformation combined with the "
       "entity's node; zeros without a scene node or such a joint | Returns a joint's transformation. | "
       Q47_WORLD_NOT_FOUND},
      {"getEntityJointPosition", &q47world::getEntityJointPosition,
       "id: an entity's id; joint: a joint of its animated model, which only a skinned mesh has | the joint's position, \"x y z\", combined with "
       "the entity's node; 0 0 0 without a scene node or such a joint | Returns a joint's position. | "
       Q47_WORLD_NOT_FOUND},
      {"getEntityJointRotation", &q47world::getEntityJointRotation,
       "id: an entity's id; joint: a joint of its animated model, which only a skinned mesh has | the joint's rotation, in degrees, \"x y z\", "
       "combined with the entity's node; 0 0 0 without a scene node or such a joint | Returns a joint's rotation. | "
       Q47_WORLD_NOT_FOUND},
      {"getEntityJointScale", &q47world::getEntityJointScale,
       "id: an entity's id; joint: a joint of its animated model, which only a skinned mesh has | the joint's scale, \"x y z\", combined with the "
       "entity's node; 0 0 0 without a scene node or such a joint | Returns a joint's scale. | " Q47_WORLD_NOT_FOUND},
      // entity scripts and entity data bags
      {"getEntityScript", &q47world::getEntityScript,
       "id: an entity's id | the entity's script name, the prefix of its function names | Returns the entity's "
       "script name. | " Q47_WORLD_NOT_FOUND},
      {"setEntityScript", &q47world::setEntityScript,
       "id: an entity's id; script: a name, saved with the entity (no file is run) | | Sets the entity's script "
       "name, which callEntityScript puts before its suffixes. | " Q47_WORLD_NOT_FOUND},
      {"callEntityScript", &q47world::callEntityScript, ScriptOwnLocking(),
       "id: an entity's id; suffix: the rest of the function's name | true | Calls the global function SCRIPT_SUFFIX "
       "(the entity's script name, \"_\", the suffix) of the process-wide script state, whichever state asks, with "
       "the id; a missing function is skipped. | " Q47_WORLD_NOT_FOUND "; " Q47_WORLD_KIND_CALL_ERROR},
      {"callEntityScript1", &q47world::callEntityScript1, ScriptOwnLocking(),
       "id: an entity's id; suffix: the rest of the function's name; argument: any value, passed after the id (from "
       "a script thread only booleans, numbers and strings cross, other values arrive as nil) | true | Calls "
       "SCRIPT_SUFFIX, as callEntityScript does, with the id and the argument. | as callEntityScript"},
      {"dataExistsEntity", &q47world::dataExistsEntity,
       "id: an entity's id; key: the entry's key | true when the entity's data bag holds the key | Tells whether the "
       "entity has the data entry. | " Q47_WORLD_NOT_FOUND},
      {"getEntityData", &q47world::getEntityData,
       "id: an entity's id; key: the entry's key | the entry's text; \"\" when absent | Reads an entry of the "
       "entity's data bag, which is saved and copied with it. | " Q47_WORLD_NOT_FOUND},
      {"getEntityDataInt", &q47world::getEntityDataInt,
       "id: an entity's id; key: the entry's key | the text's leading decimal integer, held at -2147483648 and "
       "2147483647 (\"0x\" text reads as 0); 0 when absent | Reads an entry as an integer. | " Q47_WORLD_NOT_FOUND},
      {"getEntityDataFloat", &q47world::getEntityDataFloat,
       "id: an entity's id; key: the entry's key | the text read as a decimal number (\"0x\" text reads as 0); 0 "
       "when absent | Reads an entry as a number. | " Q47_WORLD_NOT_FOUND},
      {"getEntityDataBool", &q47world::getEntityDataBool,
       "id: an entity's id; key: the entry's key | true when the text, read as getEntityDataInt reads it, is not 0 "
       "(\"0x10\" is false); false when absent | Reads an entry as a boolean. | " Q47_WORLD_NOT_FOUND},
      {"setEntityData", &q47world::setEntityData,
       "id: an entity's id; key: the entry's key; value: its text | | Sets an entry of the entity's data bag. | "
       Q47_WORLD_NOT_FOUND},
      {"setEntityDataInt", &q47world::setEntityDataInt,
       "id: an entity's id; key: the entry's key; value: stored in decimal | | Sets an entry to an integer. | "
       Q47_WORLD_NOT_FOUND},
      {"setEntityDataFloat", &q47world::setEntityDataFloat,
       "id: an entity's id; key: the entry's key; value: stored with six decimals (\"%f\") | | Sets an entry to a "
       "number. | " Q47_WORLD_NOT_FOUND},
      {"setEntityDataBool", &q47world::setEntityDataBool,
       "id: an entity's id; key: the entry's key; value: stored as \"1\" or \"0\" | | Sets an entry to a boolean. | "
       Q47_WORLD_NOT_FOUND},
      {"deleteEntityData", &q47world::deleteEntityData,
       "id: an entity's id; key: the entry's key | | Removes the entry; an absent key changes nothing. | "
       Q47_WORLD_NOT_FOUND},
      {"clearEntityData", &q47world::clearEntityData,
       "id: an entity's id | | Empties the entity's data bag. | " Q47_WORLD_NOT_FOUND},
      {"getEntityDataCount", &q47world::getEntityDataCount,
       "id: an entity's id | the number of entries | Counts the entity's data entries. | " Q47_WORLD_NOT_FOUND},
      {"forEachEntityData", &q47world::forEachEntityData, ScriptOwnLocking(),
       "id: an entity's id; functionName: the name of a global function of this script state, called with (id, key, "
       "value) | | Calls the function once per entry of the entity's data bag, in key order, over a copy taken "
       "first. | " Q47_WORLD_NOT_FOUND "; " Q47_WORLD_KIND_CALL_ERROR},
      // per-kind entity functions, each kind with its own functions after it
      Q47_WORLD_KIND_FUNCTIONS(Cursor, cursor, CCursor, ""),
      Q47_WORLD_KIND_FUNCTIONS(Camera, camera, CCamera, ""),
      Q47_WORLD_KIND_FUNCTIONS(Light, light, CLight, ""),
      {"getLightRange", &q47world::getLightRange,
       "id: an entity's id, of any kind | the largest absolute component of its scale | Returns a light's range, "
       "which is its scale. | " Q47_WORLD_NOT_FOUND},
      {"setLightRange", &q47world::setLightRange,
       "id: an entity's id, of any kind; range: world units | | Sets the entity's scale to the range in all three "
       "components; a light in the scene lights that far at once. | " Q47_WORLD_NOT_FOUND},
      {"getLightType", &q47world::getLightType,
       "id: a light's id | \"point\" (at start), \"spot\", \"directional\", or \"null\" after another text was set | "
       "Returns the light's type. | " Q47_WORLD_KIND_NOT_FOUND(light)},
      {"setLightType", &q47world::setLightType,
       "id: a light's id; type: \"point\", \"spot\" or \"directional\", exact; another text gives \"null\" | | Sets "
       "the light's type; a light in the scene changes at once. | " Q47_WORLD_KIND_NOT_FOUND(light)},
      Q47_WORLD_KIND_FUNCTIONS(Trigger, trigger, CTrigger,
                               " A trigger reports the bodies passing through its box, the size of its scale, only "
                               "as a moving body held up and monitored: a mass from q47physics:init's minimum to "
                               "below its maximum, a constant force against gravity, monitorEntityCollisions; "
                               "without a mass it has no body, and a static one is touched by nothing (see "
                               "[Triggers](../guide/physics.md#triggers))."),
      Q47_WORLD_KIND_FUNCTIONS(Unit, unit, CUnit, ""),
      {"setUnitOctree", &q47world::setUnitOctree,
       "id: a unit's id; octree: true to draw its mesh with an octree node (for large meshes), false with a plain "
       "mesh node | | Sets how the unit is drawn; a unit in the scene gets its new node at once. | "
       Q47_WORLD_KIND_NOT_FOUND(unit)},
      {"getUnitOctree", &q47world::getUnitOctree,
       "id: a unit's id | true when drawn with an octree node (false at start) | Returns the unit's octree flag. | "
       Q47_WORLD_KIND_NOT_FOUND(unit)},
      Q47_WORLD_KIND_FUNCTIONS(Billboard, billboard, CBillboard, ""),
      Q47_WORLD_KIND_FUNCTIONS(Water, water, CWater, ""),
      {"getWaterWaveHeight", &q47world::getWaterWaveHeight,
       "id: a water's id | the waves' height (0 at start) | Returns the water's wave height. | "
       Q47_WORLD_KIND_NOT_FOUND(water)},
      {"setWaterWaveHeight", &q47world::setWaterWaveHeight,
       "id: a water's id; height: world units (one that is not finite lays the water flat) | | Sets the waves' height, which the water takes when it is added. A "
       "water draws its model (setEntityModelName): a flat grid of many vertices, placed, turned and scaled as the "
       "entity is, whose vertices rise and fall by up to twice the height (times the y scale) as the waves pass (a "
       "grid with vertices only at its corners hardly moves); a water without a model draws nothing. | "
       Q47_WORLD_KIND_NOT_FOUND(water)},
      {"getWaterWaveLength", &q47world::getWaterWaveLength,
       "id: a water's id | the waves' length (0 at start) | Returns the water's wave length. | "
       Q47_WORLD_KIND_NOT_FOUND(water)},
      {"setWaterWaveLength", &q47world::setWaterWaveLength,
       "id: a water's id; length: in the model's own units (before the entity's scale); 0 (as at start), or a "
       "length that is not finite, for no waves | | Sets the waves' length, which the water takes when it is added. | "
       Q47_WORLD_KIND_NOT_FOUND(water)},
      {"getWaterWaveSpeed", &q47world::getWaterWaveSpeed,
       "id: a water's id | the waves' speed setting (0 at start) | Returns the water's wave speed. | "
       Q47_WORLD_KIND_NOT_FOUND(water)},
      {"setWaterWaveSpeed", &q47world::setWaterWaveSpeed,
       "id: a water's id; speed: milliseconds per unit of the waves' phase (larger is slower); 0 (as at start), or a "
       "speed that is not finite, for waves that stand still | | Sets the waves' speed, which the water takes when it is added. | "
       Q47_WORLD_KIND_NOT_FOUND(water)},
      Q47_WORLD_KIND_FUNCTIONS(Terrain, terrain, CTerrain, ""),
      {"getTerrainHeightMapName", &q47world::getTerrainHeightMapName,
       "id: a terrain's id | the height map image's file name | Returns the terrain's height map. | "
       Q47_WORLD_KIND_NOT_FOUND(terrain)},
      {"setTerrainHeightMapName", &q47world::setTerrainHeightMapName,
       "id: a terrain's id; name: a square image file (grey-scale, say), found along the search paths | | Sets the "
       "height map, which the terrain takes when it is added. An image of N x N pixels makes ground (N - 1) times the "
       "entity's x scale long along x and (N - 1) times its z scale along z, from the entity's position: the image's "
       "top row lies along the smallest z and its left column along the largest x. Each point stands the lightness of "
       "its pixel (0 to 255: a grey pixel's grey level; the mean of a coloured pixel's brightest and darkest channel) "
       "times the y scale above the position's y. Only whole patches are made: where N - 1 is not a multiple of the "
       "patch size less 1 (129 pixels fit every patch size), the last pixels are left out (100 pixels with patch size "
       "17 make ground 96 times the scale long). A terrain is meant to lie unturned: a rotation turns its picture and "
       "its box about its centre, but its body about its position, and getTerrainHeight then answers for neither "
       "([Terrains and waters](../guide/world.md#terrains-and-waters)). | " Q47_WORLD_KIND_NOT_FOUND(terrain)},
      {"getTerrainPatchSize", &q47world::getTerrainPatchSize,
       "id: a terrain's id | the vertices along a patch's side: 9, 17 (at start), 33, 65 or 129 | Returns the "
       "terrain's patch size. | " Q47_WORLD_KIND_NOT_FOUND(terrain)},
      {"setTerrainPatchSize", &q47world::setTerrainPatchSize,
       "id: a terrain's id; size: rounded up to 9, 17, 33, 65 or 129 (a negative size gives 129) | | Sets the patch "
       "size, which the terrain takes when it is added. | " Q47_WORLD_KIND_NOT_FOUND(terrain)},
      {"getTerrainMaxLOD", &q47world::getTerrainMaxLOD,
       "id: a terrain's id | the levels of detail asked for (5 at start) | Returns the terrain's levels of detail. | "
       Q47_WORLD_KIND_NOT_FOUND(terrain)},
      {"setTerrainMaxLOD", &q47world::setTerrainMaxLOD,
       "id: a terrain's id; level: the number of levels of detail, kept as an unsigned 32-bit number (a negative one "
       "reads back as 4294967296 plus it: -1 as 4294967295, -2 as 4294967294); the terrain gets at least 1 and at most "
       "what its patch size allows | | Sets the levels of detail, which the terrain takes when it is added. | "
       Q47_WORLD_KIND_NOT_FOUND(terrain)},
      {"getTerrainPhysicsLOD", &q47world::getTerrainPhysicsLOD,
       "id: a terrain's id | the level of detail of its static body (5 at start) | Returns the terrain's physics "
       "level of detail. | " Q47_WORLD_KIND_NOT_FOUND(terrain)},
      {"setTerrainPhysicsLOD", &q47world::setTerrainPhysicsLOD,
       "id: a terrain's id; level: the level of detail, 0 the finest, whose triangles the terrain's static body is "
       "made of; the coarser the level, the further the body stands from the drawn ground where it bends ([Terrains "
       "and waters](../guide/world.md#terrains-and-waters)) | | Sets the physics level of detail, which the body takes "
       "when it is next built. | "
       Q47_WORLD_KIND_NOT_FOUND(terrain)},
      {"setTerrainTextureScales", &q47world::setTerrainTextureScales,
       "id: a terrain's id; scale1: how often the first texture repeats across the terrain; scale2: how often the "
       "second (detail) texture repeats, 0 for as often as the first | | Sets the textures' scales; a terrain in the "
       "scene changes at once. | " Q47_WORLD_KIND_NOT_FOUND(terrain)},
      {"getTerrainTextureScale1", &q47world::getTerrainTextureScale1,
       "id: a terrain's id | the first texture's scale (1 at start) | Returns the first texture's scale. | "
       Q47_WORLD_KIND_NOT_FOUND(terrain)},
      {"getTerrainTextureScale2", &q47world::getTerrainTextureScale2,
       "id: a terrain's id | the second texture's scale (1 at start) | Returns the second texture's scale. | "
       Q47_WORLD_KIND_NOT_FOUND(terrain)},
      {"getTerrainHeight", &q47world::getTerrainHeight,
       "id: a terrain's id; x: a world x; z: a world z | the terrain's height there, in world units (its ground's "
       "y, as setTerrainHeightMapName tells); about -3.4e38 off the ground, its far edges included | Returns the "
       "height of the terrain in the scene at a point. | " Q47_WORLD_KIND_NOT_FOUND(terrain) "; a terrain not in the scene: "
       Q47_WORLD_TERRAIN_NODE_MISSING(GetHeight)},
      {"getTerrainCenter", &q47world::getTerrainCenter,
       "id: a terrain's id | its centre, \"x y z\": the middle of the box around its ground | Returns the centre of "
       "the terrain in the scene. | "
       Q47_WORLD_KIND_NOT_FOUND(terrain) "; a terrain not in the scene: " Q47_WORLD_TERRAIN_NODE_MISSING(GetCenter)},
      {"setTerrainLODDistance", &q47world::setTerrainLODDistance,
       "id: a terrain's id; level: a level of detail, from 0; distance: the distance from the camera up to which "
       "that level is drawn | | Overrides the distance of one level of detail of the terrain in the scene; it lives on "
       "the scene node only: not saved, and lost when the node is made anew. | "
       Q47_WORLD_KIND_NOT_FOUND(terrain) "; a terrain not in the scene: "
       Q47_WORLD_TERRAIN_NODE_MISSING(SetLODDistance)},
      {"setTerrainMovementDelta", &q47world::setTerrainMovementDelta,
       "id: a terrain's id; delta: how far, in world units, the camera moves before the terrain chooses its detail "
       "anew (10 in the 3D engine) | | Sets the terrain's camera movement threshold, on the scene node only: not "
       "saved, and lost when the node is made anew. | "
       Q47_WORLD_KIND_NOT_FOUND(terrain) "; a terrain not in the scene: "
       Q47_WORLD_TERRAIN_NODE_MISSING(SetCameraMoveDelta)},
      {"setTerrainRotationDelta", &q47world::setTerrainRotationDelta,
       "id: a terrain's id; delta: how far, in degrees, the camera turns before the terrain chooses its detail anew "
       "(1 in the 3D engine) | | Sets the terrain's camera rotation threshold, on the scene node only: not saved, and "
       "lost when the node is made anew. | " Q47_WORLD_KIND_NOT_FOUND(terrain)
       "; a terrain not in the scene: " Q47_WORLD_TERRAIN_NODE_MISSING(SetCameraRotationDelta)},
      Q47_WORLD_KIND_FUNCTIONS(Agent, agent, CAgent, ""),
      Q47_WORLD_KIND_FUNCTIONS(ParticleSystem, particleSystem, CParticleSystem, ""),
      {"getParticleSystemEmitterLifetimeMin", &q47world::getParticleSystemEmitterLifetimeMin,
       "id: a particle system's id | the shortest particle life in milliseconds (5000 at start) | Returns the "
       "emitter's minimum lifetime. | " Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"setParticleSystemEmitterLifetimeMin", &q47world::setParticleSystemEmitterLifetimeMin,
       "id: a particle system's id; milliseconds: the shortest particle life | | Sets the emitter's minimum "
       "lifetime; " Q47_WORLD_EMITTER_SHOWN ". | " Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"getParticleSystemEmitterLifetimeMax", &q47world::getParticleSystemEmitterLifetimeMax,
       "id: a particle system's id | the longest particle life in milliseconds (5000 at start) | Returns the "
       "emitter's maximum lifetime. | " Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"setParticleSystemEmitterLifetimeMax", &q47world::setParticleSystemEmitterLifetimeMax,
       "id: a particle system's id; milliseconds: the longest particle life | | Sets the emitter's maximum lifetime; "
       Q47_WORLD_EMITTER_SHOWN ". | " Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"getParticleSystemEmitterAngleVariance", &q47world::getParticleSystemEmitterAngleVariance,
       "id: a particle system's id | degrees (0 at start) | Returns the emitter's angle variance. | "
       Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"setParticleSystemEmitterAngleVariance", &q47world::setParticleSystemEmitterAngleVariance,
       "id: a particle system's id; degrees: how far a new particle's direction may turn from the emitter's "
       "direction, in whole degrees from -360 to 360 | | Sets the emitter's angle variance; " Q47_WORLD_EMITTER_SHOWN
       ". | " Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"getParticleSystemEmitterStartColorMin", &q47world::getParticleSystemEmitterStartColorMin,
       "id: a particle system's id | \"r g b a\", 0 to 1 (0 0 0 0 at start) | Returns the emitter's lowest start "
       "colour. | " Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"setParticleSystemEmitterStartColorMin", &q47world::setParticleSystemEmitterStartColorMin,
       "id: a particle system's id; color: \"r g b a\", 0 to 1 (a channel above 1 counts as 0 to 255), the lower "
       "bound of a new particle's colour | | Sets the emitter's lowest start colour; " Q47_WORLD_EMITTER_SHOWN ". | "
       Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"getParticleSystemEmitterStartColorMax", &q47world::getParticleSystemEmitterStartColorMax,
       "id: a particle system's id | \"r g b a\", 0 to 1 (0 0 0 0 at start) | Returns the emitter's highest start "
       "colour. | " Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"setParticleSystemEmitterStartColorMax", &q47world::setParticleSystemEmitterStartColorMax,
       "id: a particle system's id; color: \"r g b a\", 0 to 1 (a channel above 1 counts as 0 to 255), the upper "
       "bound of a new particle's colour | | Sets the emitter's highest start colour; " Q47_WORLD_EMITTER_SHOWN ". | "
       Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"getParticleSystemEmitterParticlesPerSecondMin", &q47world::getParticleSystemEmitterParticlesPerSecondMin,
       "id: a particle system's id | particles per second (0 at start) | Returns the emitter's lowest rate. | "
       Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"setParticleSystemEmitterParticlesPerSecondMin", &q47world::setParticleSystemEmitterParticlesPerSecondMin,
       "id: a particle system's id; rate: the least particles per second (the rate is drawn between the two at every "
       "emission; 0 or less emits nothing) | | Sets the emitter's lowest rate; " Q47_WORLD_EMITTER_SHOWN ". | "
       Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"getParticleSystemEmitterParticlesPerSecondMax", &q47world::getParticleSystemEmitterParticlesPerSecondMax,
       "id: a particle system's id | particles per second (100 at start) | Returns the emitter's highest rate. | "
       Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"setParticleSystemEmitterParticlesPerSecondMax", &q47world::setParticleSystemEmitterParticlesPerSecondMax,
       "id: a particle system's id; rate: the most particles per second (one emission makes at most 10,000 "
       "particles) | | Sets the emitter's highest rate; "
       Q47_WORLD_EMITTER_SHOWN ". | " Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"getParticleSystemEmitterDirection", &q47world::getParticleSystemEmitterDirection,
       "id: a particle system's id | \"x y z\" (0 0 0 at start) | Returns the emitter's direction. | "
       Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"setParticleSystemEmitterDirection", &q47world::setParticleSystemEmitterDirection,
       "id: a particle system's id; direction: \"x y z\", a new particle's velocity in world units per millisecond | "
       "| Sets the emitter's direction; " Q47_WORLD_EMITTER_SHOWN ". | " Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"getParticleSystemEmitterGravity", &q47world::getParticleSystemEmitterGravity,
       "id: a particle system's id | \"x y z\" (0 0 0 at start) | Returns the emitter's gravity. | "
       Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"setParticleSystemEmitterGravity", &q47world::setParticleSystemEmitterGravity,
       "id: a particle system's id; gravity: \"x y z\", the velocity in world units per millisecond that particles "
       "reach after the gravity time | | Sets the emitter's gravity; " Q47_WORLD_EMITTER_SHOWN ". | "
       Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"getParticleSystemEmitterGravityTime", &q47world::getParticleSystemEmitterGravityTime,
       "id: a particle system's id | milliseconds (1000 at start) | Returns the emitter's gravity time. | "
       Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"setParticleSystemEmitterGravityTime", &q47world::setParticleSystemEmitterGravityTime,
       "id: a particle system's id; milliseconds: how long a particle takes to move wholly by the gravity; 0 for no "
       "gravity | | Sets the emitter's gravity time; " Q47_WORLD_EMITTER_SHOWN ". | "
       Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"getParticleSystemEmitterFadeoutColor", &q47world::getParticleSystemEmitterFadeoutColor,
       "id: a particle system's id | \"r g b a\", 0 to 1 (0 0 0 0 at start) | Returns the emitter's fade-out colour. "
       "| " Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"setParticleSystemEmitterFadeoutColor", &q47world::setParticleSystemEmitterFadeoutColor,
       "id: a particle system's id; color: \"r g b a\", 0 to 1 (a channel above 1 counts as 0 to 255), the colour "
       "particles fade to at the end of their life | | Sets the emitter's fade-out colour; " Q47_WORLD_EMITTER_SHOWN
       ". | " Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"getParticleSystemEmitterFadeoutTime", &q47world::getParticleSystemEmitterFadeoutTime,
       "id: a particle system's id | milliseconds (0 at start) | Returns the emitter's fade-out time. | "
       Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"setParticleSystemEmitterFadeoutTime", &q47world::setParticleSystemEmitterFadeoutTime,
       "id: a particle system's id; milliseconds: the length of the fading at the end of a particle's life; 0 for "
       "none | | Sets the emitter's fade-out time; " Q47_WORLD_EMITTER_SHOWN ". | "
       Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"getParticleSystemEmitterSize", &q47world::getParticleSystemEmitterSize,
       "id: a particle system's id | world units (1 at start) | Returns the emitter's particle size. | "
       Q47_WORLD_KIND_NOT_FOUND(particle system)},
      {"setParticleSystemEmitterSize", &q47world::setParticleSystemEmitterSize,
       "id: a particle system's id; size: the width and height of every new particle in world units | | Sets the "
       "emitter's particle size; " Q47_WORLD_EMITTER_SHOWN ". | " Q47_WORLD_KIND_NOT_FOUND(particle system)},
      Q47_WORLD_KIND_FUNCTIONS(Waypoint, waypoint, CWaypoint, ""),
      // waypoints' type and connections
      {"getWaypointType", &q47world::getWaypointType,
       "waypointId: a waypoint's id | its type, free text (\"\" at start) | Returns the waypoint's type. | "
       Q47_WORLD_KIND_NOT_FOUND(waypoint)},
      {"setWaypointType", &q47world::setWaypointType,
       "waypointId: a waypoint's id; type: any text, saved with the waypoint | | Sets the waypoint's type. | "
       Q47_WORLD_KIND_NOT_FOUND(waypoint)},
      {"createWaypointConnection", &q47world::createWaypointConnection,
       "waypointId: the waypoint the connection leaves | the new connection's id, a UUID text | Adds a one-way "
       "connection to the end of the waypoint's list, with no destination and the cost 0. | "
       Q47_WORLD_KIND_NOT_FOUND(waypoint)},
      {"deleteWaypointConnection", &q47world::deleteWaypointConnection,
       "waypointId: a waypoint's id; connectionId: one of its connections' ids | | Removes the connection; an id the "
       "waypoint does not hold changes nothing. | " Q47_WORLD_KIND_NOT_FOUND(waypoint)},
      {"getWaypointConnectionCount", &q47world::getWaypointConnectionCount,
       "waypointId: a waypoint's id | the number of its connections | Counts the connections leaving the waypoint. | "
       Q47_WORLD_KIND_NOT_FOUND(waypoint)},
      {"getWaypointConnectionId", &q47world::getWaypointConnectionId,
       "waypointId: a waypoint's id; index: the connection's place in the list, from 0 | the connection's id | "
       "Returns the id of a connection by its place. | " Q47_WORLD_KIND_NOT_FOUND(waypoint) "; an index outside the "
       "list: \"Invalid waypoint connection index:N\""},
      {"getWaypointConnectionDestinationId", &q47world::getWaypointConnectionDestinationId,
       Q47_WORLD_CONNECTION_ARGUMENTS " | the id of the waypoint it leads to; \"\" when not set | Returns where the "
       "connection leads. | " Q47_WORLD_KIND_NOT_FOUND(waypoint) "; " Q47_WORLD_CONNECTION_NOT_FOUND},
      {"setWaypointConnectionDestinationId", &q47world::setWaypointConnectionDestinationId,
       Q47_WORLD_CONNECTION_ARGUMENTS "; destinationId: the id of the waypoint it leads to, not checked | | Sets "
       "where the connection leads. | " Q47_WORLD_KIND_NOT_FOUND(waypoint) "; " Q47_WORLD_CONNECTION_NOT_FOUND},
      {"getWaypointConnectionDestinationName", &q47world::getWaypointConnectionDestinationName,
       Q47_WORLD_CONNECTION_ARGUMENTS " | the name of the waypoint it leads to | Returns the destination waypoint's "
       "name. | " Q47_WORLD_KIND_NOT_FOUND(waypoint) "; " Q47_WORLD_CONNECTION_NOT_FOUND "; "
       Q47_WORLD_DESTINATION_NOT_FOUND},
      {"setWaypointConnectionDestinationName", &q47world::setWaypointConnectionDestinationName,
       Q47_WORLD_CONNECTION_ARGUMENTS "; name: the new name | | Renames the waypoint the connection leads to. | "
       Q47_WORLD_KIND_NOT_FOUND(waypoint) "; " Q47_WORLD_CONNECTION_NOT_FOUND "; " Q47_WORLD_DESTINATION_NOT_FOUND},
      {"getWaypointConnectionCost", &q47world::getWaypointConnectionCost,
       Q47_WORLD_CONNECTION_ARGUMENTS " | its cost (0 at start) | Returns the connection's cost. | "
       Q47_WORLD_KIND_NOT_FOUND(waypoint) "; " Q47_WORLD_CONNECTION_NOT_FOUND},
      {"setWaypointConnectionCost", &q47world::setWaypointConnectionCost,
       Q47_WORLD_CONNECTION_ARGUMENTS "; cost: what taking the connection adds to a path's cost; a path search "
       "counts a cost below 0 as 0, and two connections to one waypoint each at its own cost | | Sets the connection's cost. | " Q47_WORLD_KIND_NOT_FOUND(waypoint) "; "
       Q47_WORLD_CONNECTION_NOT_FOUND},
      // the waypoint navigator
      {"createWaypointNavigator", &q47world::createWaypointNavigator,
       " | the navigator's number, counting up from 1 and never given twice | Creates a path search over the world's "
       "waypoints, with no start and no goal; it lives until destroyed, across world loads. | no number left: \"No "
       "waypoint navigator handle is left\""},
      {"destroyWaypointNavigator", &q47world::destroyWaypointNavigator,
       Q47_WORLD_NAVIGATOR_HANDLE " | true; false for 0 | Destroys the navigator. | " Q47_WORLD_NAVIGATOR_NOT_FOUND},
      {"addWaypointNavigatorStart", &q47world::addWaypointNavigatorStart,
       Q47_WORLD_NAVIGATOR_HANDLE " (nothing happens); waypointId: a waypoint to start from | | Adds a start; a "
       "search may have several. A start added once a search has ended (found a path or failed, also for want of "
       "a start) is not searched: the search answers as it ended until resetWaypointNavigator, which forgets that "
       "start too, so reset first and then add the starts. | " Q47_WORLD_NAVIGATOR_NOT_FOUND "; " Q47_WORLD_KIND_NOT_FOUND(waypoint)},
      {"setWaypointNavigatorGoal", &q47world::setWaypointNavigatorGoal,
       Q47_WORLD_NAVIGATOR_HANDLE " (nothing happens); waypointId: the waypoint to reach | | Sets the goal. | "
       Q47_WORLD_NAVIGATOR_NOT_FOUND "; " Q47_WORLD_KIND_NOT_FOUND(waypoint)},
      {"resetWaypointNavigator", &q47world::resetWaypointNavigator,
       Q47_WORLD_NAVIGATOR_HANDLE " (nothing happens) | | Forgets the starts, the search and its path, keeping the "
       "goal; a new start is needed before the next search. | " Q47_WORLD_NAVIGATOR_NOT_FOUND},
      // Holds the world lock one expansion at a time, so that a search on a
      // script thread holds frames back for one expansion at most.
      {"doWaypointNavigatorSearch", &q47world::doWaypointNavigatorSearch, ScriptOwnLocking(),
       Q47_WORLD_NAVIGATOR_HANDLE " | true when a path was found; false when none exists, and for 0 | Searches until "
       "it finds a path of least total cost from a start to the goal, or runs out of waypoints (at once without a "
       "start). The search is best-first by cost from the start: its estimate of the rest of the way is the same for "
       "every waypoint, so it is not an A* guided towards the goal, and it expands every waypoint cheaper to reach "
       "than the goal. Each connection counts at its own cost: of two connections to one waypoint the cheaper "
       "leads on. Among waypoints of equal cost the one listed first is expanded first. Its cost grows as n log n "
       "with the waypoints it lists: a search that expands every waypoint of an open grid (eight connections each) "
       "takes some 2 ms at 1,000 waypoints, 10 ms at 4,000 and 80 ms at 16,000 (bench/route on a busy 8-core "
       "machine). The world lock is held for one waypoint's expansion at a time, and a thread that waited for it "
       "meanwhile has it before the next, so a search on a script thread holds the frames back for one expansion "
       "at most; searches on several threads do not run side by side but take turns expansion by expansion, so "
       "that together they take about as long as one after another. Once it has ended it answers the same at once, searching nothing, until "
       "resetWaypointNavigator. | " Q47_WORLD_NAVIGATOR_SEARCH_ERRORS},
      {"doWaypointNavigatorSearchStep", &q47world::doWaypointNavigatorSearchStep,
       Q47_WORLD_NAVIGATOR_HANDLE " | false once the search has failed, and for 0; true otherwise | Makes at most "
       "one step of the search (one waypoint explored), so that a search can be spread over frames. | "
       Q47_WORLD_NAVIGATOR_SEARCH_ERRORS},
      {"isWaypointNavigatorSearchComplete", &q47world::isWaypointNavigatorSearchComplete,
       Q47_WORLD_NAVIGATOR_HANDLE " | true once a path has been found, and for 0; false while searching and after a "
       "failed search | Tells whether the search has found a path. | " Q47_WORLD_NAVIGATOR_NOT_FOUND},
      {"getWaypointNavigatorSearchIterations", &q47world::getWaypointNavigatorSearchIterations,
       Q47_WORLD_NAVIGATOR_HANDLE " | the steps made since the last reset; -1 for 0 | Counts the search's steps. | "
       Q47_WORLD_NAVIGATOR_NOT_FOUND},
      {"getWaypointNavigatorSolutionCount", &q47world::getWaypointNavigatorSolutionCount,
       Q47_WORLD_NAVIGATOR_HANDLE " | the connections on the path found, one less than its waypoints; 0 before one "
       "is found; -1 for 0 | Counts the path's steps. | " Q47_WORLD_NAVIGATOR_NOT_FOUND},
      {"getWaypointNavigatorSolutionCost", &q47world::getWaypointNavigatorSolutionCost,
       Q47_WORLD_NAVIGATOR_HANDLE " | the path's total cost; 0 before one is found; -1 for 0 | Returns the cost of "
       "the path found. | " Q47_WORLD_NAVIGATOR_NOT_FOUND},
      {"moveWaypointNavigatorSolutionStart", &q47world::moveWaypointNavigatorSolutionStart,
       Q47_WORLD_NAVIGATOR_HANDLE " | true when there is a path; false without one, and for 0 | Puts the path's "
       "cursor on its first waypoint. | " Q47_WORLD_NAVIGATOR_NOT_FOUND},
      {"moveWaypointNavigatorSolutionEnd", &q47world::moveWaypointNavigatorSolutionEnd,
       Q47_WORLD_NAVIGATOR_HANDLE " | true; false for 0 | Puts the cursor on the goal. | "
       Q47_WORLD_NAVIGATOR_NOT_FOUND "; " Q47_WORLD_NAVIGATOR_GOAL_ERRORS},
      {"moveWaypointNavigatorSolutionNext", &q47world::moveWaypointNavigatorSolutionNext,
       Q47_WORLD_NAVIGATOR_HANDLE " | true when the cursor moved on; false past the goal, without a cursor and for 0 "
       "(the cursor is then cleared) | Moves the cursor one waypoint towards the goal. | "
       Q47_WORLD_NAVIGATOR_NOT_FOUND},
      {"moveWaypointNavigatorSolutionPrevious", &q47world::moveWaypointNavigatorSolutionPrevious,
       Q47_WORLD_NAVIGATOR_HANDLE " | true when the cursor moved back; false before the first waypoint, without a "
       "cursor and for 0 (the cursor is then cleared) | Moves the cursor one waypoint towards the start. | "
       Q47_WORLD_NAVIGATOR_NOT_FOUND},
      {"isWaypointNavigatorSolutionValid", &q47world::isWaypointNavigatorSolutionValid,
       Q47_WORLD_NAVIGATOR_HANDLE " | true while the cursor is on a waypoint of the path; false for 0 | Tells "
       "whether the cursor is set. | " Q47_WORLD_NAVIGATOR_NOT_FOUND},
      {"getWaypointNavigatorSolutionCurrentId", &q47world::getWaypointNavigatorSolutionCurrentId,
       Q47_WORLD_NAVIGATOR_HANDLE " | the id of the waypoint under the cursor; \"\" for 0 | Returns the cursor's "
       "waypoint. | " Q47_WORLD_NAVIGATOR_NOT_FOUND "; no cursor: \"Invalid solution iterator\""},
  };
  // Binds the finished table to the module object of this manager, under the global name that
  // scripts use. The closing text states rules that hold for many rows, so they are not repeated
  // there; a change to a number format or to the handling of unknown ids has to be made here too.
  // Three decimals mean that a value read and set again is rounded: an x of 1.23456 comes back as
  // "1.235", so moving an entity by reading, adding and setting loses steps smaller than 0.0005.
  // Colours keep two decimals, so 0.333 becomes "0.33".
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47world>("q47world"), "Q47::q47world", "q47world", functions,
                   ScriptModuleText("The world: one world of typed entities (agents, units, terrains, waters, "
                                    "billboards, triggers, waypoints, particle systems, lights, cameras and cursors), "
                                    "each at once graphical, physical and sonic and named by its id, a UUID text; "
                                    "with the active camera, sky, fog, data bags, waypoint connections and "
                                    "navigators. An entity is made by its kind's create or load function and is "
                                    "drawn, simulated and heard once added; worlds and single entities are saved as "
                                    "text or binary files. Positions, rotations (degrees about the x, y and z axes) "
                                    "and scales travel as \"x y z\" texts with three decimals, colours as \"r g b "
                                    "a\" (0 to 1) with two; ids are compared exactly. A function given an id that "
                                    "no entity (of its kind) has raises \"[CWorldMap::GetUnit] Unit not found.\" "
                                    "unless it says otherwise; callbacks are global functions named by the script. "
                                    "Waypoint navigators are numbers of live objects ([Numbers of live "
                                    "objects](README.md#numbers-of-live-objects))."));
}

#undef Q47_WORLD_NOT_FOUND
#undef Q47_WORLD_CONNECTION_NOT_FOUND
#undef Q47_WORLD_NAVIGATOR_NOT_FOUND
#undef Q47_WORLD_NAVIGATOR_GOAL_ERRORS
#undef Q47_WORLD_SUBSCRIBER_ERROR
#undef Q47_WORLD_SAVE_MODE
#undef Q47_WORLD_EMITTER_SHOWN
#undef Q47_WORLD_CONNECTION_ARGUMENTS
#undef Q47_WORLD_DESTINATION_NOT_FOUND
#undef Q47_WORLD_NAVIGATOR_HANDLE
#undef Q47_WORLD_NAVIGATOR_SEARCH_ERRORS
#undef Q47_WORLD_TERRAIN_NODE_MISSING
