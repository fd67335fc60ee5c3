/*
 * Carries script calls to the one graphics engine: the methods here fetch the engine, turn script
 * text into colours and points, forward the call and turn results back into text or numbers. The
 * device's lifetime hangs on m_initCount, which init and destroy change under a single module
 * lock. Methods that read the world take the world's lock first and call the engine while holding
 * it; the render target getters hold the engine's lock as long as they use a target's reference.
 * RegisterGraphicsModule comes last in the path: it binds a table of script names, member pointers
 * and help texts, then the GUI rows, and finally publishes the module object.
 */
#include "graphics/script/q47graphics.h"

#include <cstdio>

#include "graphics/GraphicsEngine.h"
#include "graphics/textures/RenderTarget.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/SaveMode.h"
#include "host/script/ScriptManager.h"
#include "core/Entity.h"
#include "world/ScriptLookup.h"
#include "world/WorldManager.h"

namespace Q47 {

namespace {

// Orders init and destroy against each other across every script state.
CCriticalSection& ModuleLock() {
  // A function-local static is built on the first call, once only even when two threads make that
  // call together, so there is no dependence on the order in which globals are constructed. Being
  // one object for the whole process, it orders calls that come from different script states,
  // which a lock kept per state could not do.
  static CCriticalSection lock(ELockRank::kModule);
  // Handed out by reference and not yet locked: the caller wraps it in a CScopedLock that lives
  // until the end of its own scope. A lock returned by value would be a separate object and would
  // exclude nobody.
  return lock;
}

}  // namespace

// The answer follows the count, not the arguments. Example: at count 0 a successful engine Init
// raises it to 1 and the result is true; a second init, even with another driver or size, finds 1,
// never reaches the engine's Init and answers true again. When no device can be made, the engine's
// last argument decides: noThrow is passed inverted, so noThrow true leaves the count at 0 and
// gives false, while noThrow false lets the engine raise its error.
bool q47graphics::init(std::string driverName, int width, int height, bool fullscreen, int bits, bool stencil,
                       bool antialias, bool vsync, unsigned int framesPerSecond, bool noThrow) {
  // A device made here replaces any other: its controls go before the module
  // lock is taken, as their controlDestroyed listeners may take any lock.
  if (m_initCount == 0) GetGraphicsEngineInstance()->RemoveGui();
  // Held until the return, so that testing the count, making the device and raising the count are
  // one step to any other init or destroy. Without it two threads could both read 0 and both make
  // a device. The count is tested again below because the test above was made before the lock was
  // held. An error raised by the engine's Init leaves by unwinding, which releases the lock and
  // skips the increment.
  CScopedLock lock(ModuleLock());
  // A device already made by an earlier init stays, whatever is asked now.
  if (m_initCount == 0 && GetGraphicsEngineInstance()->Init(driverName, width, height, fullscreen, bits, stencil,
                                                             antialias, vsync, framesPerSecond, !noThrow))
    ++m_initCount;
  // Tests the count instead of passing on the engine's result, because the engine is not asked at
  // all when a device from an earlier init stays, and that case must answer true as well. It is
  // read while the lock is still held, so the answer matches the state this call left.
  return m_initCount > 0;
}

// Asks the engine, not m_initCount: as its row below says, a video mode or feature query may open
// a windowless device before init. In that state this answers true while the count is still 0, so
// a true result does not prove that init has been called.
bool q47graphics::isInitialised() { return GetGraphicsEngineInstance()->HasDevice(); }

// Undoes one successful init. With the count at 0 neither condition below holds, so an extra
// destroy does nothing, and a device that only a query opened is not closed from here. Since init
// raises the count only from 0, one destroy is enough however many times init was called in
// between.
void q47graphics::destroy() {
  // Count 1 means that the decrement below will reach 0 and close the device, so the controls go
  // now. The order is the same as in init: removing controls may run controlDestroyed listeners,
  // which may take other locks, so it has to happen before the module lock is taken.
  if (m_initCount == 1) GetGraphicsEngineInstance()->RemoveGui();
  // Taken only after the controls are gone, and held through the engine's Destroy, so that an init
  // on another thread cannot begin a new device while the old one is still being closed.
  CScopedLock lock(ModuleLock());
  // The order of the two operands matters: the count is lowered only when it is above 0. Without
  // the first test a destroy with nothing open would move the count off 0, and the next init,
  // which makes a device only at exactly 0, would make none. Example: 1 becomes 0 and the device
  // is closed; 0 stays 0 and nothing is called.
  if (m_initCount > 0 && --m_initCount == 0) GetGraphicsEngineInstance()->Destroy();
}

// Returns a pointer into a buffer that belongs to the calling thread. It stays valid after the
// return, but the next call on the same thread overwrites it, so a C++ caller that wants to keep
// the name has to copy it first.
const char* q47graphics::getCurrentDriverName() {
  // A copy per calling thread, pushed before this thread calls again: an
  // init on another thread may change the engine's own. Plain characters: a
  // thread_local string would register its destructor on the thread's first
  // call, which aborts the process when no memory is left for the
  // registration. Driver names are a few dozen characters.
  static thread_local char name[256];
  // Writes at most 255 characters and always a closing zero, so a longer name is cut instead of
  // running past the buffer. The name is passed as an argument to \"%s\" and not as the format
  // itself, so a percent sign in it stays plain text. The character pointer is used up within this
  // statement, so it does not matter if the string behind it is a temporary.
  std::snprintf(name, sizeof name, "%s", GetGraphicsEngineInstance()->GetDriverName().c_str());
  // An empty name leaves a zero in the first character; that case becomes a null pointer, which
  // the row below documents to scripts as nil. Scripts can therefore tell that no driver name has
  // been set without comparing against an empty text.
  return name[0] == '\0' ? nullptr : name;
}

// The depth the engine keeps, not a question to the display. Its row says that only the low 8 bits
// of init's value count, so a request for 288 would read back as 32, being 256 more than that.
int q47graphics::getCurrentVideoModeDepth() { return GetGraphicsEngineInstance()->GetBits(); }
// Together with the height this is the base of all screen fractions that scripts give: at a width
// of 640 the fraction 0.5 stands for column 320. It comes from the engine whether or not a device
// exists, so a script that needs a real window should ask isInitialised as well.
int q47graphics::getCurrentVideoModeWidth() { return GetGraphicsEngineInstance()->GetScreenWidth(); }
// The vertical counterpart of the width: at a height of 480 the fraction 0.25 stands for row 120.
// Fractions of the two axes are taken separately, so equal fractions make a square only in a
// square window.
int q47graphics::getCurrentVideoModeHeight() { return GetGraphicsEngineInstance()->GetScreenHeight(); }
// The count sets the range of indices for the three getters below, 0 up to count minus 1. By its
// row, asking without a device opens a windowless one, so this query changes what isInitialised
// answers afterwards; a count of 0 is an ordinary answer and must be expected.
int q47graphics::getNumberOfVideoModes() { return GetGraphicsEngineInstance()->GetNumberOfVideoModes(); }
// The index type is unsigned, so there is no negative case to handle, and no range check is made
// here. The row gives the engine's rule for the upper end: an index past the last mode answers for
// the last one, and 0 comes back when there are no modes.
int q47graphics::getVideoModeDepth(unsigned int mode) { return GetGraphicsEngineInstance()->GetVideoModeDepth(mode); }
// Follows the same index rule as the depth, so the width, height and depth read with one index
// describe the same mode, even for an index past the end. A loop that waits for 0 to find the end
// would not stop, since the last mode is repeated; bound it by the number of modes.
int q47graphics::getVideoModeWidth(unsigned int mode) { return GetGraphicsEngineInstance()->GetVideoModeWidth(mode); }
// Completes the description of a mode. Each of the three getters is a separate call to the engine
// and no lock is held between them here, so a script that wants all the values for every mode is
// served more simply by forEachVideoMode.
int q47graphics::getVideoModeHeight(unsigned int mode) {
  // No clamp or fallback is added on this side, so the rule for indices past the end lives in one
  // place, the engine, and the three getters cannot drift apart.
  return GetGraphicsEngineInstance()->GetVideoModeHeight(mode);
}

// Walks the modes from index 0 upwards and calls a script function, given by its name, for each.
// No lock is taken by this method, so the called function may use the other functions of this
// module. An error that leaves the called function ends the loop, and the remaining modes are not
// visited.
void q47graphics::forEachVideoMode(std::string functionName) {
  // The pointer is fetched once and used for all passes; what the script function may change
  // between passes is the engine's state, which is why the loop asks it again for the count and
  // the values.
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  // The count is read anew on every pass, since the called function may itself init or destroy a
  // device and so change the list. With 3 modes the passes use 0, 1 and 2; with 0 modes the body
  // never runs and the script function is not called at all.
  for (int i = 0; i < engine->GetNumberOfVideoModes(); ++i) {
    // The three values are read into locals before the script is entered, so a call to the engine
    // never happens while the entry object below exists, and the script receives numbers that its
    // own actions can no longer change. The cast matches the getter's unsigned parameter and loses
    // nothing, as i is never negative.
    const int width = engine->GetVideoModeWidth(static_cast<unsigned int>(i));
    // Read with the same index as the width, so both belong to one mode; the order of these three
    // reads does not matter, but all of them have to come before the entry object.
    const int height = engine->GetVideoModeHeight(static_cast<unsigned int>(i));
    // Read third but also passed last, after width and height, which is the order that the row
    // below promises to scripts.
    const int depth = engine->GetVideoModeDepth(static_cast<unsigned int>(i));
    // Needed in scope while the script function runs, and therefore named: an unnamed temporary
    // would be destroyed at the end of its own statement, before the call. Declared inside the
    // loop body, it ends with each pass, so the script manager is entered and left once per mode
    // and not held while the engine is asked about the next one.
    const CScriptManager::CEntry inside(*m_scriptManager);
    // The arguments are index, width, height and depth. All four are plain integers, so swapping
    // two of them would still compile and would quietly give every script the wrong numbers; keep
    // this order in step with the forEachVideoMode row.
    m_scriptManager->CallFunction(functionName, i, width, height, depth);
  }
}

// The number goes to the engine unchecked; the row lists the known ones, 0 to 17, and gives false
// for any other. The answer is that of whichever device exists at the time, so asking before init
// says nothing about the driver that init will open later.
bool q47graphics::queryFeature(int feature) { return GetGraphicsEngineInstance()->QueryFeature(feature); }
// Makes exactly one frame and returns, with handlers of the draw events running inside the call.
// It takes no lock here, since those handlers come back into this module and may need the world's
// or the engine's lock themselves.
void q47graphics::draw() { GetGraphicsEngineInstance()->DrawFrame(); }
// Blocks the calling thread for the whole loop. The duration is in milliseconds of engine time,
// with 0 standing for no limit rather than for an immediate end: run(2000) ends after about two
// seconds of engine time, run(0) only by stop, a closed window or a destroyed device.
void q47graphics::run(uint32_t duration) { GetGraphicsEngineInstance()->RunMainLoop(duration); }
// Only asks the loop to end; the frame in progress is still finished. As the row says, run clears
// the request when it starts, so a stop made before run has no effect. No lock is taken in this
// method, which lets it be called from a handler inside run as well as from another thread.
void q47graphics::stop() { GetGraphicsEngineInstance()->Stop(); }
// The extension of the name picks the image format, and the name is used as given, without the
// search paths that loading uses. The result has to be looked at: having no device, or a file that
// cannot be written, is reported as false and not as an error.
bool q47graphics::screenShot(std::string fileName) { return GetGraphicsEngineInstance()->SaveScreenshot(fileName); }
// Reaches further than the textures and meshes: by its row, render targets go too and texture lock
// handles end. Code that holds a lock handle across this call must lock again, and entities need a
// refresh before they show their textures.
void q47graphics::clearCache() { GetGraphicsEngineInstance()->ClearCache(); }
// Counts textures held by name, so the ones the host makes for itself are not included, as the row
// explains. A script can compare the number before and after its own loading to see whether a
// texture was shared or loaded anew.
int q47graphics::getNumberOfLoadedTextures() { return GetGraphicsEngineInstance()->GetNumberOfLoadedTextures(); }
// Counts entries of the mesh cache, not entities: several entities that show the same model add
// one mesh between them, so the number may be far below that of the entities in the scene.
int q47graphics::getNumberOfLoadedMeshes() { return GetGraphicsEngineInstance()->GetNumberOfLoadedMeshes(); }

// There are two ways to fail, and a caller has to be ready for both: a file that is not found, or
// that holds no GUI, gives false, while a broken or endlessly nested file raises an error.
// Controls are created under the current GUI parent, so the same file can land in different
// places.
bool q47graphics::loadGui(std::string fileName) { return GetGraphicsEngineInstance()->LoadGui(fileName); }
// Makes the same engine call as loadGui but drops its result, so a missing file passes without a
// word to the script here, while errors are raised just the same. A change to how GUI files load
// belongs in the engine, where both names get it.
void q47graphics::load(std::string fileName) { GetGraphicsEngineInstance()->LoadGui(fileName); }
// Bound under two script names, \"remove\" and \"removeGui\", so a change here changes both. The
// engine's method is also what init and destroy call directly before they take the module lock,
// which is why its listeners must be free to run without that lock.
void q47graphics::removeGui() { GetGraphicsEngineInstance()->RemoveGui(); }

// The format is taken as a raw Lua value and not as a string, so that a script may leave it out or
// pass something else without an error; whatever is not the text \"TEXT\" means the binary form.
bool q47graphics::saveGui(std::string fileName, LuaHandle format) {
  // The type is tested first, and the short circuit keeps GetString from being called on a value
  // that holds no string. Wrapping the result in std::string compares characters, where two char
  // pointers would compare addresses. The match is exact and case-sensitive: \"TEXT\" gives a text
  // file, while \"text\" or \"Text\" gives a binary one.
  const bool text = format.IsString() && std::string(format.GetString()) == "TEXT";
  // Saves what lies under the current GUI parent, so after setGuiParent the file holds only that
  // part of the GUI. The row promises that a failed save gives false and leaves the old file as it
  // was.
  return GetGraphicsEngineInstance()->SaveGui(fileName, text);
}

// The one name may be a file or an alias, and true does not prove that the wanted font was found:
// the row says that a name which is neither stands for the built-in font and still answers true.
// False is kept for a file that exists but is no font.
bool q47graphics::loadFont(std::string fontName) {
  // Goes through the GUI manager because fonts and their aliases belong to the GUI. Before init
  // this is an error and not false, as the row's error text shows, so a script must open the
  // device before it loads fonts.
  return GetGraphicsEngineInstance()->GetGuiManager().LoadFont(fontName);
}

// Reads the skin's current alpha through the GUI manager, so a change made through the skin's own
// function shows here too. Alpha is handed over as float in the setter, so compare it with a
// tolerance: a value such as 0.3 need not come back equal.
double q47graphics::getGuiAlpha() { return GetGraphicsEngineInstance()->GetGuiManager().GetGuiAlpha(); }

// One call affects every colour of the installed skin, so colours that were given different alphas
// before all end up with the same one, and the former differences cannot be got back from
// getGuiAlpha.
void q47graphics::setGuiAlpha(double alpha) {
  // The cast only narrows the script's double to the float that the manager takes; no clamp to 0
  // and 1 is made. The row's example of 1.5 coming back as 0.494 fits a wrap in 8 bits: 1.5 times
  // 255 is 382 after truncation, less 256 leaves 126, and 126 divided by 255 is 0.494.
  GetGraphicsEngineInstance()->GetGuiManager().SetGuiAlpha(static_cast<float>(alpha));
}

// The text is turned into a colour here, before the engine is involved, so the engine deals only
// in CColor values. The setting does not outlast a world load, which by the row puts the world's
// fog colour in its place; set it after loading. Without a device the value is lost, unlike the
// back colour.
void q47graphics::setAmbientColor(std::string color) { GetGraphicsEngineInstance()->SetAmbientColor(CColor(color)); }
// Differs from the ambient colour in how long it lives: the row says that it is kept across init
// and destroy, so it can be set before the window opens and is then used from the first frame.
void q47graphics::setBackColor(std::string color) { GetGraphicsEngineInstance()->SetBackColor(CColor(color)); }
// The inverse of setBackColor, through the same colour class, so the text can be handed straight
// back to the setter. It carries two decimals, so a channel set to 0.333 reads back as 0.33, and
// repeated reading and setting settles on the rounded value.
std::string q47graphics::getBackColor() { return GetGraphicsEngineInstance()->GetBackColor().ToString(); }

// Copies the world's fog into the engine at this moment. Nothing here keeps the two linked, so a
// script that changes the world's fog has to call this again for the scene to show it.
bool q47graphics::updateFog() {
  // The world is the source and the engine the receiver: this method stores no fog values of its
  // own.
  CWorldManager* world = GetWorldManagerInstance();
  // Held to the end of the method, since the fog below is a reference into the world and not a
  // copy. Without the lock another thread could change the fog between the reads, and the scene
  // would get the colour of one setting with the distances of another. The engine is called with
  // the world's lock held, the same order as in updateSky and createRenderTarget.
  CScopedLock lock(world->GetLock());
  // Bound by reference, so it must not be used after the lock is released; to move the engine call
  // out from under the lock, copy the object first.
  const CFog& fog = world->GetFog();
  // Start and end are passed in that order and are both distances, so a swap would compile and
  // turn the fog round. Whether fog then covers a given entity depends on that entity's own fog
  // flag, which is off by default according to the rows below.
  GetGraphicsEngineInstance()->SetFog(fog.color, fog.start, fog.end);
  // A constant: the script gets true even when there is no device and nothing was applied, so the
  // result cannot serve as a check for success.
  return true;
}

// Brings the sky in the scene into line with the world's record by removing its scene node and
// adding it again. Calling it twice in a row gives the same scene as calling it once, at the cost
// of building the node again.
bool q47graphics::updateSky() {
  // A new node shows changed faces; a disabled sky gets none.
  CWorldManager* world = GetWorldManagerInstance();
  // Covers both the removal and the adding, so that no other thread holding the world's lock sees
  // or changes the sky between the two steps, and the enabled flag tested below belongs to the
  // same state as the faces that are added.
  CScopedLock lock(world->GetLock());
  // A reference to the world's own sky and not a copy: the graphical entity passed to the engine
  // has to be the one in the world, because Remove must be given the same object whose node an
  // earlier Add made.
  CSky& sky = world->GetSky();
  // Fetched once for the two calls, after the world's lock is held; the engine does its own
  // locking inside that lock, if it needs any.
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  // Done whether or not the sky is enabled. This is what makes switching a sky off take effect:
  // with enabled false the node goes here and the next line adds nothing. It has to come before
  // Add, or the node just built would be the one taken away.
  engine->Remove(sky.GetGraphicalEntity());
  // The flag is read after the removal, so the two cases are: enabled, where the entity returns
  // with the faces the world holds now; disabled, where the scene is left without a sky until this
  // method is called again with the flag set.
  if (sky.enabled) engine->Add(sky.GetGraphicalEntity());
  // A constant, as in updateFog: it is also true when the sky is disabled and was only taken out.
  return true;
}

// Checks the camera, then asks the engine for the texture. The two kinds of failure differ for a
// script: a camera id that matches no Camera entity raises an error, while a texture that cannot
// be made gives false and, by the row, still leaves a target of that name behind.
bool q47graphics::createRenderTarget(std::string id, std::string size, std::string cameraId) {
  // Needed only to check the camera: the engine is given the camera's id as text, and no pointer
  // to a world entity is passed on.
  CWorldManager* world = GetWorldManagerInstance();
  // Keeps the camera in place between the check and the creation: whoever needs this lock to
  // remove an entity must wait until the target has been made. It is taken before the engine is
  // called, like the other methods that use both.
  CScopedLock lock(world->GetLock());
  // Called for its error alone, so the result is dropped on purpose; an id that is no camera's
  // leaves the method here. As this comes before the engine call, a wrong id cannot replace an
  // existing target of the same name. Removing the line as unused would let any text through as a
  // camera id.
  GetUnitForScript(world->GetCameras(), cameraId);
  // The size text is parsed into two numbers, and the engine applies the row's rule to each.
  // Example on a screen of 800 by 600: \"300 0.25\" asks for 300 and a quarter of 600, which is
  // 150, and each is rounded down to a power of two, giving 256 by 128. Read the true size back
  // with getRenderTargetDimensions.
  return GetGraphicsEngineInstance()->CreateRenderTarget(id, CPoint2f(size), cameraId);
}

// Answers by name only, so it is also true for a target whose texture could not be made. It is the
// way to test an id without an error, since the two getters below raise one for an unknown id.
bool q47graphics::renderTargetExists(std::string id) { return GetGraphicsEngineInstance()->RenderTargetExists(id); }
// An unknown id is ignored, as its row says, so a script may tidy up without first asking whether
// the target exists. Materials that name the removed target keep the name in their record; this
// call changes targets and not entities.
void q47graphics::removeRenderTarget(std::string id) { GetGraphicsEngineInstance()->RemoveRenderTarget(id); }
// The engine is asked once for all targets, so a script does not need to keep a list of the ids it
// has made. clearCache removes them as well, together with every texture and mesh.
void q47graphics::removeAllRenderTarget() { GetGraphicsEngineInstance()->RemoveAllRenderTargets(); }

// Reports the size of the texture that exists, not the size that was asked for, which may differ
// after rounding to powers of two. The text is in the \"x y\" form that the point functions of the
// module take.
std::string q47graphics::getRenderTargetDimensions(std::string id) {
  // The same engine object supplies both the lock and the target, so the lock taken next is the
  // one that covers the reference fetched after it.
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  // Needed here, unlike in the plain forwarding methods, because a reference to an engine object
  // is used after the call that returned it. Without the lock another thread could remove the
  // target between the lookup and the two reads. The lock is held across the engine's own methods,
  // so any lock they take comes inside it.
  CScopedLock lock(engine->GetLock());
  // An unknown id does not give a null but raises the error quoted in the row, so no test follows.
  // The error unwinds through this method and releases the lock on its way.
  CRenderTarget& target = engine->GetRenderTarget(id);
  // Width and height go through the point class to get its text form, with three decimals even for
  // whole pixels: 256 by 128 becomes \"256.000 128.000\". The returned string is complete before
  // the lock is released, because a return value is built before the local objects are destroyed.
  return CPoint2f(target.GetWidth(), target.GetHeight()).ToString();
}

// Works like the size getter: lock, look up, copy out. By the row an empty text means that the
// target exists but its texture could not be made, which is how a script can tell such a target
// from a working one, as renderTargetExists answers true for both.
std::string q47graphics::getRenderTargetCameraId(std::string id) {
  // Only the engine is involved: the id comes from the target's own record and is not looked up in
  // the world, so an id that is returned does not prove that the camera entity still exists.
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  // Held until the string has been copied. The world's lock is not taken here; if a lookup of the
  // camera were ever added, that lock would have to come before this one, to keep the order that
  // the methods above use.
  CScopedLock lock(engine->GetLock());
  // The method returns a string by value, so the caller gets a copy that is made while the lock is
  // still held and stays good after the target is removed. An unknown id raises the engine's error
  // here instead of giving an empty text.
  return engine->GetRenderTarget(id).GetCameraId();
}

}  // namespace Q47

