# The 3D engine: Debian's Irrlicht 1.8, whose headers include one another by
# their plain names.
find_path(IRRLICHT_INCLUDE_DIR irrlicht.h PATH_SUFFIXES irrlicht REQUIRED)
find_library(IRRLICHT_LIBRARY Irrlicht REQUIRED)
target_include_directories(q47core PUBLIC ${IRRLICHT_INCLUDE_DIR})
target_link_libraries(q47core PUBLIC ${IRRLICHT_LIBRARY})
