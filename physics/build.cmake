# The physics library layer (physics/library/) runs on Bullet.
find_package(PkgConfig REQUIRED)
pkg_check_modules(Q47_BULLET REQUIRED IMPORTED_TARGET bullet)
file(GLOB Q47_PHYSICS_LIBRARY_SRCS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/physics/library/*.cpp)
target_sources(q47core PRIVATE ${Q47_PHYSICS_LIBRARY_SRCS})
target_link_libraries(q47core PUBLIC PkgConfig::Q47_BULLET)
