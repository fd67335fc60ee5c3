# The world scripts add entities to every engine: OpenAL Soft plays to its
# null device and keeps quiet.
file(GLOB physics_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/physics/*.q47script)
foreach(s ${physics_scripts})
  get_filename_component(name ${s} NAME_WE)
  if(TEST physics/${name})
    set_tests_properties(physics/${name} PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;ALSOFT_LOGLEVEL=0")
  endif()
endforeach()
# The library layer's own tests reach Bullet beside it.
target_link_libraries(test_physics PRIVATE PkgConfig::Q47_BULLET)
