/*
 * Declares the Lua-facing surface of the graphics side; values pass as plain numbers, booleans and
 * strings, with LuaHandle where the signature does not fix the Lua type. Scripts name GUI controls
 * by integer id, entities and render targets by string id and textures by name, while open videos
 * and texture locks come back as numeric handles. The object itself keeps only a count of inits
 * and a table of open videos. Video pixels travel from a video handle through a lock handle into a
 * texture, so both must be live for that call. The world list loaders copy what they need from the
 * world, then append it to a list box, and leave clearing to the script.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/HandleTable.h"
#include "host/script/ScriptModule.h"
#include "core/threads/CriticalSection.h"
#include "script/LuaState.h"

class CAVIStreamReader;
// Named here only inside a reference parameter, so the incomplete type is enough; code that calls
// VectorList needs the full class.
class CVector3f;
// Only the handle table mentions this type, so the header can do without its layout; code that
// opens or reads a video needs the full struct.
struct CScriptVideo;

namespace Q47 {

// The script module q47graphics: the device, frames, scene settings,
// render targets, drawing, picking, textures, shaders and videos. Its functions are added to this class and to its table in
// q47graphics.cpp.
class q47graphics : public CScriptModule {
 public:
  using CScriptModule::CScriptModule;
  // Closes the videos and ends the texture locks its scripts left.
  ~q47graphics() override;

  // --- device and frames ---
  bool init(std::string driverName, int width, int height, bool fullscreen, int bits, bool stencil,
            bool antialias, bool vsync, unsigned int framesPerSecond, bool noThrow);
  bool isInitialised();
  // Paired with init through m_initCount: after two successful inits, one destroy leaves the count
  // at 1. A failed init adds nothing to the count, so it must not be paired with a destroy.
  void destroy();
  const char* getCurrentDriverName();
  int getCurrentVideoModeDepth();
  int getCurrentVideoModeWidth();
  int getCurrentVideoModeHeight();
  int getNumberOfVideoModes();
  int getVideoModeDepth(unsigned int mode);
  int getVideoModeWidth(unsigned int mode);
  int getVideoModeHeight(unsigned int mode);
  // The callback is given by name, as a string, not as a Lua function value.
  void forEachVideoMode(std::string functionName);
  bool queryFeature(int feature);
  void draw();
  void run(uint32_t duration);
  void stop();
  bool screenShot(std::string fileName);
  void clearCache();
  int getNumberOfLoadedTextures();
  int getNumberOfLoadedMeshes();

  // --- GUI files and fonts ---
  bool loadGui(std::string fileName);
  void load(std::string fileName);
  void removeGui();
  // The format comes as a LuaHandle rather than a string or a number, so its Lua type is not
  // settled by the signature.
  bool saveGui(std::string fileName, LuaHandle format);
  bool loadFont(std::string fontName);
  // The GUI's transparency, as q47skin has it.
  double getGuiAlpha();
  void setGuiAlpha(double alpha);

  // --- GUI controls: creation, parent, lookup, focus, fonts, tooltips,
  // scrollers, removal, shortcuts and Gui event tests (q47graphicsGui.cpp) ---
  bool createWindow(int id, int parentId, std::string caption, std::string rect, bool modal, bool closeButton,
                    bool minimizeButton, bool maximizeButton);
  int getGuiParent();
  void setGuiParent(int id);
  bool controlExists(int id);
  int getControlParentId(int id);
  int getControlAtPoint(int parentId, float x, float y);
  void setControlFocus(int id);
  bool createScroller(int parentId, float speedX, float speedY, int interval);
  bool removeScroller(int parentId);
  bool addToScroller(int id, int parentId);
  void setFont(std::string alias, std::string fontName);
  int getNumberOfFonts();
  void forEachFont(std::string functionName);
  // sizeGiven travels beside the size, so an omitted size need not be recognised from the text
  // itself.
  bool createTooltip(int id, std::string label, std::string size, bool sizeGiven);
  void enableTooltips(bool background, std::string backColor, std::string textColor);
  void disableTooltips();
  bool removeTooltip(int id);
  bool removeControl(int id);
  bool removeChildren(int id);
  bool createShortcut(int id, int eventType, int keyCode, bool shift, bool control);
  bool removeShortcuts(int id);
  bool removeAllShortcuts();
  // The event tests from here to checkboxClicked take the event id first and the control id
  // second, while those from controlEntered on take them the other way round. Both are ints, so a
  // swapped pair compiles without complaint.
  bool buttonClicked(int eventId, int id, int eventType);
  bool listChanged(int eventId, int id, int eventType);
  bool comboChanged(int eventId, int id, int eventType);
  bool tabControlChanged(int eventId, int id, int eventType);
  bool menuClicked(int eventId, int id, int eventType);
  bool checkboxClicked(int eventId, int id, int eventType);

  // --- buttons, images, texts, edit boxes, menus, tool bars, scroll bars and
  // check boxes; control properties, geometry, images and menu items
  // (q47graphicsControls.cpp) ---
  bool createButton(int id, std::string label, std::string rect);
  bool createImage(int id, std::string textureName, std::string position, int xJustify, int yJustify, bool useAlpha);
  bool createText(int id, std::string label, std::string rect, bool border, bool wordWrap, bool background,
                  std::string color);
  bool createText2(int id, std::string label, std::string rect, bool border, bool wordWrap, bool background,
                   std::string color, std::string fontName);
  bool createEditText(int id, std::string text, std::string rect, bool border);
  bool createMenu(int id);
  bool createContextMenu(int id, std::string rect);
  bool createSubMenu(int commandId, int menuId, std::string label, bool enabled);
  // The item's command id comes before the menu id here, as in createSubMenu; the getters and
  // setters of menu items take the menu id first.
  bool createMenuItem(int commandId, int menuId, std::string label, bool enabled);
  bool createMenuSeparator(int menuId);
  bool createToolbar(int id);
  bool createToolbarButton(int id, int toolbarId, std::string label, std::string image, std::string pressedImage,
                           bool pushButton, bool useAlpha);
  bool createCheckbox(int id, std::string label, std::string rect, bool checked);
  bool createScrollBar(int id, bool horizontal, std::string rect, int max, int initialPos);
  bool setFader(int id, std::string color, int fadeInTime, int fadeOutTime);
  bool isButtonDown(int id);
  bool setButtonState(int id, bool pressed);
  bool setButtonImage(int id, std::string textureName);
  bool setButtonActiveImage(int id, std::string textureName);
  bool setButtonType(int id, bool pushButton);
  bool setButtonFont(int id, std::string fontName);
  bool isButtonAlphaEnabled(int id);
  bool setButtonAlphaEnabled(int id, bool enabled);
  bool setEditTextColor(int id, std::string color);
  bool setEditTextFont(int id, std::string fontName);
  bool setEditTextMaxChars(int id, int max);
  bool setStaticTextColor(int id, std::string color);
  bool setStaticTextFont(int id, std::string fontName);
  bool setStaticTextWordWrap(int id, bool wordWrap);
  float getStaticTextHeight(int id);
  bool setScrollBarLimit(int id, int max, float stepFraction);
  bool setScrollBarPos(int id, int pos);
  int getScrollBarPos(int id);
  bool getCheckbox(int id);
  void setCheckbox(int id, bool checked);
  bool isControlVisible(int id);
  void setControlVisible(int id, bool visible);
  bool isControlEnabled(int id);
  void setControlEnabled(int id, bool enabled);
  void bringControlToFront(int id);
  std::string getControlText(int id);
  void setControlText(int id, std::string text);
  float getControlFloat(int id);
  void setControlFloat(int id, float value);
  int getControlInt(int id);
  void setControlInt(int id, int value);
  std::string getWindowCaption();
  void setWindowCaption(std::string caption);
  bool messageBoxYes(int a, int b, int eventType);
  bool messageBoxNo(int a, int b, int eventType);
  bool messageBoxOk(int a, int b, int eventType);
  bool messageBoxCancel(int a, int b, int eventType);
  bool scrollBarChanged(int a, int b, int eventType);
  bool keyPressed(int a, int b, bool pressed);
  std::string getControlPos(int id);
  std::string getControlPosAbsolute(int id);
  std::string getControlCenter(int id);
  float getControlPosX(int id);
  float getControlPosY(int id);
  std::string getControlSize(int id);
  float getControlWidth(int id);
  float getControlHeight(int id);
  void moveControlPos(int id, float dx, float dy);
  void setControlPos(int id, float x, float y);
  void setControlSize(int id, float width, float height);
  void setImageTexture(int id, std::string textureName);
  void setImageAlphaEnabled(int id, bool enabled);
  // Menu id first, then command id: the reverse of createMenuItem. An item made with
  // createMenuItem(7, 2, ...) is addressed here as (2, 7).
  bool isMenuItemEnabled(int menuId, int commandId);
  void setMenuItemEnabled(int menuId, int commandId, bool enabled);
  std::string getMenuItemLabel(int menuId, int commandId);
  void setMenuItemLabel(int menuId, int commandId, std::string label);
  // --- list boxes, combo boxes, tab controls, tabs, check boxes, message
  // boxes and the open dialog (q47graphicsLists.cpp) ---
  bool createListbox(int id, std::string rect, bool drawBackground);
  bool createCombobox(int id, std::string rect);
  bool createTabControl(int id, std::string rect, bool fillBackground, bool border);
  bool createTabPage(int id, int tabControlId, std::string label);
  bool createTab(int id, std::string rect, bool drawBackground, std::string color);
  int getTabCount(int id);
  int getActiveTab(int id);
  void setActiveTab(int id, int index);
  void setListboxIconFont(int id, std::string fontName);
  // Not interchangeable with what the world list loaders return: they report on the source they
  // read, not on the whole list, which may have held items before.
  int getListboxCount(int id);
  std::string getListboxText(int id, int index);
  std::string getListboxData(int id, int index);
  int getListboxSelection(int id);
  // The loaders that list a world map also set the selection when an entity they add is selected
  // in its map, so a script that wants its own choice must set it after loading.
  void setListboxSelection(int id, int index);
  void setListboxSelectedText(int id, std::string text);
  void setListboxSelectedData(int id, std::string data);
  std::string getListboxSelectedText(int id);
  // Items added by the world list loaders carry an entity id, a connection id or a data key here,
  // so a script need not parse the visible text. A connection with a missing destination carries
  // an empty string.
  std::string getListboxSelectedData(int id);
  int addListboxItem(int id, std::string text);
  int addListboxItemIcon(int id, std::string text, std::string icon);
  void setListboxData(int id, int index, std::string data);
  // The world list loaders never clear the list. A script that refreshes a list calls this first,
  // or the old entries stay and the new ones follow them.
  void clearListbox(int id);
  void makeListboxItemVisible(int id, int index);
  int getComboboxCount(int id);
  std::string getComboboxText(int id, int index);
  std::string getComboboxData(int id, int index);
  int getComboboxSelection(int id);
  void setComboboxSelection(int id, int index);
  std::string getComboboxSelectedText(int id);
  std::string getComboboxSelectedData(int id);
  void setComboboxSelectedText(int id, std::string text);
  void setComboboxSelectedData(int id, std::string data);
  int addComboboxItem(int id, std::string text);
  void clearCombobox(int id);
  void setComboboxData(int id, int index, std::string data);
  void showMessageBox(std::string text, std::string caption, int id);
  void showMessageBoxYesNo(std::string text, std::string caption, int id);
  void showMessageBoxOk(std::string text, std::string caption, int id);
  void showMessageBoxOkCancel(std::string text, std::string caption, int id);
  void destroyMessageBox(int id);
  void showOpenDialog(std::string title, int id);
  std::string getOpenDialogFilename(int id);
  void destroyOpenDialog(int id);
  // Control id first, event id second, the opposite of buttonClicked and its neighbours; the same
  // order holds through controlFocussed.
  bool controlEntered(int id, int eventId, int eventType);
  bool controlHovered(int id, int eventId, int eventType);
  bool controlExited(int id, int eventId, int eventType);
  bool controlLeft(int id, int eventId, int eventType);
  bool openDialogFileSelected(int id, int eventId, int eventType);
  bool openDialogCancelled(int id, int eventId, int eventType);
  bool controlCreated(int id, int eventId, int eventType);
  bool controlDestroyed(int id, int eventId, int eventType);
  bool controlFocussed(int id, int eventId, int eventType);
  // --- list boxes filled from the world (q47graphicsWorldLists.cpp) ---
  int loadListboxCameras(int id);
  // Names and ids are copied into plain items while the world lock is held, and the list box is
  // filled after its release. Holding both locks could deadlock with a thread that has the
  // graphics lock and waits for the world's. The copies also mean that an entity removed in
  // between does no harm to the fill, though its item still appears.
  int loadListboxAgents(int id);
  // Names compare byte by byte, so case matters: "Zed" comes before "ann", as Z is 90 and a is 97.
  // The sort is stable, so units with equal names keep the order in which the map gave them.
  int loadListboxUnits(int id);
  // The selected entity is first noted as a position among the new items, then translated to the
  // index AddItem returned. With three items already in the list and the second new one selected,
  // position 1 becomes index 4; using the position directly would select an old item.
  int loadListboxBillboards(int id);
  // Returns the map's own Count, taken under the same lock as the names, not a tally of the items
  // added.
  int loadListboxWaters(int id);
  // The list box is looked up only after the world has been read, unlike in the connection and
  // data loaders, which look it up first.
  int loadListboxTerrains(int id);
  // Only the visible text is cut, to 1023 bytes; the id stored as item data keeps its full length,
  // so lookups by it still work for very long names.
  int loadListboxParticleSystems(int id);
  // Counts this call's map alone: loading 3 agents and then 2 lights into an empty list leaves 5
  // items, and the second call returns 2.
  int loadListboxLights(int id);
  // When no trigger is selected, or the map is empty, SetSelected is not called and the list's
  // present selection is left to the list box.
  int loadListboxTriggers(int id);
  // The data of each item is the waypoint's id, which is the form loadListboxWaypointConnections
  // expects as its waypointId.
  int loadListboxWaypoints(int id);
  // Keeps the waypoint's own connection order, without sorting. A destination named Gate with cost
  // 2.5 reads "Gate [Cost:2.500000]", and its data is the id of the connection, not of the
  // destination. If the destination no longer exists, the item shows its id followed by "***
  // Invalid ***" and gets no data. Such items count in the result too.
  int loadListboxWaypointConnections(int id, std::string waypointId);
  // Returns -1 for an unknown entity and leaves the list untouched, while an entity with no data
  // gives 0. An entry hp with value 100 is shown as "hp [100]" and carries "hp" as data. The
  // entity is sought in the whole world collection, so its kind does not matter.
  int loadListboxEntityData(int id, std::string entityId);
  // The bag is turned into separate strings before the world lock is released, so filling the list
  // never reads the live bag. An empty value still gives an item, such as "hp []".
  int loadListboxWorldData(int id);
  // Reads through WithData instead of the world lock, since this bag belongs to the scenario
  // manager. The callback returns finished items by value; a reference to the bag must not be kept
  // beyond it.
  int loadListboxScenarioData(int id);
  // --- how world entities are drawn (q47graphicsEntities.cpp); an unknown id
  // is an error ---
  std::string getEntityAmbientColor(std::string id, int material);
  std::string getEntityDiffuseColor(std::string id, int material);
  std::string getEntitySpecularColor(std::string id, int material);
  std::string getEntityEmissiveColor(std::string id, int material);
  // A negative material index sets every material.
  void setEntityAmbientColor(std::string id, int material, std::string color);
  void setEntityDiffuseColor(std::string id, int material, std::string color);
  void setEntitySpecularColor(std::string id, int material, std::string color);
  void setEntityEmissiveColor(std::string id, int material, std::string color);
  double getEntityShininess(std::string id, int material);
  void setEntityShininess(std::string id, int material, double shininess);
  std::string getEntityTextureName(std::string id, int layer, int material);
  void setEntityTextureName(std::string id, int layer, int material, std::string name);
  int getEntityMaterialType(std::string id, int material);
  void setEntityMaterialType(std::string id, int material, int type);
  double getEntityMaterialTypeParam(std::string id, int material);
  void setEntityMaterialTypeParam(std::string id, int material, double value);
  int getEntityMaterialCount(std::string id);
  bool isEntityInitialised(std::string id);
  bool isEntityVisible(std::string id);
  void setEntityVisible(std::string id, bool visible);
  bool getEntityBoundingBoxEnabled(std::string id);
  void setEntityBoundingBoxEnabled(std::string id, bool enabled);
  bool getEntityLightingEnabled(std::string id);
  void setEntityLightingEnabled(std::string id, bool enabled);
  bool getEntityFogEnabled(std::string id);
  void setEntityFogEnabled(std::string id, bool enabled);
  bool getEntitySolid(std::string id);
  void setEntitySolid(std::string id, bool solid);
  bool getEntityGouraud(std::string id);
  void setEntityGouraud(std::string id, bool enabled);
  LuaHandle getBoundingBox(std::string id);
  LuaHandle getEntityVertices(std::string id);
  LuaHandle getEntityFaces(std::string id, double threshold);
  void setEntityAnimation(std::string id, std::string animation, bool loop, int speed);

  // --- scene ---
  void setAmbientColor(std::string color);
  void setBackColor(std::string color);
  std::string getBackColor();
  bool updateFog();
  bool updateSky();

  // --- render targets ---
  bool createRenderTarget(std::string id, std::string size, std::string cameraId);
  bool renderTargetExists(std::string id);
  void removeRenderTarget(std::string id);
  void removeAllRenderTarget();
  std::string getRenderTargetDimensions(std::string id);
  std::string getRenderTargetCameraId(std::string id);

  // --- picking and geometry ---
  LuaHandle rayCast(double x, double y);
  LuaHandle rayCastFilter(double x, double y, int filter);
  LuaHandle rayCastMousePosition();
  LuaHandle rayCastMousePositionFilter(int filter);
  bool isInLineOfSight(std::string from, std::string to);
  std::string getScreenPosFrom3DPos(std::string position, std::string cameraId);
  bool isInside(std::string id, std::string position);
  std::string getWorldMin();
  std::string getWorldMax();

  // --- drawing, in screen fractions ---
  void draw2DLine(std::string start, std::string end, std::string color);
  void draw2DBox(std::string rect, std::string color);
  void draw2DBoxClipped(std::string rect, std::string clip, std::string color);
  void draw2DRectangle(std::string rect, std::string color);
  void draw2DRectangleClipped(std::string rect, std::string clip, std::string color);
  void draw2DRectangleGradient(std::string rect, std::string upperLeft, std::string upperRight,
                               std::string lowerLeft, std::string lowerRight);
  void draw2DRectangleGradientClipped(std::string rect, std::string clip, std::string upperLeft,
                                      std::string upperRight, std::string lowerLeft, std::string lowerRight);
  void draw2DImage(std::string texture, std::string position, bool useAlpha);
  void draw3DLine(std::string start, std::string end, std::string color);
  void draw3DBox(std::string min, std::string max, std::string color);
  void draw3DTriangle(std::string a, std::string b, std::string c, std::string color);
  void drawText(std::string font, std::string text, std::string color, std::string rect, bool centreHorizontally,
                bool centreVertically);
  LuaHandle getTextDimensions(std::string font, std::string text);
  int getFrameRate();
  int getNumberOfTris();
  void writeClipboard(std::string text);
  LuaHandle readClipboard();

  // --- texture creation flags ---
  bool getTextureQualityOptimized();
  bool getTextureSpeedOptimized();
  bool getTextureMipMapping();
  void setTextureQualityOptimized(bool on);
  void setTextureSpeedOptimized(bool on);
  void setTextureMipMapping(bool on);

  // --- shaders ---
  int addLowLevelShader(std::string vertexFile, std::string pixelFile, int baseMaterial);
  int addHighLevelShader(std::string vertexFile, std::string vertexEntry, int vertexTarget, std::string pixelFile,
                         std::string pixelEntry, int pixelTarget, int baseMaterial);

  // --- textures; handles are numbers of live locks, 0 for none ---
  bool createTexture(std::string name, std::string size, int format);
  LuaHandle getTextureOriginalSize(std::string name);
  LuaHandle getTextureSize(std::string name);
  int getTexturePitch(std::string name);
  int getTextureColorFormat(std::string name);
  bool getTextureMipMapsExist(std::string name);
  bool textureMipMapsRegenerate(std::string name);
  // The handle is a double because that is Lua's usual number type; it holds whole numbers exactly
  // up to 2^53. Pass it to the pixel and data calls, then to textureUnlock.
  double textureLock(std::string name);
  LuaHandle textureGetPixel(double lock, int x, int y);
  void textureSetPixel(double lock, int x, int y, std::string color);
  // The pixel data comes in a std::string, which carries its own length and can therefore hold
  // zero bytes.
  void textureWriteData(double lock, std::string data, std::string size, int format, int mode, bool flip);
  void textureUnlock(double lock);

  // --- videos; handles are numbers of open videos, 0 for none ---
  double aviOpen(std::string fileName);
  int aviGetColorFormat(double video);
  double aviGetFramesPerSecond(double video);
  double aviGetFrameTime(double video);
  double aviGetTotalTime(double video);
  LuaHandle aviGetDimensions(double video);
  // Needs two live handles, the video from aviOpen and the lock from textureLock on the target
  // texture. The usual order is open, lock, write, unlock, with aviClose once no more frames are
  // wanted.
  void aviWriteData(double video, double lock, double time, int mode, bool flip);
  void aviClose(double video);

  // Kept for old scripts: they check their arguments and do nothing.
  void manageListbox(double id, bool manage) {}
  // The id is not looked up, so a number that belongs to no combo box has no effect either.
  void manageCombobox(double id) {}

 private:
  // Successful inits not yet matched by a destroy.
  int m_initCount = 0;
  // Owns the link between the numbers scripts hold and the open videos. Entries still present when
  // the module dies are closed by the destructor, so a script that forgets aviClose keeps a video
  // open until then.
  CHandleTable<CScriptVideo> m_videos;

  // A method declared to return std::string cannot answer nil; those returning LuaHandle can,
  // which is why such results are built through these helpers.
  LuaHandle Nil() const;
  LuaHandle Text(const std::string& text) const;
  // The hit is passed as its own flag, so a miss does not have to be inferred from an empty id.
  LuaHandle EntityIdOrNil(bool picked, const std::string& id) const;
  // A table of vector texts indexed from 1.
  LuaHandle VectorList(const std::vector<CVector3f>& points) const;
};

}  // namespace Q47

// Registers Q47::q47graphics into the manager's script state (global "q47graphics").
void RegisterGraphicsModule(CScriptManager* manager);
