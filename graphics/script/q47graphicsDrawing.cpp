// q47graphics: drawing, picking, geometry, textures, shaders and videos.
#include <irrlicht.h>

#include <cmath>
#include <cstdio>

#include "graphics/video/AVIStreamReader.h"
#include "graphics/entities/GraphicalEntity.h"
#include "graphics/GraphicsEngine.h"
#include "graphics/textures/TextureLocks.h"
#include "graphics/textures/TextureWriter.h"
#include "graphics/script/q47graphics.h"
#include "core/Singleton.h"
#include "host/app/Application.h"
#include "host/script/ScriptClassBinder.h"
#include "host/script/ScriptManager.h"
#include "core/Entity.h"
#include "world/ScriptLookup.h"
#include "world/WorldManager.h"

// An open video of a script. Its one frame buffer is read and written out
// under its lock (taken before the graphics lock); closing only forgets the
// handle, and the file closes with the last call still using it.
struct CScriptVideo {
  // The reader is constructed from the file name here, so an exception from it leaves no object,
  // and aviOpen then adds no handle to its table.
  explicit CScriptVideo(const std::string& fileName) : reader(fileName) {}
  CCriticalSection lock{ELockRank::kVideo};
  CAVIStreamReader reader;
};

namespace {

// Looked up again on each call, not cached. The destructor of q47graphics reads the singleton
// pointer directly instead, since it has to cope with an engine that is gone.
CGraphicsEngine* Engine() { return GetGraphicsEngineInstance(); }

// A number of milliseconds as the readers take it; what no unsigned 32-bit
// value holds (negative, too large, not a number) becomes the largest, which
// every video refuses as past its end.
uint32_t Milliseconds(double time) {
  // The negated comparison also catches NaN, for which every comparison is false. The check has to
  // come before the cast, because converting a double outside the range of uint32_t is undefined.
  // So 40.9 gives 40, while -1 and 5e9 both give 4294967295.
  if (!(time >= 0) || time >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(time);
}

}  // namespace

namespace Q47 {

// Handles that scripts left behind are released in two parts: the videos belong to this object's
// own table, while the texture locks sit in the engine and are found by the owner pointer that
// textureLock passed.
q47graphics::~q47graphics() {
  // The predicate accepts every entry, so the table ends up empty. A video lives on only as long
  // as some call still holds its shared pointer.
  m_videos.RemoveIf([](const CScriptVideo&) { return true; });
  // The engine may already be gone at the end of a run, and its locks with it.
  if (CGraphicsEngine* engine = SingletonInstance<CGraphicsEngine>::pointer) engine->GetTextureLocks().EndAll(this);
}

LuaHandle q47graphics::Nil() const {
  LuaHandle value;
  value.AssignNil(m_scriptManager->GetLuaState());
  return value;
}

// Results are built on the stack of the thread that calls.
LuaHandle q47graphics::Text(const std::string& text) const {
  // The call state is used, not the manager's main state, so the value is pushed on the stack of
  // the Lua thread that is running the script function.
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  LuaStackTopGuard top(L);
  // The length is passed explicitly, so text with embedded zero bytes arrives whole;
  // lua_pushstring would cut it at the first one.
  lua_pushlstring(L, text.data(), text.size());
  // The handle is made from the top slot before the guard's destructor runs, as a return value is
  // built before the locals are destroyed.
  return ScriptGetHandle(L, lua_gettop(L));
}

// The id is used only when something was picked; otherwise whatever the string holds is ignored
// and the script gets nil.
LuaHandle q47graphics::EntityIdOrNil(bool picked, const std::string& id) const { return picked ? Text(id) : Nil(); }

// --- picking and geometry ----------------------------------------------------------

LuaHandle q47graphics::rayCast(double x, double y) { return rayCastFilter(x, y, -1); }

// Takes screen fractions and converts each axis with its own screen dimension, because the engine
// picks by pixel. The unfiltered rayCast comes through here with a filter of -1.
LuaHandle q47graphics::rayCastFilter(double x, double y, int filter) {
  CGraphicsEngine* engine = Engine();
  std::string id;
  const bool picked = engine->PickNodeAtScreen(FractionToPixel(x, engine->GetScreenWidth()),
                                               FractionToPixel(y, engine->GetScreenHeight()), filter, id);
  return EntityIdOrNil(picked, id);
}

LuaHandle q47graphics::rayCastMousePosition() { return rayCastMousePositionFilter(-1); }

// The mouse position is already in pixels, so it goes to the picker without the fraction
// conversion that rayCastFilter needs.
LuaHandle q47graphics::rayCastMousePositionFilter(int filter) {
  int32_t x, y;
  Engine()->GetMousePositionPixels(x, y);
  std::string id;
  const bool picked = Engine()->PickNodeAtScreen(x, y, filter, id);
  return EntityIdOrNil(picked, id);
}

bool q47graphics::isInLineOfSight(std::string from, std::string to) {
  return Engine()->IsInLineOfSight(CVector3f(from), CVector3f(to));
}

std::string q47graphics::getScreenPosFrom3DPos(std::string position, std::string cameraId) {
  CWorldManager* world = GetWorldManagerInstance();
  // Held until the return value is complete, so the camera reference obtained below stays valid
  // while the engine projects the point. The engine is called with the world lock already held, an
  // order that other code taking both locks has to match.
  CScopedLock lock(world->GetLock());
  CEntity& camera = GetUnitForScript(world->GetCameras(), cameraId);
  return Engine()->GetScreenPosFrom3DPos(CVector3f(position), camera.GetGraphicalEntity()).ToString();
}

// An unknown id and an entity without a graphical part both answer false, so a script cannot tell
// them from a point that is really outside.
bool q47graphics::isInside(std::string id, std::string position) {
  CWorldManager* world = GetWorldManagerInstance();
  // Covers the lookup and the test together; without it the entity or its scene node could be
  // removed between FindEntity and IsPointInsideNode.
  CScopedLock lock(world->GetLock());
  CEntity* entity = world->FindEntity(id);
  CGraphicalEntity* graphical = entity ? entity->GetGraphicalEntity() : nullptr;
  if (graphical == nullptr) return false;
  return Engine()->IsPointInsideNode(graphical->GetSceneNode(), CVector3f(position));
}

std::string q47graphics::getWorldMin() { return Engine()->GetWorldMin().ToString(); }
std::string q47graphics::getWorldMax() { return Engine()->GetWorldMax().ToString(); }

// --- drawing ---------------------------------------------------------------------------

void q47graphics::draw2DLine(std::string start, std::string end, std::string color) {
  Engine()->Draw2DLine(CPoint2f(start), CPoint2f(end), CColor(color));
}

namespace {

// Draws the two edges of constant y first, then the two of constant x. All coordinates are screen
// fractions.
void DrawOutline(const CRect4f& r, const CColor& color) {
  CGraphicsEngine* engine = Engine();
  engine->Draw2DLine(CPoint2f(r.x1, r.y1), CPoint2f(r.x2, r.y1), color);
  engine->Draw2DLine(CPoint2f(r.x1, r.y2), CPoint2f(r.x2, r.y2), color);
  engine->Draw2DLine(CPoint2f(r.x1, r.y1), CPoint2f(r.x1, r.y2), color);
  engine->Draw2DLine(CPoint2f(r.x2, r.y1), CPoint2f(r.x2, r.y2), color);
}

}  // namespace

void q47graphics::draw2DBox(std::string rect, std::string color) { DrawOutline(CRect4f(rect), CColor(color)); }

// Clips by shrinking the rectangle and then outlining what is left, so an edge that lay beyond the
// clip is drawn along the clip's border instead of being left out.
void q47graphics::draw2DBoxClipped(std::string rect, std::string clip, std::string color) {
  CRect4f r(rect);
  const CRect4f c(clip);
  // A clip of four zeros means no clipping at all, and the rectangle is then outlined as given.
  if (c.x1 != 0 || c.y1 != 0 || c.x2 != 0 || c.y2 != 0) {
    // Intersects the two rectangles. With x from 0.1 to 0.5 and a clip from 0.3 to 0.9, x2 stays
    // 0.5 and x1 becomes 0.3.
    r.x2 = std::min(r.x2, c.x2);
    r.y2 = std::min(r.y2, c.y2);
    r.x1 = std::max(r.x1, c.x1);
    r.y1 = std::max(r.y1, c.y1);
    // Without an overlap the intersection comes out inverted, and this collapses it to zero size.
    // With x from 0.6 to 0.9 and a clip from 0.2 to 0.5, x2 becomes 0.5 while x1 stays 0.6, so x1
    // is pulled back to 0.5.
    if (r.y1 > r.y2) r.y1 = r.y2;
    if (r.x1 > r.x2) r.x1 = r.x2;
  }
  DrawOutline(r, CColor(color));
}

void q47graphics::draw2DRectangle(std::string rect, std::string color) {
  Engine()->Draw2DRectangle(CRect4f(rect), CColor(color));
}

void q47graphics::draw2DRectangleClipped(std::string rect, std::string clip, std::string color) {
  // The clip goes to the engine as it is; the zero-clip rule and the shrinking in draw2DBoxClipped
  // are not applied here.
  Engine()->Draw2DRectangleClipped(CRect4f(rect), CRect4f(clip), CColor(color));
}

void q47graphics::draw2DRectangleGradient(std::string rect, std::string upperLeft, std::string upperRight,
                                          std::string lowerLeft, std::string lowerRight) {
  Engine()->Draw2DRectangleGradient(CRect4f(rect), CColor(upperLeft), CColor(upperRight), CColor(lowerLeft),
                                    CColor(lowerRight));
}

void q47graphics::draw2DRectangleGradientClipped(std::string rect, std::string clip, std::string upperLeft,
                                                 std::string upperRight, std::string lowerLeft,
                                                 std::string lowerRight) {
  Engine()->Draw2DRectangleGradientClipped(CRect4f(rect), CRect4f(clip), CColor(upperLeft), CColor(upperRight),
                                           CColor(lowerLeft), CColor(lowerRight));
}

void q47graphics::draw2DImage(std::string texture, std::string position, bool useAlpha) {
  Engine()->Draw2DImage(texture, CPoint2f(position), useAlpha);
}

void q47graphics::draw3DLine(std::string start, std::string end, std::string color) {
  Engine()->Draw3DLine(CVector3f(start), CVector3f(end), CColor(color));
}

void q47graphics::draw3DBox(std::string min, std::string max, std::string color) {
  Engine()->Draw3DBox(CVector3f(min), CVector3f(max), CColor(color));
}

void q47graphics::draw3DTriangle(std::string a, std::string b, std::string c, std::string color) {
  Engine()->Draw3DTriangle(CVector3f(a), CVector3f(b), CVector3f(c), CColor(color));
}

void q47graphics::drawText(std::string font, std::string text, std::string color, std::string rect,
                           bool centreHorizontally, bool centreVertically) {
  Engine()->DrawText(font, text, CColor(color), CRect4f(rect), centreHorizontally, centreVertically);
}

// Returns a table with the fields w and h, built on the calling thread's stack in the same way as
// Text.
LuaHandle q47graphics::getTextDimensions(std::string font, std::string text) {
  float width, height;
  Engine()->GetTextDimensions(font, text, width, height);
  lua_State* L = m_scriptManager->GetCallState()->GetCState();
  LuaStackTopGuard top(L);
  lua_newtable(L);
  lua_pushstring(L, "w");
  lua_pushnumber(L, width);
  // The table lies below the key and the value, hence index -3. The call pops both, which leaves
  // the table on top for the next field and for the handle at the end.
  lua_settable(L, -3);
  lua_pushstring(L, "h");
  lua_pushnumber(L, height);
  lua_settable(L, -3);
  return ScriptGetHandle(L, lua_gettop(L));
}

int q47graphics::getFrameRate() { return Engine()->GetFrameRate(); }
int q47graphics::getNumberOfTris() { return Engine()->GetNumberOfTris(); }
void q47graphics::writeClipboard(std::string text) { Engine()->WriteClipboard(text); }

LuaHandle q47graphics::readClipboard() {
  std::string text;
  // Nil means the clipboard could not be read, which keeps a failure distinct from text that was
  // read but is empty.
  return Engine()->ReadClipboard(text) ? Text(text) : Nil();
}

bool q47graphics::getTextureQualityOptimized() { return Engine()->GetTextureQualityOptimized(); }
bool q47graphics::getTextureSpeedOptimized() { return Engine()->GetTextureSpeedOptimized(); }
bool q47graphics::getTextureMipMapping() { return Engine()->GetTextureMipMapping(); }
void q47graphics::setTextureQualityOptimized(bool on) { Engine()->SetTextureQualityOptimized(on); }
void q47graphics::setTextureSpeedOptimized(bool on) { Engine()->SetTextureSpeedOptimized(on); }
void q47graphics::setTextureMipMapping(bool on) { Engine()->SetTextureMipMapping(on); }

// --- shaders ---------------------------------------------------------------------------

int q47graphics::addLowLevelShader(std::string vertexFile, std::string pixelFile, int baseMaterial) {
  CApplication* application = GetApplicationInstance();
  // Both names are resolved through the application's file search first, so the engine receives
  // the paths found and not the names the script wrote.
  const std::string vertexPath = application->FindFile(vertexFile);
  const std::string pixelPath = application->FindFile(pixelFile);
  std::printf("Vertex Shader:%s\n", vertexPath.c_str());
  std::printf("Pixel Shader:%s\n", pixelPath.c_str());
  // Output to a pipe or file is usually buffered, so without the flush the two paths might not be
  // visible yet while the engine is working on the shaders.
  std::fflush(stdout);
  return Engine()->AddLowLevelShader(vertexPath, pixelPath, baseMaterial, 0);
}

int q47graphics::addHighLevelShader(std::string vertexFile, std::string vertexEntry, int vertexTarget,
                                    std::string pixelFile, std::string pixelEntry, int pixelTarget,
                                    int baseMaterial) {
  // Resolves the files as addLowLevelShader does, but prints nothing. The entry names and targets
  // are passed on unchanged.
  CApplication* application = GetApplicationInstance();
  return Engine()->AddHighLevelShader(application->FindFile(vertexFile), vertexEntry, vertexTarget,
                                      application->FindFile(pixelFile), pixelEntry, pixelTarget, baseMaterial, 0);
}

// --- textures --------------------------------------------------------------------------

bool q47graphics::createTexture(std::string name, std::string size, int format) {
  return Engine()->CreateTexture(name, CPoint2f(size), format);
}

LuaHandle q47graphics::getTextureOriginalSize(std::string name) {
  CGraphicsEngine* engine = Engine();
  // The lock spans both the lookup and the use of the raw texture pointer, so the texture cannot
  // be dropped in between by code that takes the same lock. The other queries by texture name
  // below follow the same pattern.
  CScopedLock lock(engine->GetLock());
  irr::video::ITexture* texture = engine->GetTexture(name);
  return texture ? Text(engine->GetTextureOriginalSize(texture).ToString()) : Nil();
}

LuaHandle q47graphics::getTextureSize(std::string name) {
  CGraphicsEngine* engine = Engine();
  CScopedLock lock(engine->GetLock());
  irr::video::ITexture* texture = engine->GetTexture(name);
  return texture ? Text(engine->GetTextureSize(texture).ToString()) : Nil();
}

int q47graphics::getTexturePitch(std::string name) {
  CGraphicsEngine* engine = Engine();
  CScopedLock lock(engine->GetLock());
  irr::video::ITexture* texture = engine->GetTexture(name);
  // A name without a texture gives a pitch of 0 and not an error.
  return texture ? engine->GetTexturePitch(texture) : 0;
}

int q47graphics::getTextureColorFormat(std::string name) {
  CGraphicsEngine* engine = Engine();
  CScopedLock lock(engine->GetLock());
  irr::video::ITexture* texture = engine->GetTexture(name);
  return texture ? engine->GetTextureColorFormat(texture) : 0;
}

bool q47graphics::getTextureMipMapsExist(std::string name) {
  CGraphicsEngine* engine = Engine();
  CScopedLock lock(engine->GetLock());
  irr::video::ITexture* texture = engine->GetTexture(name);
  // False covers two cases, a texture without mip maps and a name without a texture.
  return texture ? engine->GetTextureMipMapsExist(texture) : false;
}

bool q47graphics::textureMipMapsRegenerate(std::string name) {
  CGraphicsEngine* engine = Engine();
  CScopedLock lock(engine->GetLock());
  irr::video::ITexture* texture = engine->GetTexture(name);
  return texture ? engine->RegenerateTextureMipMaps(texture) : false;
}

double q47graphics::textureLock(std::string name) {
  CGraphicsEngine* engine = Engine();
  CScopedLock lock(engine->GetLock());
  // Passing this as the owner is what lets the destructor end the locks a script never released.
  return engine->GetTextureLocks().Lock(engine->GetTexture(name), this);
}

LuaHandle q47graphics::textureGetPixel(double lock, int x, int y) {
  // Zero is the number for no lock, so a script may carry on with the result of a failed
  // textureLock and simply gets nil.
  if (lock == 0) return Nil();
  CGraphicsEngine* engine = Engine();
  // The shared pointer keeps the record alive for this call even if the lock is ended on another
  // thread. Its texture can still be null, so that is tested again under the graphics lock.
  std::shared_ptr<CTextureLock> record = engine->GetTextureLocks().Get(lock, "textureGetPixel");
  CColor color;
  bool read;
  {
    CScopedLock graphics(engine->GetLock());
    // The null test comes first and short-circuits, so the engine is never asked to read through a
    // record without a texture. Either failure leaves read false and yields nil.
    read = record->texture != nullptr &&
           engine->GetTexturePixel(record->texture, record->memory,
                                   CPoint2i(x, y), color);
  }
  // The text is built after the graphics lock has been released, so Lua work does not hold up the
  // engine.
  return read ? Text(color.ToString()) : Nil();
}

void q47graphics::textureSetPixel(double lock, int x, int y, std::string color) {
  if (lock == 0) return;
  CGraphicsEngine* engine = Engine();
  std::shared_ptr<CTextureLock> record = engine->GetTextureLocks().Get(lock, "textureSetPixel");
  CScopedLock graphics(engine->GetLock());
  // A record that no longer has a texture makes the call do nothing, just as a lock number of 0
  // does.
  if (record->texture != nullptr)
    engine->SetTexturePixel(record->texture, record->memory, CPoint2i(x, y),
                            CColor(color));
}

void q47graphics::textureWriteData(double lock, std::string data, std::string size, int format, int mode,
                                   bool flip) {
  if (lock == 0) return;
  CGraphicsEngine* engine = Engine();
  std::shared_ptr<CTextureLock> record = engine->GetTextureLocks().Get(lock, "textureWriteData");
  const CPoint2i dimensions(size);
  // Must come before the casts to unsigned types below, where a size of -1 would turn into a huge
  // number. Such sizes are ignored without an error.
  if (dimensions.x < 1 || dimensions.y < 1) return;
  // Computed in 64 bits, because 65536 x 65536 pixels would already wrap to 0 in 32 bits and let
  // any data pass the length check.
  const uint64_t needed = static_cast<uint64_t>(dimensions.x) * static_cast<uint64_t>(dimensions.y) *
                          static_cast<uint64_t>(CGraphicsEngine::GetBytesPerPixel(format));
  // Only data that is too short is refused; extra bytes are accepted and left unread by this
  // check. A 4 x 2 image at 3 bytes per pixel needs 24 bytes, so 23 throw and 30 pass.
  if (data.size() < needed)
    throw CQ47Error("[q47graphics::textureWriteData] Pixel data too short: %llu bytes for %i x %i pixels",
                    static_cast<unsigned long long>(data.size()), dimensions.x, dimensions.y);
  const char* problem;
  {
    CScopedLock graphics(engine->GetLock());
    if (record->texture == nullptr) return;
    // Null means the formats and the mode can be combined. The check has to precede the write and
    // needs the graphics lock, since it asks the texture for its format.
    problem = TextureWriteProblem(data.data(), format, record->texture->getColorFormat(), mode);
    if (problem == nullptr)
      CGraphicsEngine::WriteTexture(data.data(), static_cast<uint32_t>(dimensions.x),
                                    static_cast<uint32_t>(dimensions.y), format, record->texture, record->memory,
                                    mode, flip);
  }
  // Thrown with the graphics lock released.
  if (problem != nullptr) throw CQ47Error(problem, true);
}

void q47graphics::textureUnlock(double lock) {
  if (lock == 0) return;
  Engine()->GetTextureLocks().Unlock(lock, "textureUnlock");
}

// --- videos ----------------------------------------------------------------------------

double q47graphics::aviOpen(std::string fileName) { return m_videos.Add(std::make_shared<CScriptVideo>(fileName)); }

int q47graphics::aviGetColorFormat(double video) {
  // Video 0 gets a fixed answer without a table lookup, here and in the getters below. Otherwise
  // the temporary shared pointer from Get keeps the video open until the whole expression is
  // finished.
  return video == 0 ? 2 : m_videos.Get(video, "aviGetColorFormat", "video")->reader.GetColorFormat();
}

double q47graphics::aviGetFramesPerSecond(double video) {
  return video == 0 ? 0 : m_videos.Get(video, "aviGetFramesPerSecond", "video")->reader.GetFramesPerSecond();
}

double q47graphics::aviGetFrameTime(double video) {
  return video == 0 ? 0 : m_videos.Get(video, "aviGetFrameTime", "video")->reader.GetFrameTime();
}

double q47graphics::aviGetTotalTime(double video) {
  return video == 0 ? 0 : m_videos.Get(video, "aviGetTotalTime", "video")->reader.GetTotalTime();
}

LuaHandle q47graphics::aviGetDimensions(double video) {
  if (video == 0) return Nil();
  uint32_t width, height;
  // The reader fills in both numbers; they become a point only so that the script receives the
  // same text form as for texture sizes.
  m_videos.Get(video, "aviGetDimensions", "video")->reader.GetDimensions(width, height);
  return Text(CPoint2i(static_cast<int>(width), static_cast<int>(height)).ToString());
}

// Copies the video's frame at the given time into a locked texture. Both handles are resolved
// before any lock is taken, then the video lock is taken, and the graphics lock last.
void q47graphics::aviWriteData(double video, double lock, double time, int mode, bool flip) {
  if (video == 0 || lock == 0) return;
  std::shared_ptr<CScriptVideo> open = m_videos.Get(video, "aviWriteData", "video");
  CGraphicsEngine* engine = Engine();
  std::shared_ptr<CTextureLock> record = engine->GetTextureLocks().Get(lock, "aviWriteData");
  // Held to the end of the function because frame points into the reader's single buffer, which
  // another call on the same video would overwrite during the copy.
  CScopedLock reading(open->lock);
  // The frame is fetched before the graphics lock is taken, so the time spent reading it does not
  // block drawing.
  const void* frame = open->reader.getFrameData(Milliseconds(time));
  uint32_t width, height;
  // The size comes from the video itself and not from the script, so there is no length check like
  // the one in textureWriteData.
  open->reader.GetDimensions(width, height);
  const char* problem;
  {
    CScopedLock graphics(engine->GetLock());
    // The texture lock may have ended while the frame was being read; the frame is then dropped
    // quietly.
    if (record->texture == nullptr) return;
    problem = TextureWriteProblem(frame, open->reader.GetColorFormat(), record->texture->getColorFormat(), mode);
    if (problem == nullptr)
      CGraphicsEngine::WriteTexture(frame, width, height, open->reader.GetColorFormat(), record->texture,
                                    record->memory, mode, flip);
  }
  // The graphics lock is already released at this point, while the video lock is released as the
  // exception leaves the function.
  if (problem != nullptr) throw CQ47Error(problem, true);
}

void q47graphics::aviClose(double video) {
  if (video == 0) return;
  // Removes the table's reference only, so an aviWriteData running on another thread finishes with
  // its own.
  m_videos.Remove(video, "aviClose", "video");
}

}  // namespace Q47