// Shared by the rows of the material colour getters.
#define Q47_GRAPHICS_RECORD_COLOUR(setter, unset)                                                                    \
  "\"r g b a\" with two decimals: the entity's own material record of it, which " setter " or a world file "         \
  "sets (" unset " until then), not the model file's colour, which the node keeps while the record's type is -1"

// Shared by the rows of the colour setters.
#define Q47_GRAPHICS_MATERIAL_SETTER_ERRORS                                                                           \
  "an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\"; an index of 0 or more outside the entity's "  \
  "materials: \"[CMaterials::operator[]]Invalid material index:N\""

// Shared by the rows of the picking functions.
#define Q47_GRAPHICS_SCREEN_POINT                                                                                    \
  "x: fraction of the screen's width from its left edge; y: fraction of the screen's height from its top edge"
// Help text only, pasted by the preprocessor into the rows of the two filter functions; changing a
// number here does not change which entities are picked, so it has to be kept in step with the
// kinds that the picking code tests. Example of a filter: agents and units together are 16 plus
// 32, which is 48. The value -1 has every bit set, so it lets every kind through.
#define Q47_GRAPHICS_PICK_FILTER                                                                                     \
  "filter: the kind bits of the entities that may be picked, added together (16 agent, 32 unit, 64 particle "        \
  "system, 128 light, 256 waypoint, 512 trigger, 1024 billboard, 4096 terrain, 8192 water, 16384 camera, 32768 "     \
  "cursor: waypoints, triggers and cursors only while they show the marker they get when added in edit mode, "       \
  "lights and cameras only by that marker, the active camera never); -1 for every kind, 0 for none"
