# The physics library layer (physics/library/) runs on Bullet.
find_package(PkgConfig REQUIRED)
pkg_check_modules(Q47_BULLET REQUIRED IMPORTED_TARGET bullet)
# Only the library layer sees Bullet; the engine builds on its own interface.
target_link_libraries(q47physicslibrary PRIVATE PkgConfig::Q47_BULLET)
