# The 3D engine, through its installed headers and library.
find_path(IRRLICHT_INCLUDE_DIR irrlicht.h PATH_SUFFIXES irrlicht REQUIRED)
find_library(IRRLICHT_LIBRARY Irrlicht REQUIRED)
target_include_directories(q47core PUBLIC ${IRRLICHT_INCLUDE_DIR})
target_link_libraries(q47core PUBLIC ${IRRLICHT_LIBRARY})