// Fills the result part of all four picking rows, so it must hold no vertical bar with spaces
// round it: that mark separates the parts of a row, and one more would shift the description and
// the errors by a place. The statement about \"cursor\" matters to callers, as that answer is the
// one that cannot be used as an entity id.
#define Q47_GRAPHICS_PICKED                                                                                          \
  "the picked entity's id, a string; nil when none is picked. A cursor's marker answers \"cursor\", not the "        \
  "cursor's id: every cursor's node bears that name, so the answer does not tell cursors apart and names no "        \
  "entity. The cursor hit is the nearest of those whose box (getBoundingBox; empty without a marker) "               \
  "q47misc:boxIntersectsLine finds on the pick's ray, which starts at the active camera's position plus its "        \
  "offset and ends where q47misc:createRay says for the same screen point (the pointer's: q47mouse:getX and "        \
  "getY)"

// The argument of the functions that find a texture by its name.
#define Q47_TEXTURE_NAME                                                                                          \
  "name: a texture's name: one made with createTexture, or an image file found along the search paths and loaded " \
  "on first use (a file not found is named once on standard error); names compare without regard to case, and "  \
  "the textures the host makes for itself (render targets', the built-in font's, a level's lightmaps) have none "  \
  "a script can give"

// Binds the module into the Lua state of the given manager, in an order that the reference
// follows: the table's rows, the first GUI rows, the world's list rows, the remaining GUI rows,
// then the object itself. The list rows arrive as a function pointer, so this layer can call the
// one above without including it; null means that there are none.
void RegisterGraphicsModule(CScriptManager* manager, void (*bindWorldListRows)(ScriptClassBinder& binder)) {
  using Q47::q47graphics;
  // Each row holds the script's name, the member to call and a text with its parts in a fixed
  // order, split by vertical bars: arguments, result, description and, where there are any,
  // errors. An empty part keeps its bar, which is why rows without arguments begin with one. A
  // name need not match its member: \"remove\" calls removeGui. The table is static, so it is
  // built once and its rows outlive this call, whichever script state is being set up.
  static const ScriptFunction<q47graphics> functions[] = {
      {"init", &q47graphics::init,
       "driverName: \"OPENGL\", \"SOFTWARE\" (the 3D engine's software renderer) or \"NULL\" (no window, nothing "
       "drawn); \"DX8\" and \"DX9\" are known but no device of theirs can be made; width: the window's width in "
       "pixels; height: the window's height in pixels; fullscreen: true for the whole screen; bits: the colour depth "
       "(its low 8 bits count); stencil: true for a stencil buffer, without which (and on the NULL and SOFTWARE "
       "drivers) agents show no shadow; antialias: true for multisampling; vsync: true to "
       "wait for the screen's refresh; framesPerSecond: the pace of draw and run, 1 to 1000 (a frame waits "
       "1000/framesPerSecond milliseconds, truncated); noThrow: true to answer false when no device can be made, false "
       "to raise an error then | true when a device exists | Opens the window and its 3D device with an empty scene, "
       "the GUI and the engine clock at 0; while a device made by init exists, another init changes nothing and "
       "answers true. | an unknown driver name (names are case-sensitive): \"[CGraphicsEngine::Init] Invalid video "
       "driver specified:NAME\"; a frame rate outside 1 to 1000: \"[CGraphicsEngine::Init] Invalid frames per second:N "
       "(1 to 1000)\"; no device made while noThrow is false: \"[CGraphicsEngine::Init] Failed to create the graphics "
       "device.\""},
      {"isInitialised", &q47graphics::isInitialised,
       " | true while a device exists, also the windowless one that a video-mode or feature query opens before init | "
       "Tells whether the 3D device exists."},
      {"destroy", &q47graphics::destroy,
       " | | Closes the device that init opened, with its GUI controls, textures, meshes, render targets and texture "
       "locks; nothing without one."},
      {"getCurrentDriverName", &q47graphics::getCurrentDriverName,
       " | the driver name that init was last given (kept after destroy); nil before the first init | Returns the "
       "driver's name."},
      {"getCurrentVideoModeDepth", &q47graphics::getCurrentVideoModeDepth,
       " | the colour depth given to init, low 8 bits (16 before init) | Returns the window's colour depth."},
      {"getCurrentVideoModeWidth", &q47graphics::getCurrentVideoModeWidth,
       " | the window's width in pixels as given to init (640 before init) | Returns the screen width that screen "
       "fractions are taken of."},
      {"getCurrentVideoModeHeight", &q47graphics::getCurrentVideoModeHeight,
       " | the window's height in pixels as given to init (480 before init) | Returns the screen height that screen "
       "fractions are taken of."},
      {"getNumberOfVideoModes", &q47graphics::getNumberOfVideoModes,
       " | the number of video modes the display offers; 0 when none are reported, as on the null driver | Counts the "
       "display's video modes; without a device a windowless one is opened to ask."},
      {"getVideoModeDepth", &q47graphics::getVideoModeDepth,
       "mode: the mode's index from 0; an index beyond the last gives the last mode | the mode's colour depth; 0 when "
       "there are no modes | Returns a video mode's colour depth."},
      {"getVideoModeWidth", &q47graphics::getVideoModeWidth,
       "mode: the mode's index from 0; an index beyond the last gives the last mode | the mode's width in pixels; 0 "
       "when there are no modes | Returns a video mode's width in pixels."},
      {"getVideoModeHeight", &q47graphics::getVideoModeHeight,
       "mode: the mode's index from 0; an index beyond the last gives the last mode | the mode's height in pixels; 0 "
       "when there are no modes | Returns a video mode's height in pixels."},
      {"forEachVideoMode", &q47graphics::forEachVideoMode,
       "functionName: the name of a global function, called with (index, width, height, depth) | | Calls the function "
       "once per video mode; a name that is no function calls nothing. | an error of the called function that its "
       "NAME_OnError handler does not take"},
      {"queryFeature", &q47graphics::queryFeature,
       "feature: 0 render to texture, 1 bilinear filtering, 2 hardware transform and lighting, 3 mip maps, 4 stencil "
       "buffer, 5 to 7 vertex shaders 1.1, 2.0 and 3.0, 8 to 13 pixel shaders 1.1, 1.2, 1.3, 1.4, 2.0 and 3.0, 14 ARB "
       "vertex programs, 15 ARB fragment programs, 16 GLSL, 17 HLSL | true when the video driver has the feature; "
       "false for any other number | Asks the video driver for a feature. Before init a windowless NULL device is "
       "opened to ask, and it answers: false for every feature, whatever driver init will open (it stays open, "
       "isInitialised answers true, and init replaces it), so ask after init. The SOFTWARE driver answers true for "
       "render to texture, bilinear filtering, hardware transform and lighting, mip maps and the stencil buffer (0 to "
       "4), also when init asked for no stencil buffer, though agents show no shadow on it (see init); OPENGL answers "
       "the stencil buffer as init asked for it."},
      {"load", &q47graphics::load,
       "fileName: a GUI file (\".q47gui\" added to a name without extension), found along the search paths | | Loads a "
       "GUI file as loadGui does, without its result. | as loadGui"},
      {"loadGui", &q47graphics::loadGui,
       "fileName: a GUI file (\".q47gui\" added to a name without extension), found along the search paths | true when "
       "loaded; false when no such file is found or it holds no GUI | Creates the controls and settings of a GUI file "
       "under the current GUI parent. | a name that finds a folder, a pipe or a device (refused at once, where a "
       "missing file answers false): \"[CGuiManager::Load] Gui definition is not a file: PATH\"; a file that includes itself: \"[CGuiManager::Load] Gui definition file includes itself: PATH\"; "
       "includes nested 16 deep: \"[CGuiManager::Load] Gui definition files nested too deeply: PATH\"; sub-menus "
       "nested deeper than 32: \"[CGuiManager::Read] Sub-menus nested too deeply:N\"; \"Gui{\" blocks of pages and "
       "tabs nested deeper than 32: \"[CGuiManager::Read] Gui definition nested too deeply\"; a broken file, or one cut "
       "short (in a list of Menu, Toolbar, Resolutions or TabControl records too): the archive's \"Error "
       "reading:...\" ([GUI files](../guide/gui.md#gui-files))"},
      {"remove", &q47graphics::removeGui, " | | Removes the GUI as removeGui does."},
      {"removeGui", &q47graphics::removeGui,
       " | | Removes the controls under the current GUI parent (every control unless setGuiParent chose another) with "
       "the font aliases, shortcuts, tooltips, scrollers and the screen fader's settings, and forgets the GUI parent, "
       "so that new controls go under the window again."},
      {"saveGui", &q47graphics::saveGui,
       "fileName: the file, written under exactly that name (\".q47gui\" added to a name without extension); format: "
       "\"TEXT\" for a text file, anything else (or nothing) for a binary file | true when written; false when the "
       "file cannot be written (the old file stays as it was), and before init, when there is no GUI to save and "
       "the file is left as it was; " Q47_SAVE_BESIDE "; " Q47_TEXT_SAVE_LIMIT " | Saves "
       "the controls under the current GUI parent (windows and what they hold are left out) with the back colour, "
       "the tooltip settings (only once tooltips are on, as the record turns them on when it is loaded), font "
       "aliases, screen fader and skin; a tab control's open page is not kept, and it opens on its first page when "
       "loaded."},
      {"loadFont", &q47graphics::loadFont,
       "fontName: a font file that the 3D engine reads (a bitmap font or its \".xml\" description), found along the "
       "search paths, or a font alias | true when the font is available, also for a name that is neither a file nor an "
       "alias, which stands for the built-in font; false for a file that is no font | Loads a font for the GUI and for "
       "drawText. | before init: \"[CGuiManager::GetFont] Font not available. Gui manager not initialised.\""},
      {"getGuiAlpha", &q47graphics::getGuiAlpha,
       " | the GUI's opacity, 0 to 1; 1 before init | Returns the alpha of the installed skin's colours, as "
       "q47skin:getGuiAlpha does."},
      {"setGuiAlpha", &q47graphics::setGuiAlpha,
       "alpha: opacity, 0 transparent to 1 opaque; a value outside 0 to 1 wraps round, as q47skin:setGuiAlpha says "
       "(1.5 gives 0.494) | | Gives every colour of the installed skin that alpha, as q47skin:setGuiAlpha does; "
       "nothing before init."},
      {"stop", &q47graphics::stop,
       " | | Ends run after the frame in progress; it is meant for handlers called inside run and for other threads, "
       "since run clears it when it starts."},
      {"run", &q47graphics::run,
       "duration: the milliseconds of engine time after which the loop ends; 0 for no limit | | Runs the frame loop on "
       "the calling thread: publishes Run (true), draws frames until stop is called, the window is closed, a handler "
       "destroys the device or the duration has passed, publishes Run (false) and then draws on until the GUI's "
       "fade-out has finished; a handler that destroys the device and inits a new one carries the run on with the new "
       "device; window, key, mouse and GUI input reach their handlers only during run (the events a script's own "
       "calls cause arrive inside run or not, before the call returns), and what has come in when run ends is handed "
       "out before Run (false); before init it returns at once. | an error "
       "of an event handler that its NAME_OnError handler does not take"},
      {"draw", &q47graphics::draw,
       " | | Draws one frame without reading window input: waits for the frame pace set by init, publishes "
       "DrawPreScene, DrawPostScene, DrawPreGui and DrawPostGui around the scene and the GUI, then Tick; nothing "
       "before init. Physics does not step on its own between such frames: the script steps it with "
       "q47physics:update, and so replays exactly ([Steps and frames](../guide/physics.md#steps-and-frames)). | an error of an event handler that its NAME_OnError handler does not take"},
      {"screenShot", &q47graphics::screenShot,
       "fileName: the image file, written under exactly that name in the format of its extension (such as \".png\", "
       "\".bmp\", \".jpg\" or \".tga\") | true when written; false without a device, on the null driver or when "
       "the file cannot be written whole (a full disk), an older file then left as it was; " Q47_SAVE_BESIDE " | Saves what the window shows, opaque (red, green and blue; no alpha, whatever alpha the "
       "drawing left): the frame last drawn, or inside a draw phase the frame as drawn so far; on OPENGL it is read "
       "from the buffer the frame is drawn into."},
      {"clearCache", &q47graphics::clearCache,
       " | | Frees every loaded texture and mesh and removes every render target; texture lock handles end, and "
       "entities show no texture until they are refreshed."},
      {"getNumberOfLoadedTextures", &q47graphics::getNumberOfLoadedTextures,
       " | the number of textures the video driver holds by name, made or loaded for scripts, models, fonts and "
       "GUI files, none of those the host makes for itself (render targets', the built-in font's, a level's "
       "lightmaps); 0 without a device | Counts the loaded textures."},
      {"getNumberOfLoadedMeshes", &q47graphics::getNumberOfLoadedMeshes,
       " | the number of meshes in the mesh cache; 0 without a device | Counts the loaded models."},
      {"setAmbientColor", &q47graphics::setAmbientColor,
       "color: \"r g b a\" | | Sets the ambient light of the scene and of the video driver (the 3D engine hands the "
       "driver the scene's own as it draws), which a lit surface shows where no light reaches it, whatever its "
       "material, and which adds to the light elsewhere, from the next frame on ([How a lit surface gets its "
       "colour](../guide/world.md#how-a-lit-surface-gets-its-colour)); a world load sets it to the world's fog "
       "colour; without a device the colour is lost."},
      {"getBackColor", &q47graphics::getBackColor,
       " | \"r g b a\" with two decimals; \"0.00 0.00 0.00 0.00\" at start | Returns the colour that the window and "
       "render targets are cleared to before each frame."},
      {"setBackColor", &q47graphics::setBackColor,
       "color: \"r g b a\" | | Sets the colour that the window and render targets are cleared to before each frame; it "
       "is kept across init and destroy."},
      {"updateFog", &q47graphics::updateFog,
       " | true | Applies the world's fog (its colour, start and end; linear) to the scene; nothing without a device."},
      {"updateSky", &q47graphics::updateSky,
       " | true | Builds the world's sky anew: its scene node goes and, while the sky is enabled, comes back with its "
       "current faces."},
      {"createRenderTarget", &q47graphics::createRenderTarget,
       "id: the target's name, which an entity's material takes as a texture name (setEntityTextureName); size: \"width height\" in pixels, a "
       "value below 1 being a fraction of the screen and 0, a negative value or one above the screen's standing for "
       "the screen's, each then rounded down to a power of two; cameraId: the id of a Camera entity | true when the "
       "texture was made; false when it could not be (without a device, on the null driver, or from a script thread on "
       "OPENGL, whose frame buffers need the window's drawing context: the driver says \"FBO error\" on standard "
       "error), the target then staying, never drawn | Creates a texture into which the camera's view is drawn before every frame, replacing a "
       "target of the same id; until the camera first draws into it, every pixel is 0. Only entity materials show it: give a model with texture coordinates the id as its "
       "texture name and its materials a type (setEntityMaterialType), as [Render "
       "targets](../guide/world.md#render-targets) shows; GUI images (createImage, setImageTexture), draw2DImage and "
       "the texture functions (getTextureSize, textureLock ...) find no texture of that name. | a cameraId that is no Camera entity's: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"renderTargetExists", &q47graphics::renderTargetExists,
       "id: a target's name | true when a target of that name exists, also one without texture | Tells whether the "
       "render target exists."},
      {"removeRenderTarget", &q47graphics::removeRenderTarget,
       "id: a target's name; an unknown one is ignored | | Removes the render target and frees its texture."},
      {"removeAllRenderTarget", &q47graphics::removeAllRenderTarget, " | | Removes every render target."},
      {"getRenderTargetDimensions", &q47graphics::getRenderTargetDimensions,
       "id: a target's name | \"width height\" of its texture in pixels, with three decimals, such as \"256.000 "
       "128.000\" | Returns a render target's size. | an unknown id: \"[CGraphicsEngine::GetRenderTarget] Render "
       "target id not found\""},
      {"getRenderTargetCameraId", &q47graphics::getRenderTargetCameraId,
       "id: a target's name | the camera entity's id; \"\" for a target whose texture could not be made | Returns the "
       "camera that a render target shows. | an unknown id: \"[CGraphicsEngine::GetRenderTarget] Render target id not "
       "found\""},
      {"rayCast", &q47graphics::rayCast,
       Q47_GRAPHICS_SCREEN_POINT " | " Q47_GRAPHICS_PICKED " | Picks the nearest visible entity whose bounding box "
       "the active camera's ray through that point meets, for the entities and the camera as last set (cameras, "
       "lights and skies are passed through, but not the markers lights and cameras carry in edit mode, except the "
       "active camera's own); a model's box is turned with it, a terrain's, billboard's and light's is as "
       "getBoundingBox gives it; nil without an active camera."},
      {"rayCastFilter", &q47graphics::rayCastFilter,
       Q47_GRAPHICS_SCREEN_POINT "; " Q47_GRAPHICS_PICK_FILTER " | " Q47_GRAPHICS_PICKED " | Picks as rayCast does, "
       "among the entities of the given kinds."},
      {"rayCastMousePosition", &q47graphics::rayCastMousePosition,
       " | " Q47_GRAPHICS_PICKED " | Picks as rayCast does at the mouse pointer."},
      {"rayCastMousePositionFilter", &q47graphics::rayCastMousePositionFilter,
       Q47_GRAPHICS_PICK_FILTER " | " Q47_GRAPHICS_PICKED " | Picks as rayCastFilter does at the mouse pointer."},
      {"isInLineOfSight", &q47graphics::isInLineOfSight,
       "from: \"x y z\" in world units; to: \"x y z\" in world units | true when no visible scene node's bounding box "
       "as last set (as rayCast takes it) lies on the segment between them (cameras, lights and skies excepted), also "
       "without a device | Tests a line of sight against the scene."},
      {"getScreenPosFrom3DPos", &q47graphics::getScreenPosFrom3DPos,
       "position: \"x y z\" in world units; cameraId: the id of a Camera entity | \"x y\": where the point appears "
       "through that camera as last placed and aimed, in fractions of the screen from its top left corner (outside 0 "
       "to 1 when it is off the screen or behind the camera); \"0.000 0.000\" without a device | Projects a world "
       "point onto the screen. | a cameraId that is no Camera entity's: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"isInside", &q47graphics::isInside,
       "id: an entity's id; position: \"x y z\" in world units | true when the point lies in the entity's box as "
       "getBoundingBox gives it, its faces included; false for an id that is no entity's or an entity without scene "
       "node | Tests a point against an entity's box."},
      {"getWorldMin", &q47graphics::getWorldMin,
       " | \"x y z\": the lowest corner of the world box, which spans (-1 -1 -1) to (1 1 1) and the model of every "
       "agent, unit, water and terrain added to the scene, in the models' own coordinates (position, rotation and "
       "scale not applied); \"0.000 0.000 0.000\" without a device | Returns the world box's minimum corner; the box "
       "only grows until the scene is cleared (init, a world's unload)."},
      {"getWorldMax", &q47graphics::getWorldMax,
       " | \"x y z\": the highest corner of the world box that getWorldMin describes; \"0.000 0.000 0.000\" without a "
       "device | Returns the world box's maximum corner."},
      {"draw2DLine", &q47graphics::draw2DLine,
       "start: \"x y\" in screen fractions; end: \"x y\" in screen fractions; color: \"r g b a\" | | Draws a 2D line. "
       "Drawn into the current frame from a DrawPreScene, DrawPostScene, DrawPreGui or DrawPostGui handler."},
      {"draw2DBox", &q47graphics::draw2DBox,
       "rect: \"x1 y1 x2 y2\" in screen fractions; color: \"r g b a\" | | Draws the outline of a rectangle. Drawn into "
       "the current frame from a DrawPreScene, DrawPostScene, DrawPreGui or DrawPostGui handler."},
      {"draw2DBoxClipped", &q47graphics::draw2DBoxClipped,
       "rect: \"x1 y1 x2 y2\" in screen fractions; clip: the rectangle to cut it to, \"x1 y1 x2 y2\" in screen "
       "fractions; \"0 0 0 0\" for none; color: \"r g b a\" | | Draws the outline of the rectangle cut to the clip "
       "rectangle; a rectangle wholly outside collapses onto the clip's edge. Drawn into the current frame from a "
       "DrawPreScene, DrawPostScene, DrawPreGui or DrawPostGui handler."},
      {"draw2DRectangle", &q47graphics::draw2DRectangle,
       "rect: \"x1 y1 x2 y2\" in screen fractions; color: \"r g b a\" | | Fills a rectangle. Drawn into the current "
       "frame from a DrawPreScene, DrawPostScene, DrawPreGui or DrawPostGui handler."},
      {"draw2DRectangleClipped", &q47graphics::draw2DRectangleClipped,
       "rect: \"x1 y1 x2 y2\" in screen fractions; clip: the rectangle outside which nothing is drawn, \"x1 y1 x2 y2\" "
       "in screen fractions; \"0 0 0 0\" for none; color: \"r g b a\" | | Fills the part of a rectangle inside the "
       "clip rectangle. Drawn into the current frame from a DrawPreScene, DrawPostScene, DrawPreGui or DrawPostGui "
       "handler."},
      {"draw2DRectangleGradient", &q47graphics::draw2DRectangleGradient,
       "rect: \"x1 y1 x2 y2\" in screen fractions; upperLeft: the colour \"r g b a\" at the upper left corner; "
       "upperRight: the colour at the upper right corner; lowerLeft: the colour at the lower left corner; lowerRight: "
       "the colour at the lower right corner | | Fills a rectangle with the corners' colours blended across it. Drawn "
       "into the current frame from a DrawPreScene, DrawPostScene, DrawPreGui or DrawPostGui handler."},
      {"draw2DRectangleGradientClipped", &q47graphics::draw2DRectangleGradientClipped,
       "rect: \"x1 y1 x2 y2\" in screen fractions; clip: the rectangle outside which nothing is drawn, \"x1 y1 x2 y2\" "
       "in screen fractions; \"0 0 0 0\" for none; upperLeft: the colour \"r g b a\" at the upper left corner; "
       "upperRight: the colour at the upper right corner; lowerLeft: the colour at the lower left corner; lowerRight: "
       "the colour at the lower right corner | | Fills the part of a rectangle inside the clip rectangle with the "
       "corners' colours blended across it. Drawn into the current frame from a DrawPreScene, DrawPostScene, "
       "DrawPreGui or DrawPostGui handler."},
      {"draw2DImage", &q47graphics::draw2DImage,
       "texture: a texture's name: one made with createTexture, or an image file found along the search paths and "
       "loaded on first use (a file not found is named once on standard error); not a render target's id; position: "
       "\"x y\" of its upper left corner in screen fractions; useAlpha: true to blend it by its alpha channel | | "
       "Draws a texture at its own size in pixels; a name that finds no texture, a render target's id among them, "
       "draws nothing. Drawn into the current frame from a DrawPreScene, "
       "DrawPostScene, DrawPreGui or DrawPostGui handler."},
      {"draw3DLine", &q47graphics::draw3DLine,
       "start: \"x y z\" in world units; end: \"x y z\" in world units; color: \"r g b a\" | | Draws an unlit line in "
       "the world, leaving that unlit material set for later 3D drawing. Drawn into the current frame from a "
       "DrawPreScene, DrawPostScene, DrawPreGui or DrawPostGui handler."},
      {"draw3DBox", &q47graphics::draw3DBox,
       "min: \"x y z\", the lowest corner in world units; max: \"x y z\", the highest corner; color: \"r g b a\" | | "
       "Draws the outline of a box in the world with the material the driver holds (draw3DLine leaves an unlit one). "
       "Drawn into the current frame from a DrawPreScene, DrawPostScene, DrawPreGui or DrawPostGui handler."},
      {"draw3DTriangle", &q47graphics::draw3DTriangle,
       "a: \"x y z\", a corner in world units; b: \"x y z\", the second corner; c: \"x y z\", the third corner; color: "
       "\"r g b a\" | | Fills a triangle in the world with the material the driver holds (draw3DLine leaves an unlit "
       "one). Drawn into the current frame from a DrawPreScene, DrawPostScene, DrawPreGui or DrawPostGui handler."},
      {"drawText", &q47graphics::drawText,
       "font: a font alias set with setFont or by a GUI file; text: the text; color: \"r g b a\"; rect: \"x1 y1 x2 "
       "y2\" in screen fractions; centreHorizontally: true to centre the text across the rectangle, false to start at "
       "its left edge; centreVertically: true to centre it between the rectangle's top and bottom | | Draws a text in "
       "a GUI font; an alias that is not set draws nothing, one whose font is not found draws in the built-in font. "
       "Drawn into the current frame from a DrawPreScene, DrawPostScene, DrawPreGui or DrawPostGui handler."},
      {"getTextDimensions", &q47graphics::getTextDimensions,
       "font: a font alias set with setFont or by a GUI file; text: the text | a table with w and h, the text's width "
       "and height in fractions of the screen's; both 0 for an alias that is not set, or without a device | Measures a "
       "text in a GUI font."},
      {"getFrameRate", &q47graphics::getFrameRate,
       " | frames per second of the frames drawn, rounded up: over the last window of at least 1.5 seconds, and until "
       "the first window has passed over the frames drawn so far; 0 before two frames have been drawn, and without a "
       "device | Returns the frame rate."},
      {"getNumberOfTris", &q47graphics::getNumberOfTris,
       " | the primitives drawn in the last frame; 0 without a device | Counts what the last frame drew."},
      {"writeClipboard", &q47graphics::writeClipboard,
       "text: the text | | Puts the text on the window's clipboard; without a window (no device, or the null driver) "
       "on a clipboard that this process keeps."},
      {"readClipboard", &q47graphics::readClipboard,
       " | the clipboard's text; nil when it holds none | Reads the clipboard that writeClipboard writes."},
      {"getTextureQualityOptimized", &q47graphics::getTextureQualityOptimized,
       " | true when textures are made for quality; false without a device | Reads the video driver's texture flag for "
       "quality."},
      {"getTextureSpeedOptimized", &q47graphics::getTextureSpeedOptimized,
       " | true when textures are made for speed; false without a device | Reads the video driver's texture flag for "
       "speed."},
      {"getTextureMipMapping", &q47graphics::getTextureMipMapping,
       " | true when textures are made with mip maps (the driver's default); false without a device | Reads the video "
       "driver's texture flag for mip maps."},
      {"setTextureQualityOptimized", &q47graphics::setTextureQualityOptimized,
       "on: true to make textures loaded from now on for quality (which turns the speed flag off) | | Sets the video "
       "driver's texture flag for quality; nothing without a device."},
      {"setTextureSpeedOptimized", &q47graphics::setTextureSpeedOptimized,
       "on: true to make textures loaded from now on for speed (which turns the quality flag off) | | Sets the video "
       "driver's texture flag for speed; nothing without a device."},
      {"setTextureMipMapping", &q47graphics::setTextureMipMapping,
       "on: true to give textures loaded from now on mip maps | | Sets the video driver's texture flag for mip maps; "
       "nothing without a device."},
      {"addLowLevelShader", &q47graphics::addLowLevelShader,
       "vertexFile: the vertex program's file (ARB assembly), found along the search paths; a name not found means no "
       "vertex program; pixelFile: the pixel program's file, found likewise; a name not found means no pixel program; "
       "baseMaterial: the material type whose render states the new one takes (0 solid) | the new material type, for "
       "setEntityMaterialType; -1 without a device or shader support (only the OPENGL driver has it: NULL and "
       "SOFTWARE answer -1), or when a program fails | Adds a material type made of shader programs, whose constants are set on every draw: the inverse world matrix in registers 0 to 3, "
       "world-view-projection in 4 to 7, the active camera's position in 8, the colour 0 1 1 0 in 9 and the transposed "
       "world matrix in 10 to 13; the lines \"Vertex Shader:PATH\" and \"Pixel Shader:PATH\" go to standard output "
       "first."},
      {"addHighLevelShader", &q47graphics::addHighLevelShader,
       "vertexFile: the vertex program's file (GLSL on the OPENGL driver), found along the search paths; a name not found means no "
       "vertex program; vertexEntry: the name of its entry function; vertexTarget: its compile target (0 vs_1_1, 1 "
       "vs_2_0, 2 vs_2_a, 3 vs_3_0); pixelFile: the pixel program's file, found likewise; a name not found means no "
       "pixel program; pixelEntry: the name of its entry function; pixelTarget: its compile target (0 ps_1_1, 1 "
       "ps_1_2, 2 ps_1_3, 3 ps_1_4, 4 ps_2_0, 5 ps_2_a, 6 ps_2_b, 7 ps_3_0); baseMaterial: the material type whose "
       "render states the new one takes (0 solid) | the new material type, for setEntityMaterialType; -1 without a "
       "device or shader support (only the OPENGL driver has it: NULL and SOFTWARE answer -1), or when a program "
       "fails | Adds a material type made of high-level shader programs, "
       "whose uniforms are set on every draw: mInvWorld, mWorldViewProj, mTransWorld (the inverse, projected and "
       "transposed world matrices), mLightPos (the active camera's position) and mLightColor (0 1 1 0)."},
      {"createTexture", &q47graphics::createTexture,
       "name: the new texture's name; size: \"width height\" in pixels, a value below 1 being a fraction of the screen "
       "and 0, a negative value or one above the screen's standing for the screen's; format: the format asked for, 0 "
       "A1R5G5B5 (16 bits), 1 R5G6B5 (16 bits), 2 R8G8B8 (24 bits) or 3 A8R8G8B8 (32 bits): SOFTWARE and OPENGL make "
       "every texture A8R8G8B8, with alpha, whatever is asked (getTextureColorFormat answers 3), and a texture whose "
       "memory cannot be cleared is not made, on every driver | true when the texture was made; false for another "
       "format, without a device, or for a name that already finds a texture (made before, or an image file loaded "
       "under it, in any case of its letters), which keeps it; the textures the host makes for itself (render "
       "targets', the built-in font's, a level's lightmaps) take no name a script gives | Makes an empty texture, "
       "every pixel 0, found by its name as any texture is."},
      {"getTextureOriginalSize", &q47graphics::getTextureOriginalSize,
       Q47_TEXTURE_NAME " | \"width height\" in pixels of the image "
       "before the driver fitted it: the image file's size, or the size the texture was made with (SOFTWARE keeps "
       "textures at powers of two no larger than that, such as 16 16 for 28 28); nil when there is no such texture | "
       "Returns a texture's original size."},
      {"getTextureSize", &q47graphics::getTextureSize,
       Q47_TEXTURE_NAME " | \"width height\" in pixels as the driver "
       "holds it (SOFTWARE fits textures to powers of two no larger than the image); nil when there is no such texture | "
       "Returns a texture's size."},
      {"getTexturePitch", &q47graphics::getTexturePitch,
       Q47_TEXTURE_NAME " | the bytes of one row of its locked memory; 0 "
       "when there is no such texture | Returns a texture's pitch."},
      {"getTextureColorFormat", &q47graphics::getTextureColorFormat,
       Q47_TEXTURE_NAME " | its colour format: 0 A1R5G5B5, 1 R5G6B5, 2 "
       "R8G8B8, 3 A8R8G8B8, higher numbers the driver's own; 0 when there is no such texture | Returns a texture's "
       "colour format."},
      {"getTextureMipMapsExist", &q47graphics::getTextureMipMapsExist,
       Q47_TEXTURE_NAME " | true when the texture has mip maps; false "
       "when there is no such texture | Tells whether a texture has mip maps."},
      {"textureMipMapsRegenerate", &q47graphics::textureMipMapsRegenerate,
       Q47_TEXTURE_NAME " | true when the texture exists and has mip maps "
       "| Builds a texture's mip maps anew from its picture."},
      {"textureLock", &q47graphics::textureLock,
       Q47_TEXTURE_NAME " | a lock handle; 0 when there is no such "
       "texture, a live handle locks it already or the driver gives no pixel memory (the null driver) | Locks a "
       "texture's pixels for textureGetPixel, textureSetPixel, textureWriteData and aviWriteData; the handle lives "
       "until textureUnlock, clearCache or destroy."},
      {"textureGetPixel", &q47graphics::textureGetPixel,
       "lock: a handle from textureLock; 0 gives nil; x: the pixel's column from 0 at the left; y: the pixel's row "
       "from 0 at the top | \"r g b a\", alpha 0 on a texture without alpha (an R8G8B8 one, which SOFTWARE and "
       "OPENGL never hold); nil for handle 0, a pixel outside the texture or a format other than 0 to 3 | Reads one "
       "pixel of a locked texture. | a handle that is not live: \"[q47graphics::textureGetPixel] Not a live texture "
       "lock handle: N\" ([numbers of live objects](README.md#numbers-of-live-objects))"},
      {"textureSetPixel", &q47graphics::textureSetPixel,
       "lock: a handle from textureLock; 0 does nothing; x: the pixel's column from 0 at the left; y: the pixel's row "
       "from 0 at the top; color: \"r g b a\", kept to the precision of the texture's format | | Writes one pixel of a "
       "locked texture; a pixel outside it is ignored. | a handle that is not live: \"[q47graphics::textureSetPixel] "
       "Not a live texture lock handle: N\""},
      {"textureWriteData", &q47graphics::textureWriteData,
       "lock: a handle from textureLock; 0 does nothing; data: the picture's raw pixels, top row first, each row width "
       "times the pixel size without padding; size: \"width height\" of the picture in pixels, nothing being written "
       "below 1; format: the picture's format, 0 A1R5G5B5 (2 bytes), 2 R8G8B8 (3 bytes, blue first) or 3 A8R8G8B8 (4 "
       "bytes, blue first); mode: 0 to copy as much as fits without scaling, 1 to scale both axes by the texture's "
       "width over the picture's, 2 by the heights, 3 to stretch each axis to fit (1 to 3 take format 2 only); any "
       "other mode writes nothing; flip: true when the picture's rows run bottom to top | | Writes a picture into a "
       "locked texture of format 0 or 3, converting its pixels. | a handle that is not live: "
       "\"[q47graphics::textureWriteData] Not a live texture lock handle: N\"; data shorter than the size needs: "
       "\"[q47graphics::textureWriteData] Pixel data too short: N bytes for W x H pixels\"; a format outside 0 to 3: "
       "\"[CGraphicsEngine::GetBytesPerPixel] Unknown color format\"; formats that cannot be converted: "
       "\"[CVideoStreamReader::writeTexture] Unknown color format\" (mode 0) or "
       "\"[CVideoStreamReader::writeToTextureWithScale] Unknown color format\" (modes 1 to 3)"},
      {"textureUnlock", &q47graphics::textureUnlock,
       "lock: a handle from textureLock; 0 does nothing | | Unlocks the texture, builds its mip maps anew and ends the "
       "handle. | a handle that is not live: \"[q47graphics::textureUnlock] Not a live texture lock handle: N\""},
      {"aviOpen", &q47graphics::aviOpen,
       "fileName: an AVI 1.0 file of uncompressed 16, 24 or 32-bit video, found along the search paths, read by the "
       "host's own reader | a video handle | Opens a video for aviWriteData; the handle lives until aviClose. A sound "
       "stream is only described, never played. | a file that cannot be opened or read, is no AVI, has no such video "
       "stream at 1 to 1000 frames per second, or has a sound stream that is not PCM: the reader's "
       "\"[CAVIStreamReaderWin32::CAVIStreamReaderWin32] ...\" error, such as \"AVI NAME file could not be opened\"; "
       "compressed video: \"[CAVIStreamReaderWin32::CAVIStreamReaderWin32] AVI getframeopen NAME\""},
      {"aviGetColorFormat", &q47graphics::aviGetColorFormat,
       "video: a handle from aviOpen; 0 gives 2 | the frames' colour format: 0 (16 bits), 2 (24 bits) or 3 (32 bits) | "
       "Returns a video's colour format. | a handle that is not live: \"[q47graphics::aviGetColorFormat] Not a live "
       "video handle: N\""},
      {"aviGetFramesPerSecond", &q47graphics::aviGetFramesPerSecond,
       "video: a handle from aviOpen; 0 gives 0 | frames per second, a whole number | Returns a video's frame rate. | "
       "a handle that is not live: \"[q47graphics::aviGetFramesPerSecond] Not a live video handle: N\""},
      {"aviGetFrameTime", &q47graphics::aviGetFrameTime,
       "video: a handle from aviOpen; 0 gives 0 | milliseconds per frame, a whole number | Returns how long a video's "
       "frame lasts. | a handle that is not live: \"[q47graphics::aviGetFrameTime] Not a live video handle: N\""},
      {"aviGetTotalTime", &q47graphics::aviGetTotalTime,
       "video: a handle from aviOpen; 0 gives 0 | the video's length in milliseconds | Returns a video's length. | a "
       "handle that is not live: \"[q47graphics::aviGetTotalTime] Not a live video handle: N\""},
      {"aviGetDimensions", &q47graphics::aviGetDimensions,
       "video: a handle from aviOpen; 0 gives nil | \"width height\" of its frames in pixels | Returns a video's frame "
       "size. | a handle that is not live: \"[q47graphics::aviGetDimensions] Not a live video handle: N\""},
      {"aviWriteData", &q47graphics::aviWriteData,
       "video: a handle from aviOpen; 0 does nothing; lock: a handle from textureLock; 0 does nothing; time: the "
       "frame's time in milliseconds from the video's start, below its length; mode: as textureWriteData's (1 to 3 for "
       "24-bit video only); flip: true to turn the frame's rows over. The rows come in the order the file stores "
       "them: most AVI files store the bottom row first (the height in their video format is positive) and want true "
       "to stand upright; some store the top row first (a negative height there: ffmpeg's raw video does) and stand "
       "upright with false. To tell, write the first frame with false and look at it, or read the 32-bit height 8 "
       "bytes into the data of the video stream's strf chunk | | "
       "Writes the video's frame at that time into a locked texture. | a handle that is not live: "
       "\"[q47graphics::aviWriteData] Not a live video handle: N\" or \"[q47graphics::aviWriteData] Not a live texture "
       "lock handle: N\"; a time not below the length: \"[CAVIStreamReaderWin32::getFrameData] Cannot get AVI frame "
       "because time is greater than video duration\"; frame data that cannot be read: the reader's "
       "\"[CAVIStreamReaderWin32::getFrameData] ...\" error; formats that cannot be converted: as textureWriteData"},
      {"aviClose", &q47graphics::aviClose,
       "video: a handle from aviOpen; 0 does nothing | | Closes the video and ends its handle. | a handle that is not "
       "live: \"[q47graphics::aviClose] Not a live video handle: N\""},
      // world entities: materials, flags, geometry, animation
      {"getEntityAmbientColor", &q47graphics::getEntityAmbientColor,
       "id: an entity's id; material: the material's index from 0 | "
       Q47_GRAPHICS_RECORD_COLOUR("setEntityAmbientColor", "0 0 0 0")
       " | Returns a material's ambient colour. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not "
       "found.\"; an index outside the entity's materials: \"[CMaterials::operator[]]Invalid material index:N\""},
      {"getEntityDiffuseColor", &q47graphics::getEntityDiffuseColor,
       "id: an entity's id; material: the material's index from 0 | "
       Q47_GRAPHICS_RECORD_COLOUR("setEntityDiffuseColor", "1 1 1 0")
       " | Returns a material's diffuse colour. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not "
       "found.\"; an index outside the entity's materials: \"[CMaterials::operator[]]Invalid material index:N\""},
      {"getEntitySpecularColor", &q47graphics::getEntitySpecularColor,
       "id: an entity's id; material: the material's index from 0 | "
       Q47_GRAPHICS_RECORD_COLOUR("setEntitySpecularColor", "0 0 0 0")
       " | Returns a material's specular colour. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not "
       "found.\"; an index outside the entity's materials: \"[CMaterials::operator[]]Invalid material index:N\""},
      {"getEntityEmissiveColor", &q47graphics::getEntityEmissiveColor,
       "id: an entity's id; material: the material's index from 0 | "
       Q47_GRAPHICS_RECORD_COLOUR("setEntityEmissiveColor", "0 0 0 0")
       " | Returns a material's emissive colour. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not "
       "found.\"; an index outside the entity's materials: \"[CMaterials::operator[]]Invalid material index:N\""},
      {"setEntityAmbientColor", &q47graphics::setEntityAmbientColor,
       "id: an entity's id; material: the material's index from 0, or a negative index for every material; color: \"r "
       "g b a\" | | Sets a material's ambient colour, on the scene node at once. A lit surface on OPENGL adds it times "
       "the ambient colour (setAmbientColor); SOFTWARE leaves it out "
       "([How a lit surface gets its colour](../guide/world.md#how-a-lit-surface-gets-its-colour)). Material 0 of a "
       "light gives the light its ambient light, at once too and whatever the material's type. | "
       Q47_GRAPHICS_MATERIAL_SETTER_ERRORS},
      {"setEntityDiffuseColor", &q47graphics::setEntityDiffuseColor,
       "id: an entity's id; material: the material's index from 0, or a negative index for every material; color: \"r "
       "g b a\" | | Sets a material's diffuse colour, on the scene node at once. A lit surface shows it on SOFTWARE; "
       "on OPENGL light falls on the model's own colours (its vertices', from its file) and this one does not show "
       "([How a lit surface gets its colour](../guide/world.md#how-a-lit-surface-gets-its-colour)). Material 0 of a "
       "light gives the light its colour, at once too and whatever the material's type. | "
       Q47_GRAPHICS_MATERIAL_SETTER_ERRORS},
      {"setEntitySpecularColor", &q47graphics::setEntitySpecularColor,
       "id: an entity's id; material: the material's index from 0, or a negative index for every material; color: \"r "
       "g b a\" | | Sets a material's specular colour, on the scene node at once. Material 0 of a light gives the "
       "light its specular light, at once too and whatever the material's type. | "
       Q47_GRAPHICS_MATERIAL_SETTER_ERRORS},
      {"setEntityEmissiveColor", &q47graphics::setEntityEmissiveColor,
       "id: an entity's id; material: the material's index from 0, or a negative index for every material; color: \"r "
       "g b a\" | | Sets a material's emissive colour, on the scene node at once. | an id that is no entity's: "
       "\"[CWorldMap::GetUnit] Unit not found.\"; an index of 0 or more outside the entity's materials: "
       "\"[CMaterials::operator[]]Invalid material index:N\""},
      {"getEntityShininess", &q47graphics::getEntityShininess,
       "id: an entity's id; material: the material's index from 0 | the sharpness of its specular highlights (20 "
       "unless set) | Returns a material's shininess. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not "
       "found.\"; an index outside the entity's materials: \"[CMaterials::operator[]]Invalid material index:N\""},
      {"setEntityShininess", &q47graphics::setEntityShininess,
       "id: an entity's id; material: the material's index from 0, or a negative index for every material; shininess: "
       "the sharpness of specular highlights | | Sets a material's shininess, on the scene node at once. | an id that "
       "is no entity's: \"[CWorldMap::GetUnit] Unit not found.\"; an index of 0 or more outside the entity's "
       "materials: \"[CMaterials::operator[]]Invalid material index:N\""},
      {"getEntityTextureName", &q47graphics::getEntityTextureName,
       "id: an entity's id; layer: the texture layer, 0 or 1; material: the material's index from 0 | the texture's "
       "name; \"\" for none | Returns a material's texture name. | a layer other than 0 or 1: \"[q47graphics] Invalid "
       "texture layer:N\"; an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\"; an index outside the "
       "entity's materials: \"[CMaterials::operator[]]Invalid material index:N\""},
      {"setEntityTextureName", &q47graphics::setEntityTextureName,
       "id: an entity's id; layer: the texture layer, 0 or 1; material: the material's index from 0, or a negative "
       "index for every material; name: a texture's name: one made with createTexture, or an image file found along "
       "the search paths and loaded on first use (a file not found is named once on standard error), or a render "
       "target's id | | Sets a material's texture; it reaches the scene node at the next frame, on materials whose "
       "type is set (type -1 marks a material not in use), and a name that finds nothing leaves the layer empty; the "
       "empty name \"\" is stored (getEntityTextureName answers it) but sends nothing to the node, which keeps the "
       "texture it shows until another name is set or the node is made again. | an "
       "id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\"; a layer other than 0 or 1: "
       "\"[CGraphicalEntity::SetTexture] Invalid texture layer:N\"; an index of 0 or more outside the entity's "
       "materials: \"[CMaterials::operator[]]Invalid material index:N\""},
      {"getEntityMaterialType", &q47graphics::getEntityMaterialType,
       "id: an entity's id; material: the material's index from 0 | the material type; -1 when the material is not in "
       "use | Returns a material's type. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\"; an "
       "index outside the entity's materials: \"[CMaterials::operator[]]Invalid material index:N\""},
      {"setEntityMaterialType", &q47graphics::setEntityMaterialType,
       "id: an entity's id; material: the material's index from 0, or a negative index for every material; type: the "
       "3D engine's material type (0 solid, 12 transparent by adding its colour, 13 transparent by the texture's alpha "
       "channel, and so on) or one from addLowLevelShader or addHighLevelShader; a negative type changes nothing | | "
       "Sets a material's type, which puts the material in use; a type the driver cannot draw is kept but not given to "
       "the scene node. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\"; for a type of 0 or "
       "more, an index of 0 or more outside the entity's materials: \"[CMaterials::operator[]]Invalid material "
       "index:N\""},
      {"getEntityMaterialTypeParam", &q47graphics::getEntityMaterialTypeParam,
       "id: an entity's id; material: the material's index from 0 | the parameter that some material types read (0.5 "
       "unless set) | Returns a material's type parameter. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit "
       "not found.\"; an index outside the entity's materials: \"[CMaterials::operator[]]Invalid material index:N\""},
      {"setEntityMaterialTypeParam", &q47graphics::setEntityMaterialTypeParam,
       "id: an entity's id; material: the material's index from 0, or a negative index for every material; value: the "
       "parameter that some material types read, such as the alpha threshold of transparency by alpha channel | | Sets "
       "a material's type parameter, on the scene node at once. | an id that is no entity's: \"[CWorldMap::GetUnit] "
       "Unit not found.\"; an index of 0 or more outside the entity's materials: \"[CMaterials::operator[]]Invalid "
       "material index:N\""},
      {"getEntityMaterialCount", &q47graphics::getEntityMaterialCount,
       "id: an entity's id | the number of the entity's materials: 1 for a new entity, the model's count once it has "
       "been added to the scene | Counts an entity's materials. | an id that is no entity's: \"[CWorldMap::GetUnit] "
       "Unit not found.\""},
      {"isEntityInitialised", &q47graphics::isEntityInitialised,
       "id: an entity's id | true once the entity has been added to the scene and got its scene node (a copy of such "
       "an entity too) | Tells whether the entity has its graphics. | an id that is no entity's: "
       "\"[CWorldMap::GetUnit] Unit not found.\""},
      {"isEntityVisible", &q47graphics::isEntityVisible,
       "id: an entity's id | true when the entity is shown (the default) | Tells whether an entity is shown. | an id "
       "that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"setEntityVisible", &q47graphics::setEntityVisible,
       "id: an entity's id; visible: false to hide the entity | | Shows or hides an entity, on its scene node at once; "
       "a hidden entity is neither drawn nor picked. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not "
       "found.\""},
      {"getEntityBoundingBoxEnabled", &q47graphics::getEntityBoundingBoxEnabled,
       "id: an entity's id | true when the entity's bounding box is drawn (false by default) | Tells whether an "
       "entity's box is drawn. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"setEntityBoundingBoxEnabled", &q47graphics::setEntityBoundingBoxEnabled,
       "id: an entity's id; enabled: true to draw the entity's bounding box | | Sets whether an entity's box is drawn, "
       "which shows from its next refresh (q47world:refreshEntity). | an id that is no entity's: "
       "\"[CWorldMap::GetUnit] Unit not found.\""},
      {"getEntityLightingEnabled", &q47graphics::getEntityLightingEnabled,
       "id: an entity's id | true when the scene's lights light the entity (false by default) | Tells whether lights "
       "affect an entity. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"setEntityLightingEnabled", &q47graphics::setEntityLightingEnabled,
       "id: an entity's id; enabled: true to have the scene's lights light the entity, false to draw it at full "
       "brightness | | Sets whether lights affect an entity, on its scene node at once. | an id that is no entity's: "
       "\"[CWorldMap::GetUnit] Unit not found.\""},
      {"getEntityFogEnabled", &q47graphics::getEntityFogEnabled,
       "id: an entity's id | true when the entity fades into the fog (false by default) | Tells whether the fog covers "
       "an entity. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"setEntityFogEnabled", &q47graphics::setEntityFogEnabled,
       "id: an entity's id; enabled: true to have the entity fade into the fog | | Sets whether the fog covers an "
       "entity, on its scene node at once; lights ignore it. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit "
       "not found.\""},
      {"getEntitySolid", &q47graphics::getEntitySolid,
       "id: an entity's id | true when the entity is drawn solid, false for wireframe | Tells whether an entity is "
       "drawn solid. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"setEntitySolid", &q47graphics::setEntitySolid,
       "id: an entity's id; solid: false to draw the entity as wireframe | | Sets whether an entity is drawn solid, "
       "which shows from its next refresh (q47world:refreshEntity). | an id that is no entity's: "
       "\"[CWorldMap::GetUnit] Unit not found.\""},
      {"getEntityGouraud", &q47graphics::getEntityGouraud,
       "id: an entity's id | true when the entity is shaded smoothly (the default), false for flat shading | Tells "
       "whether an entity is shaded smoothly. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"setEntityGouraud", &q47graphics::setEntityGouraud,
       "id: an entity's id; enabled: false for flat shading | | Sets whether an entity is shaded smoothly, which shows "
       "from its next refresh (q47world:refreshEntity). | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not "
       "found.\""},
      {"getBoundingBox", &q47graphics::getBoundingBox,
       "id: an entity's id | a table with min and max, two \"x y z\" texts: the entity's box in world units, for "
       "the entity as last set (a move, turn or rescale counts at once, before any frame is drawn); both \"0.000 "
       "0.000 0.000\" for an entity without scene node. A model's (unit, agent, water) is the box around its mesh "
       "placed, turned and scaled as the entity is, and a marker's (edit mode) the same for a cube of size 1; an "
       "animated model's is that of its frame last drawn (of its first frame from when it is added), a water's that "
       "of its model at rest (its waves rise and fall across it) and a particle system's that of its particles last "
       "drawn. A terrain's is the ground it covers (see q47world:setTerrainHeightMapName); a billboard's the cube its "
       "picture stays within whichever way it faces, half the diagonal of its size as added each way from its "
       "position; a light's the reach it lights, its range each way (a point for a directional light); a camera's "
       "the box of what it sees out to its far plane | Returns an entity's bounding box in the world. | an id that "
       "is no entity's: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"getEntityVertices", &q47graphics::getEntityVertices,
       "id: an entity's id | a table from 1 of one \"x y z\" text per vertex of the entity's model, in the entity's "
       "own space scaled by its scale (neither rotated nor moved); empty without a model | Lists an entity's mesh "
       "vertices. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\"; a model whose vertex type is "
       "not known: \"[CGraphicalEntity::getMeshVerticesFromBuffer] Unknown mesh type.\""},
      {"getEntityFaces", &q47graphics::getEntityFaces,
       "id: an entity's id; threshold: triangles whose edges' cross product has a squared length not above it are left "
       "out; a negative value keeps every triangle | a table from 1 of three \"x y z\" texts per triangle, in the "
       "space getEntityVertices uses | Lists an entity's mesh triangles. | an id that is no entity's: "
       "\"[CWorldMap::GetUnit] Unit not found.\"; a model whose vertex type is not known: "
       "\"[CGraphicalEntity::getMeshFacesFromBuffer] Unknown mesh type.\""},
      {"setEntityAnimation", &q47graphics::setEntityAnimation,
       "id: an entity's id; animation: the name of one of an MD2 model's animations, which come from its frame names "
       "(such as \"run\"); any other name, and any name on another animated model, plays every frame; loop: true to repeat it, false to play it once and publish AnimationComplete "
       "at its end; speed: frames per second | | Plays an animation on an agent; other entities, and entities without "
       "scene node, ignore it. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\""},
  };
  // The object that the bound members are called on. It is obtained from the manager and not
  // created or deleted here, and the same pointer goes to the binder and to both GUI functions, so
  // every row of the module works on one object and shares its state.
  q47graphics* module = manager->Module<Q47::q47graphics>("q47graphics");
  // A single binder gathers all the rows: it is passed on to the GUI functions and to the world's
  // callback rather than having each make its own, so that everything ends up on the one object
  // published at the end.
  ScriptClassBinder binder(manager->GetLuaState(), module, "Q47::q47graphics");
  // Registers in table order, which makes the order of the rows above visible in the reference;
  // put a new row next to its relatives and not simply at the end. The reference avoids copying a
  // row on each pass. A member without a row in this table, or in the functions called below, is
  // not bound by this function.
  for (const ScriptFunction<q47graphics>& function : functions) binder.RegisterFunction(function);
  // The GUI half's rows, with the list boxes filled from the world, which a
  // layer above gives, between its list boxes and its combo boxes: the order
  // the reference lists them in.
  BindGraphicsGuiRows(binder, module);
  // Null is allowed and means that no layer above supplies world lists: those rows are left out
  // while all the others are still bound. The callback gets only the binder and not the module
  // pointer, and it must register its rows during this call, since the binder is a local object
  // that ends with this function.
  if (bindWorldListRows != nullptr) bindWorldListRows(binder);
  // The GUI rows are split into two functions only so that the callback's rows can fall between
  // them. Merging the two, or moving this call above the callback, would keep every function but
  // change the order of the reference.
  BindGraphicsGuiRowsAfterLists(binder, module);
  // Comes last, when all the rows have been registered, and makes the module known to scripts
  // under its global name. New rows therefore belong before this call. The text describes the
  // module as a whole, with the conventions that the rows rely on and do not repeat, such as
  // strings for points and colours, fractions for screen positions and 0 for no handle, so a
  // change to one of these has to be made here too.
  binder.BindObject("q47graphics",
                   ScriptModuleText("The window, the 3D scene and the GUI: the one 3D device and its frames, drawing "
                                    "in 2D and 3D, picking, textures, shaders, videos, render targets, how world "
                                    "entities are drawn, and GUI controls. init opens the device and destroy closes "
                                    "it. Frames are drawn one by one with draw, or by run, which draws frames on the "
                                    "calling thread until stop is called, the window is closed or its duration has "
                                    "passed, publishing Run when it starts and when it ends; window, key, mouse and "
                                    "GUI input reach their handlers only during run, while the Gui events a script's "
                                    "own calls cause reach them before the call returns, inside run or not. In each "
                                    "frame the events "
                                    "DrawPreScene, DrawPostScene, DrawPreGui and DrawPostGui come in that order (the "
                                    "drawing functions belong in their handlers), and every frame step ends with Tick "
                                    "(see q47events). Screen positions and sizes are fractions of the window's width "
                                    "and height (0 0 the top left corner, 1 1 the bottom right), measured from the "
                                    "parent's upper left corner: the window's for drawing and picking, the parent "
                                    "control's for GUI controls. Values travel as strings: points \"x y\", rectangles "
                                    "\"x1 y1 x2 y2\", vectors \"x y z\" in world units and colours \"r g b a\" from 0 "
                                    "to 1 (a channel above 1 counts out of 255, and one left out is 0, so give the "
                                    "alpha). World entities are named by their ids, the UUID texts of q47world; GUI "
                                    "controls by integer ids that the script chooses; render targets by names; texture "
                                    "locks and videos by handle numbers that are never given twice, 0 standing for "
                                    "none, a number that is not live being an engine error ([Numbers of live "
                                    "objects](README.md#numbers-of-live-objects)). Control positions and sizes and 2D "
                                    "drawing are held within 4,194,304 pixels of the screen's origin. Texture, model "
                                    "and GUI files are found along the search paths, and a texture or model not found "
                                    "is named once on standard error; screenShot and saveGui write beside their file "
                                    "([Writing beside a file](../guide/files.md#writing-beside-a-file))."));
}
