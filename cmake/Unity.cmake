# With Q47_UNITY, each library and test program compiles its files together
# in batches (CMake's unity build): a batch parses the headers its files share
# and instantiates their templates once, where separate files did it once
# each, for a part of the compile time. tests/run_all.sh builds every tree so.
#
# The files of one batch are one translation unit: names at file scope
# (anonymous namespaces and statics included) must differ between the files of
# a library or test program. A file whose file-scope names meet a neighbour's
# is compiled on its own, from the list below; renaming the clashing helper
# lets it join the batches again. The script runtime (script/) is compiled
# file by file: Lua's sources share short macro names by design.
option(Q47_UNITY "Compile each library's and test program's files together in batches" OFF)
set(Q47_UNITY_BATCH_SIZE 16 CACHE STRING "Files per batch of a unity build")

if(Q47_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${Q47_UNITY_BATCH_SIZE})
  # GCC takes every file but a batch's first for a header, and so warns of
  # each test fixture in an anonymous namespace that a test derives from.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
  endif()
endif()

# Files compiled on their own, and the neighbour whose names they meet.
set(Q47_UNITY_APART
  graphics/entities/GraphicalEntityQueries.cpp   # ToVector, GraphicsLock (GraphicsEntities, TextureLocks)
  graphics/entities/GraphicsAnimatedAdders.cpp   # ToVector (GraphicsEntities)
  graphics/textures/TextureWriter.cpp            # GraphicsLock (TextureLocks)
  gui/input/EventReceiver.cpp                    # kShiftKey, kControlKey (GuiManager)
  gui/input/InputKeyMap.cpp                      # kShiftKey, kControlKey (GuiManager)
  gui/script/q47graphicsGui.cpp                  # Gui, GuiLock, SameEvent (q47graphicsControls)
  gui/script/q47skin.cpp                         # Gui (q47graphicsControls)
  physics/PhysicsJoint.cpp                       # kToDegrees (CustomJoints)
  physics/library/NewtonJoint.cpp                # Finite3, Vec (NewtonBody)
  platform/Sockets.cpp                           # t_lastError (DynamicLibrary)
  sound/VorbisLibrary.cpp                        # LookUp (SoundDeviceList)
  worldscript/q47worldWorld.cpp                  # World (q47worldCameras and others)
  worldscript/q47worldCameras.cpp                # World
  tests/graphics/BspWriter.cpp                   # Put32 (AviWriter)
  tests/graphics/ScreenShotTest.cpp              # kBack, kBackPixel (PixelTest)
  tests/gui/GuiControlBehaviourTest.cpp          # KeyInput (GuiTestSupport.h's, which others take in whole)
  tests/gui/GuiListKindsTest.cpp                 # kHeader (GuiFileFixture.h's, which others take in whole)
  tests/gui/GuiSkinTest.cpp                      # kHeader (GuiListKindsTest, GuiFileFixture.h)
  tests/host/ScriptManagerTest.cpp               # ErrorRecorder (ErrorAndLogTest)
  tests/host/TextArchiveTest.cpp                 # TextFile (OptionsTest)
  tests/modules/CryptoVectorsTest.cpp            # Der (CryptoModuleTest)
  tests/script/lock_test.cpp                     # HostError (calls_test)
  tests/world/WorldManagerEnginesTest.cpp        # NullSoundDriver (EntityEnginesTest)
  tests/world/WorldMapTest.cpp                   # Store (WorldMapIteratorTest)
)

# Source file properties belong to the folder whose targets use the files:
# the top folder (the libraries) and tests/ each call this.
function(q47_unity_apart)
  set(files)
  foreach(f IN LISTS Q47_UNITY_APART)
    list(APPEND files ${PROJECT_SOURCE_DIR}/${f})
  endforeach()
  set_source_files_properties(${files} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
