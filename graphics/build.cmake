# The 3D engine: Debian's Irrlicht 1.8, whose headers include one another by
# their plain names.
find_path(IRRLICHT_INCLUDE_DIR irrlicht.h PATH_SUFFIXES irrlicht REQUIRED)
find_library(IRRLICHT_LIBRARY Irrlicht REQUIRED)
# The GUI is the lowest layer that uses it; the graphics engine builds on the GUI.
q47_layer_of(gui q47_irrlicht_user)
target_include_directories(${q47_irrlicht_user} PUBLIC ${IRRLICHT_INCLUDE_DIR})
target_link_libraries(${q47_irrlicht_user} PUBLIC ${IRRLICHT_LIBRARY})
# Screenshots on OpenGL read the frame with OpenGL's own calls.
find_package(OpenGL REQUIRED)
q47_layer_of(graphics q47_opengl_user)
target_link_libraries(${q47_opengl_user} PRIVATE OpenGL::GL)
