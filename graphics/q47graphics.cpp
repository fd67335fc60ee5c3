/*
 * Gives scripts their entry points to the graphics engine: device lifetime, frames, video modes,
 * GUI files, colours, fog, sky and render targets. Most methods turn script values such as "r g b
 * a" or "width height" into engine types and pass them to the one engine instance. A module lock
 * and an init count make the first init open the device and destroy close it. Methods that read
 * the world hold the world's lock over the engine call, and those that use a render target by
 * reference hold the engine's. At the end a table of names, methods and help texts binds the
 * module to a script manager.
 */
#include "graphics/q47graphics.h"

#include "graphics/GraphicsEngine.h"
#include "graphics/RenderTarget.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "core/Entity.h"
#include "world/ScriptLookup.h"
#include "world/WorldManager.h"

namespace Q47 {

namespace {

// Orders init and destroy against each other across every script state.
CCriticalSection& ModuleLock() {
  // A function-local static is built at the first call, and the language makes that construction
  // happen once even when two threads arrive together. The lock is not a member, so each
  // q47graphics object that calls ModuleLock gets the same one. It carries the module rank in the
  // lock order, so code that runs while it is held has to respect that rank; this is why the GUI
  // is removed before it is taken.
  static CCriticalSection lock(ELockRank::kModule);
  // Returned by reference, because callers exclude one another only by locking the same object.
  return lock;
}

}  // namespace

// Opens the device on the first call and leaves it alone on later ones. The count rises only from
// 0, so it does not tally calls: init at 800 by 600 takes it from 0 to 1, a second init at 1024 by
// 768 changes nothing and still answers true, and a single destroy then closes the device. To
// change the size or the driver a script must therefore call destroy first. When the engine raises
// an error instead of answering, the increment is not reached and the count stays 0, so init can
// be tried again.
bool q47graphics::init(std::string driverName, int width, int height, bool fullscreen, int bits, bool stencil,
                       bool antialias, bool vsync, unsigned int framesPerSecond, bool noThrow) {
  // A device made here replaces any other: its controls go before the module
  // lock is taken, as their controlDestroyed listeners may take any lock.
  if (m_initCount == 0) GetGraphicsEngineInstance()->RemoveGui();
  // Held to the end of the method, so that testing the count, making the device and raising the
  // count are one step for other threads. The test below repeats the one above because another
  // thread may have finished its own init in between; the one made under the lock decides whether
  // a device is created. An init or destroy on another thread waits here until the device is
  // ready.
  CScopedLock lock(ModuleLock());
  // A device already made by an earlier init stays, whatever is asked now.
  if (m_initCount == 0 && GetGraphicsEngineInstance()->Init(driverName, width, height, fullscreen, bits, stencil,
                                                             antialias, vsync, framesPerSecond, !noThrow))
    ++m_initCount;
  // Answers from the count and not from the engine's result, because a later init skips the engine
  // call and still has to answer true. False is left for the case where noThrow was true and no
  // device could be made.
  return m_initCount > 0;
}

// Asks the engine and not the init count, and the two can differ. A video-mode or feature query
// made before init opens a windowless device, after which this is true although the count is still
// 0. A script that needs to know whether its window is open cannot tell from this alone; the
// result of init says so.
bool q47graphics::isInitialised() { return GetGraphicsEngineInstance()->HasDevice(); }

// Undoes a successful init. With a count of 0 both conditions fail and nothing happens, so a
// second destroy is harmless, and a windowless device opened by a query is not closed here. With a
// count of 1 the controls are removed first, then the count falls to 0 and the engine closes the
// device. The next init then starts afresh.
void q47graphics::destroy() {
  // Done before the module lock is taken, for the same reason as in init: removing controls
  // publishes controlDestroyed, and the script handlers of that event may need other locks. The
  // count is compared with 1 because that is the value from which the decrement below reaches 0
  // and the device really closes.
  if (m_initCount == 1) GetGraphicsEngineInstance()->RemoveGui();
  // Covers both the decrement and the closing of the device. Without it, an init on another thread
  // could see a count of 0 while the old device is still being torn down and start making a new
  // one.
  CScopedLock lock(ModuleLock());
  // The order of the conditions matters: the decrement is evaluated only when the count is above
  // 0, so it does not go below zero here. A count of -1 would make the next init fail its test for
  // 0 and open no device. From 1 the decrement gives 0 and the device is closed.
  if (m_initCount > 0 && --m_initCount == 0) GetGraphicsEngineInstance()->Destroy();
}

// Returns a pointer into storage owned by the calling thread, so the caller must not free it. It
// stays valid until the same thread calls this method again or ends; whoever needs the name for
// longer has to copy it. The name is the one last given to init and survives destroy, so a result
// that is not null does not show that a device exists.
const char* q47graphics::getCurrentDriverName() {
  // A copy per calling thread, pushed before this thread calls again: an
  // init on another thread may change the engine's own.
  static thread_local std::string name;
  // Copies the characters into the thread's own string. The assignment may move that string's
  // buffer, which is why a pointer from an earlier call on this thread must not be used after this
  // line.
  name = GetGraphicsEngineInstance()->GetDriverName();
  // An empty name means that init has not been given one yet. It is returned as a null pointer,
  // which scripts see as nil, so that they can tell "no driver yet" from a real name with a plain
  // test.
  return name.empty() ? nullptr : name.c_str();
}

// The three current-mode getters answer from what init was given and do not ask the display.
// Before init they give the defaults 640, 480 and 16, so a plausible answer is no sign of an open
// window. Of the depth only the low 8 bits are kept: 32 comes back as 32, but 272, which is 256 +
// 16, comes back as 16.
int q47graphics::getCurrentVideoModeDepth() { return GetGraphicsEngineInstance()->GetBits(); }
int q47graphics::getCurrentVideoModeWidth() { return GetGraphicsEngineInstance()->GetScreenWidth(); }
// The counterpart for vertical fractions: at the default height of 480, a y of 0.25 stands for
// pixel 120. Width and height are separate bases, so equal fractions in x and y make a square only
// in a square window.
int q47graphics::getCurrentVideoModeHeight() { return GetGraphicsEngineInstance()->GetScreenHeight(); }
// Counts what the display offers, which is unrelated to the current mode above. It can be called
// before init to choose a size: with no device the engine opens a windowless one to ask, which
// makes isInitialised true while the init count stays 0. A result of 0 is normal on the null
// driver, and callers should then fall back to a size of their own.
int q47graphics::getNumberOfVideoModes() { return GetGraphicsEngineInstance()->GetNumberOfVideoModes(); }
// The three mode getters take the same index, so the values for one index describe one mode. An
// index past the end gives the last mode and no error: with 10 modes, 25 reads mode 9. A loop
// therefore has to stop at getNumberOfVideoModes, as it would otherwise repeat the last mode
// without end. With no modes at all the answer is 0.
int q47graphics::getVideoModeDepth(unsigned int mode) { return GetGraphicsEngineInstance()->GetVideoModeDepth(mode); }
// Width in pixels, not a screen fraction, so it can be passed straight to init. Zero means that
// there are no modes and must not be used as a window size.
int q47graphics::getVideoModeWidth(unsigned int mode) { return GetGraphicsEngineInstance()->GetVideoModeWidth(mode); }
// Belongs with the width and depth read for the same index. Modes may share a size and differ only
// in depth, so width and height alone do not identify one.
int q47graphics::getVideoModeHeight(unsigned int mode) {
  return GetGraphicsEngineInstance()->GetVideoModeHeight(mode);
}

// Walks the video modes in index order and calls a global script function for each. It works
// before init, since the mode queries open a windowless device when there is none. The function is
// given by name and looked up by the script manager, so a name that is no function leads to no
// calls and no error. Nothing is returned; a script that wants a list has to collect it inside its
// function.
void q47graphics::forEachVideoMode(std::string functionName) {
  // Fetched once for the loop below, which makes four queries on it in each pass.
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  // The count is asked again before each pass, so the loop follows the engine if the number
  // changes while the script function runs. With a count of 0 the body is not entered and the
  // function is not called. The index is signed to match the returned count and starts at 0, so
  // the casts to unsigned below do not change its value.
  for (int i = 0; i < engine->GetNumberOfVideoModes(); ++i) {
    // The three values are read into locals before the script lock is taken in this pass, so the
    // engine queries are finished by the time the lock is requested and the call receives plain
    // numbers.
    const int width = engine->GetVideoModeWidth(static_cast<unsigned int>(i));
    const int height = engine->GetVideoModeHeight(static_cast<unsigned int>(i));
    const int depth = engine->GetVideoModeDepth(static_cast<unsigned int>(i));
    // Taken anew in each pass and released at its end, so the lock is not kept by this method from
    // one call to the next and another thread may run script code in between. The script state is
    // shared, so calling into it without the lock could corrupt it. The scoped lock is also
    // released when the call leaves by an error.
    CScopedLock lock(m_scriptManager->GetLock());
    // The script function receives the index first, then width, height and depth: mode 2 at 1024
    // by 768 with 32 bits arrives as (2, 1024, 768, 32). The index counts from 0, as the
    // getVideoMode methods expect, and not from 1 as Lua tables do. An error that the function's
    // NAME_OnError handler does not take leaves the loop, so the remaining modes are not visited.
    m_scriptManager->CallFunction(functionName, i, width, height, depth);
  }
}

// The number is passed on unchecked; one outside the known features is answered with false, so
// false does not tell "not supported" from "no such feature". Like the video-mode queries it may
// open a windowless device, which lets a script test for shaders or render-to-texture before it
// decides how to call init.
bool q47graphics::queryFeature(int feature) { return GetGraphicsEngineInstance()->QueryFeature(feature); }
// One step of the frame loop for scripts that keep a loop of their own. It waits for the pace set
// at init: 60 frames per second gives 1000 / 60 = 16 milliseconds after truncation. The draw
// events and Tick are published from inside this call, so their handlers run before it returns.
// Window input is not read here, so a script that only calls draw gets no key or mouse events; run
// is needed for those.
void q47graphics::draw() { GetGraphicsEngineInstance()->DrawFrame(); }
// Blocks the calling thread until the loop ends. A duration of 5000 ends it after five seconds of
// engine time, while 0 sets no limit and leaves the end to stop or to the closing of the window.
// The call may return later than that, because frames go on being drawn until the GUI's fade-out
// is over. Without a device it returns at once, so a script that forgot init falls straight
// through.
void q47graphics::run(uint32_t duration) { GetGraphicsEngineInstance()->RunMainLoop(duration); }
// Only asks run to end and returns at once; the frame in progress is still finished. It has to
// come while run is active, from an event handler or another thread, since run clears the request
// when it starts: calling stop and then run does not give an empty run.
void q47graphics::stop() { GetGraphicsEngineInstance()->Stop(); }
// The extension of the name selects the image format, so a name without a known one cannot be
// expected to give a picture. Nothing is added to the name and no search path is used, unlike the
// methods that load files. It needs a device that shows something; on the null driver the answer
// is false.
bool q47graphics::screenShot(std::string fileName) { return GetGraphicsEngineInstance()->SaveScreenshot(fileName); }
// Reaches further than the loaded files. Render targets are removed too, so renderTargetExists
// becomes false and each one has to be made again with createRenderTarget. Handles from
// textureLock end as well, and using one afterwards raises the error for a handle that is not
// live. Entities keep their texture names but show no texture until they are refreshed, so a
// refresh belongs after this call.
void q47graphics::clearCache() { GetGraphicsEngineInstance()->ClearCache(); }
// Counts the textures held by the video driver, which may include more than the files a script
// named itself. It is useful as a difference, before and after loading or clearCache, more than as
// an absolute number. Without a device it is 0.
int q47graphics::getNumberOfLoadedTextures() { return GetGraphicsEngineInstance()->GetNumberOfLoadedTextures(); }
// Counts the mesh cache and not the entities: several entities that use one model file share its
// cached mesh, so this can be lower than the number of models seen in the scene.
int q47graphics::getNumberOfLoadedMeshes() { return GetGraphicsEngineInstance()->GetNumberOfLoadedMeshes(); }

// False covers the quiet failures, a file that is not found or holds no GUI. A name that finds a
// folder, a file that includes itself, nesting that is too deep and a broken file raise errors
// instead, so a script that checks only the result can still be stopped by one. The new controls
// go under the current GUI parent, next to what is already there; removeGui has to come first when
// the file should replace the old GUI.
bool q47graphics::loadGui(std::string fileName) { return GetGraphicsEngineInstance()->LoadGui(fileName); }
// Makes the same engine call as loadGui and drops the answer, so a missing file goes unnoticed by
// the script. Errors still come through. A script that has to react to a missing file should use
// loadGui.
void q47graphics::load(std::string fileName) { GetGraphicsEngineInstance()->LoadGui(fileName); }
// Makes the same engine call that init and destroy make before they take the module lock. It is
// bound to scripts under two names, remove and removeGui, so a change here affects both. The
// removal also forgets the GUI parent, so after it a script that built its controls inside a
// window has to call setGuiParent again.
void q47graphics::removeGui() { GetGraphicsEngineInstance()->RemoveGui(); }

// Takes the format as a raw script value, not as a string, so that a missing argument, nil or a
// number is accepted and means binary. The controls saved are those under the current GUI parent,
// the same ones that removeGui would remove, except for windows and what they hold. Before init
// there is nothing to save: the answer is false and an existing file keeps its content.
bool q47graphics::saveGui(std::string fileName, LuaHandle format) {
  // IsString is tested first, and the short circuit keeps GetString from being called on a value
  // that is no string. Wrapping the text in a std::string makes == compare characters. The match
  // is exact and case-sensitive: "TEXT" gives a text file, while "text", "TEXT " and a missing
  // argument all give a binary one without complaint.
  const bool text = format.IsString() && std::string(format.GetString()) == "TEXT";
  // The engine gets a plain flag, so a new format name would have to be recognised in the line
  // above. False is a normal answer when the file cannot be written.
  return GetGraphicsEngineInstance()->SaveGui(fileName, text);
}

// Makes a font ready ahead of its first use. True does not prove that the named font was found: a
// name that is neither a file nor an alias stands for the built-in font and counts as available.
// Only a file that exists but is no font gives false. Before init this raises an error and does
// not answer false, so it belongs after a successful init.
bool q47graphics::loadFont(std::string fontName) {
  // Goes to the GUI manager directly, which the engine owns and hands out; this module keeps no
  // font state of its own.
  return GetGraphicsEngineInstance()->GetGuiManager().LoadFont(fontName);
}

// Reads the value back from the installed skin, so it reflects what setGuiAlpha or a change of
// skin left there. Before init it answers 1, the value of a fully opaque GUI, and gives no error.
double q47graphics::getGuiAlpha() { return GetGraphicsEngineInstance()->GetGuiManager().GetGuiAlpha(); }

// Changes the alpha of each colour in the installed skin, so earlier differences in alpha between
// those colours are lost and setting 1 afterwards does not bring them back. Before init there is
// no skin and the call has no effect, so the value has to be set again once the device exists.
void q47graphics::setGuiAlpha(double alpha) {
  // Script numbers are doubles and the GUI works with floats, so the value is narrowed here. A
  // number such as 0.3 has no exact float, and what getGuiAlpha returns may differ in the last
  // digits; scripts should compare with a small tolerance and not with equality.
  GetGraphicsEngineInstance()->GetGuiManager().SetGuiAlpha(static_cast<float>(alpha));
}

// The text is parsed into a colour before the engine sees it. Channels run from 0 to 1 and one
// above 1 counts out of 255: "128 0 0 1" has a red of 128 / 255, about 0.5. The ambient light
// belongs to the scene, so a colour set without a device is lost, unlike the back colour below,
// and has to be set after init.
void q47graphics::setAmbientColor(std::string color) { GetGraphicsEngineInstance()->SetAmbientColor(CColor(color)); }
// The engine keeps this colour across init and destroy, so it may be set before the window opens.
// A channel left out of the text is 0, which for "1 0 0" means a red with alpha 0; the fourth
// number should be given. The colour also clears the render targets, not just the window.
void q47graphics::setBackColor(std::string color) { GetGraphicsEngineInstance()->SetBackColor(CColor(color)); }
// Gives the colour back in the form that setBackColor takes, so the result can be stored and
// passed in again. Two decimals are kept, which costs precision: a channel set as 100 is 100 /
// 255, about 0.392, and comes back as "0.39".
std::string q47graphics::getBackColor() { return GetGraphicsEngineInstance()->GetBackColor().ToString(); }

// Copies the fog settings from the world into the scene. The world's record is the master copy and
// the scene holds what was last applied, so a script that changes the world's fog has to call this
// for the change to show. The answer is true even without a device, where nothing is applied; it
// is no sign of success.
bool q47graphics::updateFog() {
  CWorldManager* world = GetWorldManagerInstance();
  // Taken before the fog is read, since the reference below points into the world's own data.
  // While it is held, code that changes the fog under the same lock cannot leave this method with
  // a new colour and an old start or end.
  CScopedLock lock(world->GetLock());
  // A reference and not a copy, so it must not be used once the lock above is released.
  const CFog& fog = world->GetFog();
  // The engine call is made with the world's lock still held. Any lock that the engine takes
  // inside it therefore comes after the world's, and code that needs both should take them in that
  // order to avoid a deadlock.
  GetGraphicsEngineInstance()->SetFog(fog.color, fog.start, fog.end);
  // A constant, as there is no failure to report; errors would leave by another way.
  return true;
}

// Makes the scene's sky match the world's settings by removing its node and adding it again.
// Changing a face texture or the enabled flag in the world record is not enough by itself; this
// call makes it visible. It can be repeated freely, since each call starts by taking the old node
// away.
bool q47graphics::updateSky() {
  // A new node shows changed faces; a disabled sky gets none.
  CWorldManager* world = GetWorldManagerInstance();
  // Held over both the removal and the adding, so the sky's settings cannot be changed by another
  // holder of this lock between the two steps, and the test of the enabled flag belongs to the
  // same state as the faces that are added.
  CScopedLock lock(world->GetLock());
  // Refers to the world's own sky object, not a copy. The graphical entity given to the engine
  // below has to be the one that the world keeps, or a later call could not find and remove the
  // node made here.
  CSky& sky = world->GetSky();
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  // Comes first and does not depend on the enabled flag. If it were skipped for a disabled sky,
  // the old one would stay in the scene; if it came after the adding, it would take away the new
  // node.
  engine->Remove(sky.GetGraphicalEntity());
  // The same entity that was just removed is added again, which gives it a new node built from its
  // present faces. With the sky disabled this step is left out and the scene stays without one
  // until the flag is set and the method is called again.
  if (sky.enabled) engine->Add(sky.GetGraphicalEntity());
  // True for an enabled and for a disabled sky alike, so the result does not tell whether one is
  // shown.
  return true;
}

bool q47graphics::createRenderTarget(std::string id, std::string size, std::string cameraId) {
  CWorldManager* world = GetWorldManagerInstance();
  // Held from the camera check to the end of the creation, so that the camera found below cannot
  // be taken out of the world by another holder of this lock before the target that names it
  // exists.
  CScopedLock lock(world->GetLock());
  // Called only for its check; the camera it finds is not used. An id that is no camera's raises
  // an error here, before the engine has done anything, so an existing target with the same name
  // is still intact when the call fails. Without this line a mistyped id would be stored in the
  // target. Only cameras are searched, so the id of another kind of entity fails as well.
  GetUnitForScript(world->GetCameras(), cameraId);
  // The camera is passed on by id and not by reference, so the target does not depend on the
  // camera object staying where it is. A false answer means that no texture could be made, yet the
  // target has been registered under its name and remains until it is removed or replaced.
  return GetGraphicsEngineInstance()->CreateRenderTarget(id, CPoint2f(size), cameraId);
}

// Tells whether the name is registered, not whether anything can be drawn into it. After a
// createRenderTarget that answered false this is still true. To find out whether a target works, a
// script has to keep the result of the creation.
bool q47graphics::renderTargetExists(std::string id) { return GetGraphicsEngineInstance()->RenderTargetExists(id); }
// Also the way to get rid of a target whose creation answered false. An unknown name is ignored,
// so no test with renderTargetExists is needed first. Materials that use the target's name keep
// that name after the texture is gone.
void q47graphics::removeRenderTarget(std::string id) { GetGraphicsEngineInstance()->RemoveRenderTarget(id); }
// Clears the render targets and leaves other textures and the meshes loaded, whereas clearCache
// frees all of them together.
void q47graphics::removeAllRenderTarget() { GetGraphicsEngineInstance()->RemoveAllRenderTargets(); }

// Reads the size the target really has, after fractions and rounding, and not the text that
// createRenderTarget was given. An unknown name raises an error here, in contrast to
// removeRenderTarget and renderTargetExists, so a script that is not sure should ask
// renderTargetExists first.
std::string q47graphics::getRenderTargetDimensions(std::string id) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  // Taken before the target is looked up, because the lookup gives a reference to an object that
  // the engine owns. Without the lock another thread could remove the target between the lookup
  // and the reading of its size, and the reference would point to freed memory. The scoped lock is
  // released on the error path too.
  CScopedLock lock(engine->GetLock());
  // Raises the "not found" error for an unknown id, so there is no null case to test below. The
  // reference is good only while the lock above is held and must not be stored.
  CRenderTarget& target = engine->GetRenderTarget(id);
  // Both numbers are read and turned into text before the lock is released, since a returned value
  // is built before local objects are destroyed. The point prints three decimals, so a target of
  // 256 by 128 gives "256.000 128.000"; scripts have to parse numbers and not compare with "256
  // 128".
  return CPoint2f(target.GetWidth(), target.GetHeight()).ToString();
}

// Gives the id stored when the target was made. The camera itself is not looked up, so the id may
// name one that has since been removed from the world. An empty text belongs to a target whose
// texture could not be made, which offers scripts a way to recognise such a target later. An
// unknown target name raises an error.
std::string q47graphics::getRenderTargetCameraId(std::string id) {
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  // The engine's lock and not the world's, since only the target's stored text is read. As in
  // getRenderTargetDimensions, it keeps the target alive while the reference to it is in use.
  CScopedLock lock(engine->GetLock());
  // The result is a string of its own, filled while the lock is still held, so the caller may keep
  // it after the target is removed.
  return engine->GetRenderTarget(id).GetCameraId();
}

}  // namespace Q47

// Makes the module known to one script manager. The table pairs each script name with a method and
// its help text, and the call at the end binds it to the manager's Lua state. A method that has no
// row here cannot be called from scripts, so adding one takes a declaration, a definition and a
// row. Script names are what existing scripts depend on; renaming a method in C++ is harmless as
// long as the name in its row stays the same.
void RegisterGraphicsModule(CScriptManager* manager) {
  using Q47::q47graphics;
  // Built at the first call and reused for later managers, which works because the rows hold only
  // names, member pointers and texts and nothing of a particular manager. Each text has its parts
  // divided by " | ": the parameters, the result, the description and, where there are any, the
  // errors. Parts that do not apply stay empty, so a method without parameters or result starts
  // with " | | ". Parameters are written as "name: meaning" and separated by semicolons. When a
  // method's arguments, limits or error messages change, its text has to change with them.
  static const ScriptFunction<q47graphics> functions[] = {
      {"init", &q47graphics::init,
       "driverName: \"OPENGL\", \"SOFTWARE\" (the 3D engine's software renderer) or \"NULL\" (no window, nothing "
       "drawn); \"DX8\" and \"DX9\" are known but no device of theirs can be made; width: the window's width in "
       "pixels; height: the window's height in pixels; fullscreen: true for the whole screen; bits: the colour depth "
       "(its low 8 bits count); stencil: true for a stencil buffer; antialias: true for multisampling; vsync: true to "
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
       "false for any other number | Asks the video driver for a feature; without a device a windowless one is opened "
       "to ask."},
      {"load", &q47graphics::load,
       "fileName: a GUI file (\".q47gui\" added to a name without extension), found along the search paths | | Loads a "
       "GUI file as loadGui does, without its result. | as loadGui"},
      {"loadGui", &q47graphics::loadGui,
       "fileName: a GUI file (\".q47gui\" added to a name without extension), found along the search paths | true when "
       "loaded; false when no such file is found or it holds no GUI | Creates the controls and settings of a GUI file "
       "under the current GUI parent. | a name that finds a folder: \"[CGuiManager::Load] Gui definition is not a "
       "file: PATH\"; a file that includes itself: \"[CGuiManager::Load] Gui definition file includes itself: PATH\"; "
       "includes nested 16 deep: \"[CGuiManager::Load] Gui definition files nested too deeply: PATH\"; a broken file: "
       "the archive's \"Error reading:...\""},
      {"remove", &q47graphics::removeGui, " | | Removes the GUI as removeGui does."},
      {"removeGui", &q47graphics::removeGui,
       " | | Removes the controls under the current GUI parent (every control unless setGuiParent chose another) with "
       "the font aliases, shortcuts, tooltips, scrollers and the screen fader's settings, and forgets the GUI parent, "
       "so that new controls go under the window again."},
      {"saveGui", &q47graphics::saveGui,
       "fileName: the file, written under exactly that name (\".q47gui\" added to a name without extension); format: "
       "\"TEXT\" for a text file, anything else (or nothing) for a binary file | true when written; false when the "
       "file cannot be written, and before init, when there is no GUI to save and the file is left as it was | Saves "
       "the controls under the current GUI parent (windows and what they hold are left out) with the back colour, "
       "tooltip settings, font aliases, screen fader and skin."},
      {"loadFont", &q47graphics::loadFont,
       "fontName: a font file that the 3D engine reads (a bitmap font or its \".xml\" description), found along the "
       "search paths, or a font alias | true when the font is available, also for a name that is neither a file nor an "
       "alias, which stands for the built-in font; false for a file that is no font | Loads a font for the GUI and for "
       "drawText. | before init: \"[CGuiManager::GetFont] Font not available. Gui manager not initialised.\""},
      {"getGuiAlpha", &q47graphics::getGuiAlpha,
       " | the GUI's opacity, 0 to 1; 1 before init | Returns the alpha of the installed skin's colours, as "
       "q47skin:getGuiAlpha does."},
      {"setGuiAlpha", &q47graphics::setGuiAlpha,
       "alpha: opacity, 0 transparent to 1 opaque | | Gives every colour of the installed skin that alpha, as "
       "q47skin:setGuiAlpha does; nothing before init."},
      {"stop", &q47graphics::stop,
       " | | Ends run after the frame in progress; it is meant for handlers called inside run and for other threads, "
       "since run clears it when it starts."},
      {"run", &q47graphics::run,
       "duration: the milliseconds of engine time after which the loop ends; 0 for no limit | | Runs the frame loop on "
       "the calling thread: publishes Run (true), draws frames until stop is called, the window is closed or the "
       "duration has passed, publishes Run (false) and then draws on until the GUI's fade-out has finished; window, "
       "key, mouse and GUI input reach their handlers only during run, and before init it returns at once. | an error "
       "of an event handler that its NAME_OnError handler does not take"},
      {"draw", &q47graphics::draw,
       " | | Draws one frame without reading window input: waits for the frame pace set by init, publishes "
       "DrawPreScene, DrawPostScene, DrawPreGui and DrawPostGui around the scene and the GUI, then Tick; nothing "
       "before init. | an error of an event handler that its NAME_OnError handler does not take"},
      {"screenShot", &q47graphics::screenShot,
       "fileName: the image file, written under exactly that name in the format of its extension (such as \".png\", "
       "\".bmp\", \".jpg\" or \".tga\") | true when written; false without a device, on the null driver or when the "
       "file cannot be written | Saves what the window shows."},
      {"clearCache", &q47graphics::clearCache,
       " | | Frees every loaded texture and mesh and removes every render target; texture lock handles end, and "
       "entities show no texture until they are refreshed."},
      {"getNumberOfLoadedTextures", &q47graphics::getNumberOfLoadedTextures,
       " | the number of textures the video driver holds; 0 without a device | Counts the loaded textures."},
      {"getNumberOfLoadedMeshes", &q47graphics::getNumberOfLoadedMeshes,
       " | the number of meshes in the mesh cache; 0 without a device | Counts the loaded models."},
      {"setAmbientColor", &q47graphics::setAmbientColor,
       "color: \"r g b a\" | | Sets the ambient light of the scene; without a device the colour is lost."},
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
       "id: the target's name, which entity materials may use as a texture name; size: \"width height\" in pixels, a "
       "value below 1 being a fraction of the screen and 0, a negative value or one above the screen's standing for "
       "the screen's, each then rounded down to a power of two; cameraId: the id of a Camera entity | true when the "
       "texture was made; false when it could not be (without a device, or on the null driver), the target then "
       "staying, never drawn | Creates a texture into which the camera's view is drawn before every frame, replacing a "
       "target of the same id. | a cameraId that is no Camera entity's: \"[CWorldMap::GetUnit] Unit not found.\""},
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
       "x: fraction of the screen's width from its left edge; y: fraction of the screen's height from its top edge | "
       "the picked entity's id, a string; nil when none is picked | Picks the nearest visible entity whose bounding "
       "box the active camera's ray through that point meets (cameras, lights and skies are passed through); nil "
       "without an active camera."},
      {"rayCastFilter", &q47graphics::rayCastFilter,
       "x: fraction of the screen's width from its left edge; y: fraction of the screen's height from its top edge; "
       "filter: the kind bits of the entities that may be picked, added together (16 agent, 32 unit, 64 particle "
       "system, 256 waypoint, 512 trigger, 1024 billboard, 4096 terrain, 8192 water, 32768 cursor); -1 for every kind, "
       "0 for none | the picked entity's id, a string; nil when none is picked | Picks as rayCast does, among the "
       "entities of the given kinds."},
      {"rayCastMousePosition", &q47graphics::rayCastMousePosition,
       " | the picked entity's id, a string; nil when none is picked | Picks as rayCast does at the mouse cursor."},
      {"rayCastMousePositionFilter", &q47graphics::rayCastMousePositionFilter,
       "filter: the kind bits of the entities that may be picked, added together (16 agent, 32 unit, 64 particle "
       "system, 256 waypoint, 512 trigger, 1024 billboard, 4096 terrain, 8192 water, 32768 cursor); -1 for every kind, "
       "0 for none | the picked entity's id, a string; nil when none is picked | Picks as rayCastFilter does at the "
       "mouse cursor."},
      {"isInLineOfSight", &q47graphics::isInLineOfSight,
       "from: \"x y z\" in world units; to: \"x y z\" in world units | true when no visible scene node's bounding box "
       "lies on the segment between them (cameras, lights and skies excepted), also without a device | Tests a line of "
       "sight against the scene."},
      {"getScreenPosFrom3DPos", &q47graphics::getScreenPosFrom3DPos,
       "position: \"x y z\" in world units; cameraId: the id of a Camera entity | \"x y\": where the point appears "
       "through that camera, in fractions of the screen from its top left corner (outside 0 to 1 when it is off the "
       "screen or behind the camera); \"0.000 0.000\" without a device | Projects a world point onto the screen. | a "
       "cameraId that is no Camera entity's: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"isInside", &q47graphics::isInside,
       "id: an entity's id; position: \"x y z\" in world units | true when the point lies in the entity's world "
       "bounding box, its faces included; false for an id that is no entity's or an entity without scene node | Tests "
       "a point against an entity's box."},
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
       "loaded on first use (a file not found is named once on standard error); position: \"x y\" of its upper left "
       "corner in screen fractions; useAlpha: true to blend it by its alpha channel | | Draws a texture at its own "
       "size in pixels; a name that finds no texture draws nothing. Drawn into the current frame from a DrawPreScene, "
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
       " | the frames per second the video driver counts; 0 without a device | Returns the frame rate."},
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
       "vertexFile: the vertex program's file (assembly), found along the search paths; a name not found means no "
       "vertex program; pixelFile: the pixel program's file, found likewise; a name not found means no pixel program; "
       "baseMaterial: the material type whose render states the new one takes (0 solid) | the new material type, for "
       "setEntityMaterialType; -1 without a device or shader support, or when a program fails | Adds a material type "
       "made of shader programs, whose constants are set on every draw: the inverse world matrix in registers 0 to 3, "
       "world-view-projection in 4 to 7, the active camera's position in 8, the colour 0 1 1 0 in 9 and the transposed "
       "world matrix in 10 to 13; the lines \"Vertex Shader:PATH\" and \"Pixel Shader:PATH\" go to standard output "
       "first."},
      {"addHighLevelShader", &q47graphics::addHighLevelShader,
       "vertexFile: the vertex program's file (GLSL or HLSL), found along the search paths; a name not found means no "
       "vertex program; vertexEntry: the name of its entry function; vertexTarget: its compile target (0 vs_1_1, 1 "
       "vs_2_0, 2 vs_2_a, 3 vs_3_0); pixelFile: the pixel program's file, found likewise; a name not found means no "
       "pixel program; pixelEntry: the name of its entry function; pixelTarget: its compile target (0 ps_1_1, 1 "
       "ps_1_2, 2 ps_1_3, 3 ps_1_4, 4 ps_2_0, 5 ps_2_a, 6 ps_2_b, 7 ps_3_0); baseMaterial: the material type whose "
       "render states the new one takes (0 solid) | the new material type, for setEntityMaterialType; -1 without a "
       "device or shader support, or when a program fails | Adds a material type made of high-level shader programs, "
       "whose uniforms are set on every draw: mInvWorld, mWorldViewProj, mTransWorld (the inverse, projected and "
       "transposed world matrices), mLightPos (the active camera's position) and mLightColor (0 1 1 0)."},
      {"createTexture", &q47graphics::createTexture,
       "name: the new texture's name; size: \"width height\" in pixels, a value below 1 being a fraction of the screen "
       "and 0, a negative value or one above the screen's standing for the screen's; format: 0 A1R5G5B5 (16 bits), 1 "
       "R5G6B5 (16 bits), 2 R8G8B8 (24 bits), 3 A8R8G8B8 (32 bits) | true when the texture was made; false for another "
       "format or without a device | Makes an empty texture, found by its name as any texture is."},
      {"getTextureOriginalSize", &q47graphics::getTextureOriginalSize,
       "name: a texture's name: one made with createTexture, or an image file found along the search paths and loaded "
       "on first use (a file not found is named once on standard error) | \"width height\" in pixels of the image "
       "before the driver fitted it; nil when there is no such texture | Returns a texture's original size."},
      {"getTextureSize", &q47graphics::getTextureSize,
       "name: a texture's name: one made with createTexture, or an image file found along the search paths and loaded "
       "on first use (a file not found is named once on standard error) | \"width height\" in pixels as the driver "
       "holds it; nil when there is no such texture | Returns a texture's size."},
      {"getTexturePitch", &q47graphics::getTexturePitch,
       "name: a texture's name: one made with createTexture, or an image file found along the search paths and loaded "
       "on first use (a file not found is named once on standard error) | the bytes of one row of its locked memory; 0 "
       "when there is no such texture | Returns a texture's pitch."},
      {"getTextureColorFormat", &q47graphics::getTextureColorFormat,
       "name: a texture's name: one made with createTexture, or an image file found along the search paths and loaded "
       "on first use (a file not found is named once on standard error) | its colour format: 0 A1R5G5B5, 1 R5G6B5, 2 "
       "R8G8B8, 3 A8R8G8B8, higher numbers the driver's own; 0 when there is no such texture | Returns a texture's "
       "colour format."},
      {"getTextureMipMapsExist", &q47graphics::getTextureMipMapsExist,
       "name: a texture's name: one made with createTexture, or an image file found along the search paths and loaded "
       "on first use (a file not found is named once on standard error) | true when the texture has mip maps; false "
       "when there is no such texture | Tells whether a texture has mip maps."},
      {"textureMipMapsRegenerate", &q47graphics::textureMipMapsRegenerate,
       "name: a texture's name: one made with createTexture, or an image file found along the search paths and loaded "
       "on first use (a file not found is named once on standard error) | true when the texture exists | Builds a "
       "texture's mip maps anew from its picture."},
      {"textureLock", &q47graphics::textureLock,
       "name: a texture's name: one made with createTexture, or an image file found along the search paths and loaded "
       "on first use (a file not found is named once on standard error) | a lock handle; 0 when there is no such "
       "texture, a live handle locks it already or the driver gives no pixel memory (the null driver) | Locks a "
       "texture's pixels for textureGetPixel, textureSetPixel, textureWriteData and aviWriteData; the handle lives "
       "until textureUnlock, clearCache or destroy."},
      {"textureGetPixel", &q47graphics::textureGetPixel,
       "lock: a handle from textureLock; 0 gives nil; x: the pixel's column from 0 at the left; y: the pixel's row "
       "from 0 at the top | \"r g b a\" (alpha 0 on an R8G8B8 texture); nil for handle 0, a pixel outside the texture "
       "or a format other than 0 to 3 | Reads one pixel of a locked texture. | a handle that is not live: "
       "\"[q47graphics::textureGetPixel] Not a live texture lock handle: N\""},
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
       "fileName: an AVI file of uncompressed 16, 24 or 32-bit video, found along the search paths | a video handle | "
       "Opens a video for aviWriteData; the handle lives until aviClose. | a file that cannot be opened or read, is no "
       "AVI, has no such video stream at 1 to 1000 frames per second, or has a sound stream that is not PCM: the "
       "reader's \"[CAVIStreamReaderWin32::CAVIStreamReaderWin32] ...\" error, such as \"AVI NAME file could not be "
       "opened\""},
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
       "24-bit video only); flip: true to turn the frame upright, since AVI frames are stored bottom row first | | "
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
       "id: an entity's id; material: the material's index from 0 | \"r g b a\" with two decimals | Returns a "
       "material's ambient colour. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\"; an index "
       "outside the entity's materials: \"[CMaterials::operator[]]Invalid material index:N\""},
      {"getEntityDiffuseColor", &q47graphics::getEntityDiffuseColor,
       "id: an entity's id; material: the material's index from 0 | \"r g b a\" with two decimals | Returns a "
       "material's diffuse colour. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\"; an index "
       "outside the entity's materials: \"[CMaterials::operator[]]Invalid material index:N\""},
      {"getEntitySpecularColor", &q47graphics::getEntitySpecularColor,
       "id: an entity's id; material: the material's index from 0 | \"r g b a\" with two decimals | Returns a "
       "material's specular colour. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\"; an index "
       "outside the entity's materials: \"[CMaterials::operator[]]Invalid material index:N\""},
      {"getEntityEmissiveColor", &q47graphics::getEntityEmissiveColor,
       "id: an entity's id; material: the material's index from 0 | \"r g b a\" with two decimals | Returns a "
       "material's emissive colour. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\"; an index "
       "outside the entity's materials: \"[CMaterials::operator[]]Invalid material index:N\""},
      {"setEntityAmbientColor", &q47graphics::setEntityAmbientColor,
       "id: an entity's id; material: the material's index from 0, or a negative index for every material; color: \"r "
       "g b a\" | | Sets a material's ambient colour, on the scene node at once. | an id that is no entity's: "
       "\"[CWorldMap::GetUnit] Unit not found.\"; an index of 0 or more outside the entity's materials: "
       "\"[CMaterials::operator[]]Invalid material index:N\""},
      {"setEntityDiffuseColor", &q47graphics::setEntityDiffuseColor,
       "id: an entity's id; material: the material's index from 0, or a negative index for every material; color: \"r "
       "g b a\" | | Sets a material's diffuse colour, on the scene node at once. | an id that is no entity's: "
       "\"[CWorldMap::GetUnit] Unit not found.\"; an index of 0 or more outside the entity's materials: "
       "\"[CMaterials::operator[]]Invalid material index:N\""},
      {"setEntitySpecularColor", &q47graphics::setEntitySpecularColor,
       "id: an entity's id; material: the material's index from 0, or a negative index for every material; color: \"r "
       "g b a\" | | Sets a material's specular colour, on the scene node at once. | an id that is no entity's: "
       "\"[CWorldMap::GetUnit] Unit not found.\"; an index of 0 or more outside the entity's materials: "
       "\"[CMaterials::operator[]]Invalid material index:N\""},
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
       "type is set (type -1 marks a material not in use), and a name that finds nothing leaves the layer empty. | an "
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
       "id: an entity's id | a table with min and max, two \"x y z\" texts: the entity's box in world units; both "
       "\"0.000 0.000 0.000\" for an entity without scene node | Returns an entity's bounding box in the world. | an "
       "id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\""},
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
       "id: an entity's id; animation: the name of one of the model's animations (an MD2 model's, such as \"run\"); "
       "any other name plays every frame; loop: true to repeat it, false to play it once and publish AnimationComplete "
       "at its end; speed: frames per second | | Plays an animation on an agent; other entities, and entities without "
       "scene node, ignore it. | an id that is no entity's: \"[CWorldMap::GetUnit] Unit not found.\""},
      // GUI controls
      {"createWindow", &q47graphics::createWindow,
       "id: the window's id (its title bar buttons take id-1 close, id-2 maximize and id-3 minimize, and a modal "
       "window's screen id-4: keep those ids free); parentId: the control the window goes in (0 names the root while "
       "it is the current parent); caption: the title; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners "
       "in fractions of the screen's width and height, measured from the parent's upper-left corner; modal: true to "
       "take all input until the window is removed; closeButton: shows the close button, which removes the window; "
       "minimizeButton: shows the minimize button; maximizeButton: shows the maximize button | true | Creates a "
       "window, which the user drags by its title bar, and publishes controlCreated (Gui type 18) for it. | needs an "
       "initialised device; a parent id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"getGuiParent", &q47graphics::getGuiParent,
       " | the current parent's id: 0 for the root; -1 without an initialised device | Returns the control in which "
       "new controls are created."},
      {"setGuiParent", &q47graphics::setGuiParent,
       "id: a control's id; 0 for the root | | Makes the control the current parent: new controls are created in it, "
       "and controlExists, removeControl and the functions of one control kind look only below it. | needs an "
       "initialised device (but for 0); an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"controlExists", &q47graphics::controlExists,
       "id: a control's id | true when a control below the current parent (not the parent itself) has the id; false "
       "without an initialised device | Tells whether a control exists."},
      {"getControlParentId", &q47graphics::getControlParentId,
       "id: a control's id | the id of the control's parent; -1 for the root | Returns the control's parent. | needs "
       "an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"getControlAtPoint", &q47graphics::getControlAtPoint,
       "parentId: the control searched, with its children (0 names the root while it is the current parent); x: from "
       "the screen's left edge, a fraction of its width up to 1, pixels above 1; y: from the screen's top edge, a "
       "fraction of its height up to 1, pixels above 1 | the id of the topmost visible control under the point, open "
       "menus first and children before their parents; the parent's own id where none of its children is; -1 outside "
       "the parent and over empty space of the screen | Finds the control under a point of the screen. | needs an initialised device; a parent id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"setControlFocus", &q47graphics::setControlFocus,
       "id: a control's id | | Gives the control the keyboard focus and publishes controlFocussed (Gui type 20) for "
       "it. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"createScroller", &q47graphics::createScroller,
       "parentId: the control whose children scroll; speedX: screen widths per second, positive to the right; speedY: "
       "screen heights per second, positive downwards; interval: milliseconds between moves | true | Moves the "
       "control's children at those speeds on each Tick once the interval has passed, removing each child that has "
       "left the control in the direction of travel; a second call for the control changes its speeds and interval. "
       "| needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"removeScroller", &q47graphics::removeScroller,
       "parentId: the control given to createScroller | true when the control had a scroller | Stops the control's "
       "children scrolling and leaves them where they are. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"addToScroller", &q47graphics::addToScroller,
       "id: the control to add; parentId: a control that has a scroller | true | Moves the control into the scrolling "
       "control, just outside the edge its children come in from and behind those already there, centred along an "
       "axis that does not scroll. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; the root, or a control that holds the "
       "scrolling one: \"[CGuiManager::AddToScroller] Invalid element\"; a control without a scroller: "
       "\"[CGuiManager::AddToScroller] Scroller does not exist\""},
      {"setFont", &q47graphics::setFont,
       "alias: the name by which font arguments name the font (\"Default\" is the font of every control, \"Tooltip\" "
       "the tooltips' font); fontName: a font file found along the search paths, or a font alias (a name that finds "
       "neither gives the built-in font) | | Stores or replaces a font alias. | \"Default\" needs an initialised "
       "device"},
      {"getNumberOfFonts", &q47graphics::getNumberOfFonts,
       " | the number of font aliases | Counts the font aliases setFont stored."},
      {"forEachFont", &q47graphics::forEachFont,
       "functionName: the name of a global function, called with (alias, fontName) | | Calls the function once per "
       "font alias, in byte order of the aliases; a missing function is skipped. | an error of the called function "
       "that its NAME_OnError handler does not take"},
      {"createTooltip", &q47graphics::createTooltip,
       "id: a control's id; label: the tooltip's text; size: \"width height\" in fractions of the screen; sizeGiven: "
       "true to use size, false to fit the tooltip to its text | true; false, storing nothing, when no control below "
       "the current parent has the id | Gives the control a tooltip, replacing an earlier one, shown beside it while "
       "the mouse is over it during the run loop."},
      {"enableTooltips", &q47graphics::enableTooltips,
       "background: true to fill the tooltips' background; backColor: the background's colour, \"r g b a\"; "
       "textColor: the text's colour, \"r g b a\" | | Sets how tooltips look and shows them from now on, in the font "
       "of the \"Tooltip\" alias when there is one. | needs an initialised device"},
      {"disableTooltips", &q47graphics::disableTooltips,
       " | | Hides tooltips until the next run loop starts, which shows them again."},
      {"removeTooltip", &q47graphics::removeTooltip,
       "id: a control's id | true when the control had a tooltip | Removes the control's tooltip."},
      {"removeControl", &q47graphics::removeControl,
       "id: a control's id | true when removed; false when no control below the current parent has the id | Removes "
       "the control and its children, publishing controlDestroyed (Gui type 19) for each, the control first, and "
       "drops the shortcuts that name them."},
      {"removeChildren", &q47graphics::removeChildren,
       "id: a control's id; 0 for the root while it is the current parent | true | Removes every child of the control "
       "as removeControl does. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"createShortcut", &q47graphics::createShortcut,
       "id: the id the Gui event carries; eventType: the Gui event type published, such as 3 (button clicked) or 16 "
       "(menu item selected); keyCode: the key, as Key events number it (65 for A); shift: true for the combination "
       "with shift, false for it without; control: true for the combination with control, false for it without | "
       "true when the key code is above 0 (the shortcut is stored whatever it is) | Makes releasing the key "
       "combination during the run loop publish a Gui event with the id and the type; the same combination's earlier "
       "shortcut is replaced."},
      {"removeShortcuts", &q47graphics::removeShortcuts,
       "id: the id given to createShortcut | true when at least one shortcut was removed | Removes every shortcut "
       "that publishes the id."},
      {"removeAllShortcuts", &q47graphics::removeAllShortcuts, " | true | Removes every shortcut."},
      {"buttonClicked", &q47graphics::buttonClicked,
       "eventId: the Gui event's id; id: the button's id, or a menu item's command id; eventType: the Gui event's "
       "type | true when the two ids are equal and the type is 3 (button clicked) or 16 (menu item selected) | Tests "
       "a Gui event for a click on the button or the choice of the menu item."},
      {"listChanged", &q47graphics::listChanged,
       "eventId: the Gui event's id; id: the list box's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 6 (list box changed) or 7 (an item selected again) | Tests a Gui event for a "
       "choice in the list box."},
      {"comboChanged", &q47graphics::comboChanged,
       "eventId: the Gui event's id; id: the combo box's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 17 (combo box changed) | Tests a Gui event for a choice in the combo box."},
      {"tabControlChanged", &q47graphics::tabControlChanged,
       "eventId: the Gui event's id; id: the tab control's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 15 (tab changed) | Tests a Gui event for a change of the tab control's page."},
      {"menuClicked", &q47graphics::menuClicked,
       "eventId: the Gui event's id; id: the menu item's command id; eventType: the Gui event's type | true when the "
       "two ids are equal and the type is 16 (menu item selected) | Tests a Gui event for the choice of the menu "
       "item."},
      {"checkboxClicked", &q47graphics::checkboxClicked,
       "eventId: the Gui event's id; id: the check box's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 5 (check box changed) | Tests a Gui event for a click on the check box."},
      // GUI control kinds, properties, geometry, images and menu items
      {"createButton", &q47graphics::createButton,
       "id: the button's id; label: its text; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in "
       "fractions of the screen's width and height, measured from the current parent's upper-left corner | true | "
       "Creates a button in the current parent and publishes controlCreated (Gui type 18) for it; a click publishes "
       "button clicked (Gui type 3). | needs an initialised device"},
      {"createImage", &q47graphics::createImage,
       "id: the image control's id; textureName: an image file found along the search paths, or the name of a texture "
       "already made; position: \"x y\" in fractions of the screen, measured from the current parent's upper-left "
       "corner; xJustify: 1 centres the image on x, 2 puts its right edge there, anything else its left edge; "
       "yJustify: 1 centres it on y, 2 puts its bottom edge there, anything else its top edge; useAlpha: true to "
       "draw it with the texture's alpha channel | true | Creates an image control of the texture's own size in the "
       "current parent and publishes controlCreated (Gui type 18) for it. | needs an initialised device; a texture "
       "that is not found: \"[CGuiManager::AddImage] Image not found 'NAME'\""},
      {"createText", &q47graphics::createText,
       "id: the text's id; label: the text; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in "
       "fractions of the screen's width and height, measured from the current parent's upper-left corner; border: "
       "true to draw a border; wordWrap: true to break lines at the right edge; background: true to fill the "
       "background; color: the text's colour, \"r g b a\" | true | Creates a static text in the current parent and "
       "publishes controlCreated (Gui type 18) for it. | needs an initialised device"},
      {"createText2", &q47graphics::createText2,
       "id: the text's id; label: the text; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in "
       "fractions of the screen's width and height, measured from the current parent's upper-left corner; border: "
       "true to draw a border; wordWrap: true to break lines at the right edge; background: true to fill the "
       "background; color: the text's colour, \"r g b a\"; fontName: a font file found along the search paths, or a "
       "font alias (a name that finds neither gives the built-in font) | true | Creates a static text in that font, "
       "as createText does. | needs an initialised device"},
      {"createEditText", &q47graphics::createEditText,
       "id: the edit box's id; text: its first content; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners "
       "in fractions of the screen's width and height, measured from the current parent's upper-left corner; border: "
       "true to draw a border | true | Creates a one-line edit box in the current parent and publishes "
       "controlCreated (Gui type 18) for it; Enter in it publishes edit box enter (Gui type 14). | needs an "
       "initialised device"},
      {"createMenu", &q47graphics::createMenu,
       "id: the menu bar's id | true | Creates a menu bar along the top of the current parent and publishes "
       "controlCreated (Gui type 18) for it; choosing an item publishes menu item selected (Gui type 16) with the "
       "item's command id as the event's id. | needs an initialised device"},
      {"createContextMenu", &q47graphics::createContextMenu,
       "id: the menu's id; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions of the screen's "
       "width and height, measured from the current parent's upper-left corner | true | Creates a pop-up menu, which "
       "goes away when it loses the focus, and publishes controlCreated (Gui type 18) for it; choosing an item "
       "publishes menu item selected (Gui type 16) with the item's command id as the event's id. | needs an "
       "initialised device"},
      {"createSubMenu", &q47graphics::createSubMenu,
       "commandId: the item's command id, which is also the new sub-menu's id; menuId: the menu bar, pop-up menu or "
       "sub-menu to add to; label: the item's text; enabled: false to grey the item out | true | Adds an item that "
       "opens a sub-menu, to which createMenuItem adds items by the command id, and publishes controlCreated (Gui "
       "type 18) for the sub-menu. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetMenu] Menu not found:N\""},
      {"createMenuItem", &q47graphics::createMenuItem,
       "commandId: the id that choosing the item publishes; menuId: the menu bar, pop-up menu or sub-menu to add to; "
       "label: the item's text; enabled: false to grey the item out | true when the item was added | Adds an item to "
       "a menu. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetMenu] Menu not found:N\""},
      {"createMenuSeparator", &q47graphics::createMenuSeparator,
       "menuId: the menu bar, pop-up menu or sub-menu | true | Adds a separator line after the menu's items. | needs "
       "an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetMenu] Menu not found:N\""},
      {"createToolbar", &q47graphics::createToolbar,
       "id: the tool bar's id | true | Creates a tool bar along the top of the current parent, below the menu bars "
       "and tool bars already there, and publishes controlCreated (Gui type 18) for it. | needs an initialised "
       "device"},
      {"createToolbarButton", &q47graphics::createToolbarButton,
       "id: the button's id; toolbarId: the tool bar's id; label: the button's text; image: the texture it shows, an "
       "image file found along the search paths, or the name of a texture already made (none when not found); "
       "pressedImage: the texture it shows while pressed, likewise; pushButton: true for a button that stays down "
       "until clicked again; useAlpha: true to draw the images with their alpha channel | true | Adds a button after "
       "the tool bar's last one and publishes controlCreated (Gui type 18) for it; a click publishes button clicked "
       "(Gui type 3). | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot "
       "find selected element:N\"; a control of another kind: \"[CGuiManager::GetToolbar] Toolbar not found:N\""},
      {"createCheckbox", &q47graphics::createCheckbox,
       "id: the check box's id; label: its text; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in "
       "fractions of the screen's width and height, measured from the current parent's upper-left corner; checked: "
       "whether it starts checked | true | Creates a check box in the current parent and publishes controlCreated "
       "(Gui type 18) for it; a click publishes check box changed (Gui type 5). | needs an initialised device"},
      {"createScrollBar", &q47graphics::createScrollBar,
       "id: the scroll bar's id; horizontal: true for a horizontal bar, false for a vertical one; rect: \"x1 y1 x2 "
       "y2\", the upper-left and lower-right corners in fractions of the screen's width and height, measured from "
       "the current parent's upper-left corner; max: the greatest position (the least is 0); initialPos: the first "
       "position, held between 0 and max | true | Creates a scroll bar whose arrows step a tenth of max (at least 1) "
       "in the current parent and publishes controlCreated (Gui type 18) for it; moving it publishes scroll bar "
       "changed (Gui type 4). | needs an initialised device"},
      {"setFader", &q47graphics::setFader,
       "id: the fader's id; color: the colour faded from and to, \"r g b a\"; fadeInTime: milliseconds of the fade in "
       "at the start of each run loop, 0 for none; fadeOutTime: milliseconds of the fade out when a run loop ends, 0 "
       "for none | true | Sets the screen fader over the current parent: a run loop starts by fading in from the "
       "colour and ends by fading out to it, drawing frames until the fade is over. | needs an initialised device"},
      {"isButtonDown", &q47graphics::isButtonDown,
       "id: a button's id | true while the button shows pressed; false for an id that names no such control below the "
       "current parent | Reads a button's pressed state."},
      {"setButtonState", &q47graphics::setButtonState,
       "id: a button's id; pressed: true to show it pressed | true; false, changing nothing, for an id that names no "
       "such control below the current parent | Shows a button pressed or released."},
      {"setButtonImage", &q47graphics::setButtonImage,
       "id: a button's id; textureName: an image file found along the search paths, or the name of a texture already "
       "made (a name that finds none removes the image) | true; false, changing nothing, for an id that names no "
       "such control below the current parent | Sets the image a button shows."},
      {"setButtonActiveImage", &q47graphics::setButtonActiveImage,
       "id: a button's id; textureName: an image file found along the search paths, or the name of a texture already "
       "made (a name that finds none removes the image) | true; false, changing nothing, for an id that names no "
       "such control below the current parent | Sets the image a button shows while pressed."},
      {"setButtonType", &q47graphics::setButtonType,
       "id: a button's id; pushButton: true for a button that stays down until clicked again, false for one that "
       "springs back | true; false, changing nothing, for an id that names no such control below the current parent "
       "| Makes a button a push button or a plain one."},
      {"setButtonFont", &q47graphics::setButtonFont,
       "id: a button's id; fontName: a font file found along the search paths, or a font alias (a name that finds "
       "neither gives the built-in font) | true; false, changing nothing, for an id that names no such control below "
       "the current parent | Sets the font of a button's label."},
      {"isButtonAlphaEnabled", &q47graphics::isButtonAlphaEnabled,
       "id: a button's id | true when the button draws its images with their alpha channel; false also for an id that "
       "names no such control below the current parent | Tells whether a button's images are drawn with their alpha "
       "channel."},
      {"setButtonAlphaEnabled", &q47graphics::setButtonAlphaEnabled,
       "id: a button's id; enabled: true to draw its images with their alpha channel | true; false, changing nothing, "
       "for an id that names no such control below the current parent | Sets whether a button's images are drawn "
       "with their alpha channel."},
      {"setEditTextColor", &q47graphics::setEditTextColor,
       "id: an edit box's id; color: the text's colour, \"r g b a\" | true; false, changing nothing, for an id that "
       "names no such control below the current parent | Sets the colour of an edit box's text."},
      {"setEditTextFont", &q47graphics::setEditTextFont,
       "id: an edit box's id; fontName: a font file found along the search paths, or a font alias (a name that finds "
       "neither gives the built-in font) | true; false, changing nothing, for an id that names no such control below "
       "the current parent | Sets the font of an edit box."},
      {"setEditTextMaxChars", &q47graphics::setEditTextMaxChars,
       "id: an edit box's id; max: the most characters it takes; 0 or less for no limit | true; false, changing "
       "nothing, for an id that names no such control below the current parent | Limits the length of an edit box's "
       "text."},
      {"setStaticTextColor", &q47graphics::setStaticTextColor,
       "id: a static text's id; color: the text's colour, \"r g b a\" | true; false, changing nothing, for an id that "
       "names no such control below the current parent | Sets the colour of a static text."},
      {"setStaticTextFont", &q47graphics::setStaticTextFont,
       "id: a static text's id; fontName: a font file found along the search paths, or a font alias (a name that "
       "finds neither gives the built-in font) | true; false, changing nothing, for an id that names no such control "
       "below the current parent | Sets the font of a static text."},
      {"setStaticTextWordWrap", &q47graphics::setStaticTextWordWrap,
       "id: a static text's id; wordWrap: true to break lines at the right edge | true; false, changing nothing, for "
       "an id that names no such control below the current parent | Sets whether a static text breaks its lines."},
      {"getStaticTextHeight", &q47graphics::getStaticTextHeight,
       "id: a static text's id | the height of its text as laid out, in fractions of the screen's height; 0 for an id "
       "that names no such control below the current parent | Measures a static text."},
      {"setScrollBarLimit", &q47graphics::setScrollBarLimit,
       "id: a scroll bar's id; max: the greatest position, a negative one counting as 0; stepFraction: the arrows' "
       "step as a fraction of max, held between 0 and 1 (the step is at least 1) | true; false, changing nothing, "
       "for an id that names no such control below the current parent | Sets a scroll bar's range and step."},
      {"setScrollBarPos", &q47graphics::setScrollBarPos,
       "id: a scroll bar's id; pos: the position, held between 0 and the maximum | true; false, changing nothing, for "
       "an id that names no such control below the current parent | Moves a scroll bar and publishes scroll bar "
       "changed (Gui type 4) for it, also when the position stays."},
      {"getScrollBarPos", &q47graphics::getScrollBarPos,
       "id: a scroll bar's id | the position; 0 for an id that names no such control below the current parent | Reads "
       "a scroll bar's position."},
      {"getCheckbox", &q47graphics::getCheckbox,
       "id: a check box's id | true when it is checked | Reads a check box. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetCheckBox] Check box not found:N\""},
      {"setCheckbox", &q47graphics::setCheckbox,
       "id: a check box's id; checked: true to check it | | Checks or clears a check box and publishes check box "
       "changed (Gui type 5) for it. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetCheckBox] Check box not found:N\""},
      {"isControlVisible", &q47graphics::isControlVisible,
       "id: a control's id | the control's own visible flag, whatever its parents' | Tells whether a control is "
       "shown. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"setControlVisible", &q47graphics::setControlVisible,
       "id: a control's id; visible: false to hide it | | Shows or hides a control with its children; a hidden "
       "control takes no input. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"isControlEnabled", &q47graphics::isControlEnabled,
       "id: a control's id | true when the control takes input | Tells whether a control is enabled. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"setControlEnabled", &q47graphics::setControlEnabled,
       "id: a control's id; enabled: false to make it ignore input | | Enables or disables a control. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"bringControlToFront", &q47graphics::bringControlToFront,
       "id: a control's id | | Draws the control in front of its siblings. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"getControlText", &q47graphics::getControlText,
       "id: a control's id | the control's text: a window's caption, a label, an edit box's content | Reads a "
       "control's text. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\""},
      {"setControlText", &q47graphics::setControlText,
       "id: a control's id; text: the new text | | Sets a control's text. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"getControlFloat", &q47graphics::getControlFloat,
       "id: a control's id | the number at the start of the control's text; 0 when it starts with none | Reads a "
       "control's text as a number. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"setControlFloat", &q47graphics::setControlFloat,
       "id: a control's id; value: the number, written with six decimals | | Sets a control's text to a number. | "
       "needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"getControlInt", &q47graphics::getControlInt,
       "id: a control's id | the decimal integer at the start of the control's text; 0 when it starts with none | "
       "Reads a control's text as an integer. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"setControlInt", &q47graphics::setControlInt,
       "id: a control's id; value: the integer, written in decimal | | Sets a control's text to an integer. | needs "
       "an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"getWindowCaption", &q47graphics::getWindowCaption,
       " | the title; at first the application's name, version, copyright and web site | Reads the graphics window's "
       "title."},
      {"setWindowCaption", &q47graphics::setWindowCaption,
       "caption: the title | | Sets the graphics window's title, also for a window opened later."},
      {"messageBoxYes", &q47graphics::messageBoxYes,
       "id: the message box's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 10 (yes clicked) | Tests a Gui event for the yes button of the message box."},
      {"messageBoxNo", &q47graphics::messageBoxNo,
       "id: the message box's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 11 (no clicked) | Tests a Gui event for the no button of the message box."},
      {"messageBoxOk", &q47graphics::messageBoxOk,
       "id: the message box's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 12 (OK clicked) | Tests a Gui event for the OK button of the message box."},
      {"messageBoxCancel", &q47graphics::messageBoxCancel,
       "id: the message box's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 13 (cancel clicked) | Tests a Gui event for the cancel button of the message "
       "box."},
      {"scrollBarChanged", &q47graphics::scrollBarChanged,
       "id: the scroll bar's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 4 (scroll bar changed) | Tests a Gui event for a move of the scroll bar."},
      {"keyPressed", &q47graphics::keyPressed,
       "keyCode: the key, as Key events number it (65 for A); eventKeyCode: the Key event's key code; pressed: the "
       "Key event's pressed flag | true when the codes are equal and pressed is false | Tests a Key event for the "
       "release of the key."},
      {"getControlPos", &q47graphics::getControlPos,
       "id: a control's id | \"x y\", its upper-left corner in fractions of the screen's width and height measured "
       "from its parent's upper-left corner, with three decimals | Reads where a control stands in its parent. | "
       "needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"getControlPosAbsolute", &q47graphics::getControlPosAbsolute,
       "id: a control's id | \"x y\", its upper-left corner in fractions of the screen's width and height measured "
       "from the screen's upper-left corner, with three decimals | Reads where a control stands on the screen. | "
       "needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"getControlCenter", &q47graphics::getControlCenter,
       "id: a control's id | \"x y\", its centre in fractions of the screen's width and height measured from its "
       "parent's upper-left corner, with three decimals | Reads a control's centre. | needs an initialised device; "
       "an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"getControlPosX", &q47graphics::getControlPosX,
       "id: a control's id | the x of getControlPos, unrounded | Reads how far a control stands from its parent's "
       "left edge. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot "
       "find selected element:N\""},
      {"getControlPosY", &q47graphics::getControlPosY,
       "id: a control's id | the y of getControlPos, unrounded | Reads how far a control stands from its parent's top "
       "edge. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\""},
      {"getControlSize", &q47graphics::getControlSize,
       "id: a control's id | \"width height\" in fractions of the screen's width and height, with three decimals | "
       "Reads a control's size. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"getControlWidth", &q47graphics::getControlWidth,
       "id: a control's id | the width in fractions of the screen's width | Reads a control's width. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"getControlHeight", &q47graphics::getControlHeight,
       "id: a control's id | the height in fractions of the screen's height | Reads a control's height. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"moveControlPos", &q47graphics::moveControlPos,
       "id: a control's id; dx: a fraction of the screen's width, positive to the right; dy: a fraction of the "
       "screen's height, positive downwards | | Moves a control and its children by whole pixels, the products "
       "truncated. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot "
       "find selected element:N\""},
      {"setControlPos", &q47graphics::setControlPos,
       "id: a control's id; x: a fraction of the screen's width from the parent's left edge; y: a fraction of the "
       "screen's height from the parent's top edge | | Moves a control's upper-left corner there and keeps its size. "
       "| needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\""},
      {"setControlSize", &q47graphics::setControlSize,
       "id: a control's id; width: a fraction of the screen's width; height: a fraction of the screen's height | | "
       "Resizes a control and keeps its upper-left corner. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"setImageTexture", &q47graphics::setImageTexture,
       "id: an image control's id; textureName: an image file found along the search paths, or the name of a texture "
       "already made (a name that finds none leaves the image empty) | | Sets the picture an image control shows. | "
       "needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetImage] Image not found:N\""},
      {"setImageAlphaEnabled", &q47graphics::setImageAlphaEnabled,
       "id: an image control's id; enabled: true to draw the picture with its alpha channel | | Sets whether an image "
       "control uses its picture's alpha channel. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetImage] Image not found:N\""},
      {"isMenuItemEnabled", &q47graphics::isMenuItemEnabled,
       "menuId: the menu bar, pop-up menu or sub-menu; commandId: the item's command id | true when the first of the "
       "menu's own items with the command id is enabled; false when none has it | Tells whether a menu item can be "
       "chosen. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetMenu] Menu not found:N\""},
      {"setMenuItemEnabled", &q47graphics::setMenuItemEnabled,
       "menuId: the menu bar, pop-up menu or sub-menu; commandId: the item's command id; enabled: false to grey the "
       "item out | | Enables or greys out every item of the menu with the command id. | needs an initialised device; "
       "an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of "
       "another kind: \"[CGuiManager::GetMenu] Menu not found:N\""},
      {"getMenuItemLabel", &q47graphics::getMenuItemLabel,
       "menuId: the menu bar, pop-up menu or sub-menu; commandId: the item's command id | the text of the first of "
       "the menu's own items with the command id; \"\" when none has it | Reads a menu item's text. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetMenu] Menu not found:N\""},
      {"setMenuItemLabel", &q47graphics::setMenuItemLabel,
       "menuId: the menu bar, pop-up menu or sub-menu; commandId: the item's command id; label: the new text | | Sets "
       "the text of every item of the menu with the command id. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetMenu] Menu not found:N\""},
      // list boxes, combo boxes, tabs, check boxes, message boxes, open dialog
      {"createListbox", &q47graphics::createListbox,
       "id: the list box's id; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions of the "
       "screen's width and height, measured from the current parent's upper-left corner; drawBackground: true to "
       "fill its background | true | Creates a list box in the current parent and publishes controlCreated (Gui type "
       "18) for it; choosing an item publishes list box changed (Gui type 6), choosing it again type 7. | needs an "
       "initialised device"},
      {"createCombobox", &q47graphics::createCombobox,
       "id: the combo box's id; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions of the "
       "screen's width and height, measured from the current parent's upper-left corner | true | Creates a combo box "
       "in the current parent and publishes controlCreated (Gui type 18) for it; choosing an item publishes combo "
       "box changed (Gui type 17). | needs an initialised device"},
      {"createTabControl", &q47graphics::createTabControl,
       "id: the tab control's id; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions of the "
       "screen's width and height, measured from the current parent's upper-left corner; fillBackground: true to "
       "fill the pages' background; border: true to draw a border | true | Creates a tab control, to which "
       "createTabPage adds pages, in the current parent and publishes controlCreated (Gui type 18) for it; a change "
       "of page publishes tab changed (Gui type 15). | needs an initialised device"},
      {"createTabPage", &q47graphics::createTabPage,
       "id: the page's id, which setGuiParent takes to put controls on it; tabControlId: the tab control's id; label: "
       "the text of its tab | true | Adds a page to a tab control and publishes controlCreated (Gui type 18) for it. "
       "| needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::AddTabPage] Parent tab control not defined.\""},
      {"createTab", &q47graphics::createTab,
       "id: the panel's id; rect: \"x1 y1 x2 y2\", the upper-left and lower-right corners in fractions of the "
       "screen's width and height, measured from the current parent's upper-left corner; drawBackground: true to "
       "fill it with the colour; color: \"r g b a\" | true | Creates a panel (a page outside any tab control) that "
       "groups controls, in the current parent, and publishes controlCreated (Gui type 18) for it. | needs an "
       "initialised device"},
      {"getTabCount", &q47graphics::getTabCount,
       "id: a tab control's id | the number of its pages | Counts a tab control's pages. | needs an initialised "
       "device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control "
       "of another kind: \"[CGuiManager::GetTabControl] Tab control not found:N\""},
      {"getActiveTab", &q47graphics::getActiveTab,
       "id: a tab control's id | the index of the page shown, from 0; -1 when none is | Reads which page a tab "
       "control shows. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetTabControl] Tab control not "
       "found:N\""},
      {"setActiveTab", &q47graphics::setActiveTab,
       "id: a tab control's id; index: the page, from 0; an index outside the pages changes nothing | | Shows a page "
       "of a tab control; a change reports tab changed (Gui type 15) while the run loop runs. | needs an initialised "
       "device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control "
       "of another kind: \"[CGuiManager::GetTabControl] Tab control not found:N\""},
      {"setListboxIconFont", &q47graphics::setListboxIconFont,
       "id: a list box's id; fontName: a font file found along the search paths, or a font alias (a name that finds "
       "neither gives the built-in font) | | Sets the font of the list box's icon texts. | needs an initialised "
       "device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control "
       "of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxCount", &q47graphics::getListboxCount,
       "id: a list box's id | the number of items | Counts a list box's items. | needs an initialised device; an id "
       "that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another "
       "kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxText", &q47graphics::getListboxText,
       "id: a list box's id; index: the item, from 0 | the item's text; \"\" outside the items | Reads an item's "
       "text. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxData", &q47graphics::getListboxData,
       "id: a list box's id; index: the item, from 0 | the item's data; \"\" when it has none | Reads an item's data. "
       "| needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxSelection", &q47graphics::getListboxSelection,
       "id: a list box's id | the selected item's index; -1 when none is | Reads a list box's selection. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"setListboxSelection", &q47graphics::setListboxSelection,
       "id: a list box's id; index: the item, from 0, held to the items | | Selects an item, scrolls it into view and "
       "reports list box changed (Gui type 6) while the run loop runs; nothing on an empty list. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"setListboxSelectedText", &q47graphics::setListboxSelectedText,
       "id: a list box's id; text: an item's whole text | | Selects the first item with that text as "
       "setListboxSelection does; nothing when none has it. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"setListboxSelectedData", &q47graphics::setListboxSelectedData,
       "id: a list box's id; data: an item's data | | Selects the first item, by index, with that data as "
       "setListboxSelection does; nothing when none has it. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxSelectedText", &q47graphics::getListboxSelectedText,
       "id: a list box's id | the selected item's text; \"\" when none is selected | Reads the selected item's text. "
       "| needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getListboxSelectedData", &q47graphics::getListboxSelectedData,
       "id: a list box's id | the selected item's data; \"\" when none is selected or it has none | Reads the "
       "selected item's data. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"addListboxItem", &q47graphics::addListboxItem,
       "id: a list box's id; text: the item's text | the new item's index | Appends an item. | needs an initialised "
       "device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control "
       "of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"addListboxItemIcon", &q47graphics::addListboxItemIcon,
       "id: a list box's id; text: the item's text; icon: a text drawn before it in the list box's icon font, \"\" "
       "for none | the new item's index | Appends an item with an icon. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"setListboxData", &q47graphics::setListboxData,
       "id: a list box's id; index: the item, from 0 (not checked against the items); data: a text the script keeps "
       "with the item, such as a key | | Sets an item's data. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"clearListbox", &q47graphics::clearListbox,
       "id: a list box's id | | Removes every item and its data. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"makeListboxItemVisible", &q47graphics::makeListboxItemVisible,
       "id: a list box's id; index: the item, from 0 | | Scrolls the list box until the item is in view, or as far as "
       "it goes. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      // list boxes filled from the world
      {"loadListboxCameras", &q47graphics::loadListboxCameras,
       "id: a list box's id | the number of cameras in the world | Appends an item per camera, ordered by name in "
       "byte order, with the name as its text and the camera's id as its data, and selects the item of the world's "
       "selected camera, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxAgents", &q47graphics::loadListboxAgents,
       "id: a list box's id | the number of agents in the world | Appends an item per agent, ordered by name in byte "
       "order, with the name as its text and the agent's id as its data, and selects the item of the world's "
       "selected agent, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxUnits", &q47graphics::loadListboxUnits,
       "id: a list box's id | the number of units in the world | Appends an item per unit, ordered by name in byte "
       "order, with the name as its text and the unit's id as its data, and selects the item of the world's selected "
       "unit, when there is one, as setListboxSelection does. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxBillboards", &q47graphics::loadListboxBillboards,
       "id: a list box's id | the number of billboards in the world | Appends an item per billboard, ordered by name "
       "in byte order, with the name as its text and the billboard's id as its data, and selects the item of the "
       "world's selected billboard, when there is one, as setListboxSelection does. | needs an initialised device; "
       "an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of "
       "another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxWaters", &q47graphics::loadListboxWaters,
       "id: a list box's id | the number of waters in the world | Appends an item per water, ordered by name in byte "
       "order, with the name as its text and the water's id as its data, and selects the item of the world's "
       "selected water, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxTerrains", &q47graphics::loadListboxTerrains,
       "id: a list box's id | the number of terrains in the world | Appends an item per terrain, ordered by name in "
       "byte order, with the name as its text and the terrain's id as its data, and selects the item of the world's "
       "selected terrain, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxParticleSystems", &q47graphics::loadListboxParticleSystems,
       "id: a list box's id | the number of particle systems in the world | Appends an item per particle system, "
       "ordered by name in byte order, with the name as its text and the particle system's id as its data, and "
       "selects the item of the world's selected particle system, when there is one, as setListboxSelection does. | "
       "needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxLights", &q47graphics::loadListboxLights,
       "id: a list box's id | the number of lights in the world | Appends an item per light, ordered by name in byte "
       "order, with the name as its text and the light's id as its data, and selects the item of the world's "
       "selected light, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxTriggers", &q47graphics::loadListboxTriggers,
       "id: a list box's id | the number of triggers in the world | Appends an item per trigger, ordered by name in "
       "byte order, with the name as its text and the trigger's id as its data, and selects the item of the world's "
       "selected trigger, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxWaypoints", &q47graphics::loadListboxWaypoints,
       "id: a list box's id | the number of waypoints in the world | Appends an item per waypoint, ordered by name in "
       "byte order, with the name as its text and the waypoint's id as its data, and selects the item of the world's "
       "selected waypoint, when there is one, as setListboxSelection does. | needs an initialised device; an id that "
       "names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxWaypointConnections", &q47graphics::loadListboxWaypointConnections,
       "id: a list box's id; waypointId: the waypoint's id | the number of the waypoint's connections | Appends an "
       "item per connection in stored order: \"NAME [Cost:C]\" with the target's name, the cost with six decimals "
       "and the connection's id as data, or, for a target that no longer exists, its id followed by \"*** Invalid "
       "***\" without data. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not "
       "found:N\"; an unknown waypoint: \"[CWorldMap::GetUnit] Unit not found.\""},
      {"loadListboxEntityData", &q47graphics::loadListboxEntityData,
       "id: a list box's id; entityId: the id of an entity of any kind | the number of entries; -1, adding nothing, "
       "when no entity has the id | Appends an item \"key [value]\" per entry of the entity's data bag, in key "
       "order, with the key as the item's data (texts cut at 1023 characters). | needs an initialised device; an id "
       "that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another "
       "kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxWorldData", &q47graphics::loadListboxWorldData,
       "id: a list box's id | the number of entries | Appends an item \"key [value]\" per entry of the world's data "
       "bag, in key order, with the key as the item's data (texts cut at 1023 characters). | needs an initialised "
       "device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control "
       "of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"loadListboxScenarioData", &q47graphics::loadListboxScenarioData,
       "id: a list box's id | the number of entries | Appends an item \"key [value]\" per entry of the scenario's "
       "data bag, in key order, with the key as the item's data (texts cut at 1023 characters). | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetListBox] List box not found:N\""},
      {"getComboboxCount", &q47graphics::getComboboxCount,
       "id: a combo box's id | the number of items | Counts a combo box's items. | needs an initialised device; an id "
       "that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another "
       "kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"getComboboxText", &q47graphics::getComboboxText,
       "id: a combo box's id; index: the item, from 0 | the item's text; \"\" outside the items | Reads an item's "
       "text. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"getComboboxData", &q47graphics::getComboboxData,
       "id: a combo box's id; index: the item, from 0 | the item's data; \"\" when it has none | Reads an item's "
       "data. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find "
       "selected element:N\"; a control of another kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"getComboboxSelection", &q47graphics::getComboboxSelection,
       "id: a combo box's id | the selected item's index; -1 when none is | Reads a combo box's selection. | needs an "
       "initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"setComboboxSelection", &q47graphics::setComboboxSelection,
       "id: a combo box's id; index: the item, from 0, held to the items | | Selects an item and publishes combo box "
       "changed (Gui type 17), also on an empty combo box. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"getComboboxSelectedText", &q47graphics::getComboboxSelectedText,
       "id: a combo box's id | the selected item's text; \"\" when none is selected | Reads the selected item's text. "
       "| needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected "
       "element:N\"; a control of another kind: \"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"getComboboxSelectedData", &q47graphics::getComboboxSelectedData,
       "id: a combo box's id | the selected item's data; \"\" when none is selected or it has none | Reads the "
       "selected item's data. | needs an initialised device; an id that names no control: "
       "\"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"setComboboxSelectedText", &q47graphics::setComboboxSelectedText,
       "id: a combo box's id; text: an item's whole text | | Selects the first item with that text and publishes "
       "combo box changed (Gui type 17); nothing when none has it. | needs an initialised device; an id that names "
       "no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"setComboboxSelectedData", &q47graphics::setComboboxSelectedData,
       "id: a combo box's id; data: an item's data | | Selects the first item, by index, with that data and publishes "
       "combo box changed (Gui type 17); nothing when none has it. | needs an initialised device; an id that names "
       "no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"addComboboxItem", &q47graphics::addComboboxItem,
       "id: a combo box's id; text: the item's text | the new item's index | Appends an item; the first item becomes "
       "the selection. | needs an initialised device; an id that names no control: \"[CGuiManager::GetElement] "
       "Cannot find selected element:N\"; a control of another kind: \"[CGuiManager::GetComboBox] Combo box not "
       "found:N\""},
      {"clearCombobox", &q47graphics::clearCombobox,
       "id: a combo box's id | | Removes every item and its data. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"setComboboxData", &q47graphics::setComboboxData,
       "id: a combo box's id; index: the item, from 0 (not checked against the items); data: a text the script keeps "
       "with the item, such as a key | | Sets an item's data. | needs an initialised device; an id that names no "
       "control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control of another kind: "
       "\"[CGuiManager::GetComboBox] Combo box not found:N\""},
      {"showMessageBox", &q47graphics::showMessageBox,
       "text: the message; caption: the title; id: the message box's id | | Shows a modal message box without buttons "
       "in the current parent and publishes controlCreated (Gui type 18) for it; nothing while a control below the "
       "current parent has the id. | needs an initialised device"},
      {"showMessageBoxYesNo", &q47graphics::showMessageBoxYesNo,
       "text: the message; caption: the title; id: the message box's id, which its answers carry | | Shows a modal "
       "message box with Yes and No in the current parent and publishes controlCreated (Gui type 18) for it; a click "
       "publishes message box yes (Gui type 10) or no (11) and closes it; nothing while a control below the current "
       "parent has the id. | needs an initialised device"},
      {"showMessageBoxOk", &q47graphics::showMessageBoxOk,
       "text: the message; caption: the title; id: the message box's id, which its answer carries | | Shows a modal "
       "message box with OK in the current parent and publishes controlCreated (Gui type 18) for it; a click "
       "publishes message box OK (Gui type 12) and closes it; nothing while a control below the current parent has "
       "the id. | needs an initialised device"},
      {"showMessageBoxOkCancel", &q47graphics::showMessageBoxOkCancel,
       "text: the message; caption: the title; id: the message box's id, which its answers carry | | Shows a modal "
       "message box with OK and Cancel in the current parent and publishes controlCreated (Gui type 18) for it; a "
       "click publishes message box OK (Gui type 12) or cancel (13) and closes it; nothing while a control below the "
       "current parent has the id. | needs an initialised device"},
      {"destroyMessageBox", &q47graphics::destroyMessageBox,
       "id: the message box's id | | Removes a message box as removeControl does. | needs an initialised device; an "
       "id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"showOpenDialog", &q47graphics::showOpenDialog,
       "title: the dialog's title; id: the dialog's id, which its answers carry | | Shows a modal file-open dialog in "
       "the current parent and publishes controlCreated (Gui type 18) for it; choosing a file publishes file "
       "selected (Gui type 8), cancelling type 9, and either closes it; nothing without an initialised device."},
      {"getOpenDialogFilename", &q47graphics::getOpenDialogFilename,
       "id: the dialog's id | the chosen file's full path; \"\" before a choice | Reads an open dialog's file, as a "
       "handler of its file selected event (Gui type 8) does before the dialog closes. | needs an initialised "
       "device; an id that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\"; a control "
       "of another kind: \"[CGuiManager::GetOpenDialogFilename] Open dialog not found:N\""},
      {"destroyOpenDialog", &q47graphics::destroyOpenDialog,
       "id: the dialog's id | | Removes an open dialog as removeControl does. | needs an initialised device; an id "
       "that names no control: \"[CGuiManager::GetElement] Cannot find selected element:N\""},
      {"controlEntered", &q47graphics::controlEntered,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 1 (the mouse came over the control) | Tests a Gui event for the mouse entering the "
       "control."},
      {"controlHovered", &q47graphics::controlHovered,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 1 (the mouse came over the control) | Tests a Gui event as controlEntered does."},
      {"controlExited", &q47graphics::controlExited,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 2 (the mouse left the control) | Tests a Gui event for the mouse leaving the "
       "control."},
      {"controlLeft", &q47graphics::controlLeft,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 2 (the mouse left the control) | Tests a Gui event as controlExited does."},
      {"openDialogFileSelected", &q47graphics::openDialogFileSelected,
       "id: the open dialog's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 8 (file selected) | Tests a Gui event for the choice of a file in the dialog."},
      {"openDialogCancelled", &q47graphics::openDialogCancelled,
       "id: the open dialog's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two "
       "ids are equal and the type is 9 (dialog cancelled) | Tests a Gui event for the dialog closed without a "
       "choice."},
      {"controlCreated", &q47graphics::controlCreated,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 18 (control created) | Tests a Gui event for the control's creation."},
      {"controlDestroyed", &q47graphics::controlDestroyed,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 19 (control destroyed) | Tests a Gui event for the control's removal."},
      {"controlFocussed", &q47graphics::controlFocussed,
       "id: the control's id; eventId: the Gui event's id; eventType: the Gui event's type | true when the two ids "
       "are equal and the type is 20 (control focussed) | Tests a Gui event for the control taking the focus."},
      {"manageListbox", &q47graphics::manageListbox,
       "id: ignored; manage: ignored | | Does nothing; kept for old scripts."},
      {"manageCombobox", &q47graphics::manageCombobox, "id: ignored | | Does nothing; kept for old scripts."},
  };
  // The table is bound to the module object that this manager supplies, and the methods run on
  // that object, with its own link to the script manager that forEachVideoMode uses. No row count
  // is passed, so a new row needs no other change here. The long text describes conventions shared
  // by the rows above, such as screen fractions, colours, ids and handles. It is the place to
  // state a rule that holds for many functions, so that the single rows need not repeat it.
  BindScriptModule(manager->GetLuaState(), manager->Module<Q47::q47graphics>("q47graphics"), "Q47::q47graphics", "q47graphics",
                   functions,
                   ScriptModuleText("The window, the 3D scene and the GUI: the one 3D device and its frames, drawing "
                                    "in 2D and 3D, picking, textures, shaders, videos, render targets, how world "
                                    "entities are drawn, and GUI controls. init opens the device and destroy closes "
                                    "it. Frames are drawn one by one with draw, or by run, which draws frames on the "
                                    "calling thread until stop is called, the window is closed or its duration has "
                                    "passed, publishing Run when it starts and when it ends; window, key, mouse and "
                                    "GUI input reach their handlers only during run. In each frame the events "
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
                                    "none. Texture, model and GUI files are found along the search paths, and a "
                                    "texture or model not found is named once on standard error."));
}
