# The graphics tests that need a window run once more under Xvfb, where the
# software renderer gives exact pixels; without an X server they skip.
if(TARGET test_graphics)
  add_test(NAME graphics/xvfb
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/graphics/run_xvfb.sh $<TARGET_FILE:test_graphics>
                   --gtest_filter=PixelTest.*:RenderTargetTest.*:DrawingPixelTest.*:EntityPixelTest.*:SoftwareScreenShotTest.*:SoftwareTextureTest.*)
  set_tests_properties(graphics/xvfb PROPERTIES
                       ENVIRONMENT "Q47_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR};LSAN_OPTIONS=use_unaligned=1:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan_x11.supp")
  # OpenGL on Mesa's software rasteriser: its compiled shader code keeps
  # allocations whose callers no stack walk can name, so leak checking is off
  # for this process alone.
  add_test(NAME graphics/xvfb_opengl
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/graphics/run_xvfb.sh $<TARGET_FILE:test_graphics>
                   --gtest_filter=ShaderTest.*:OpenGlScreenShotTest.*:OpenGlRenderTargetTest.*)
  set_tests_properties(graphics/xvfb_opengl PROPERTIES
                       ENVIRONMENT "Q47_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR};ASAN_OPTIONS=detect_leaks=0")
endif()

# Scripts that open a window, with their expected standard output beside them.
if(TARGET q47host)
  file(GLOB xvfb_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/graphics/xvfb/*.q47script)
  foreach(s ${xvfb_scripts})
    get_filename_component(name ${s} NAME_WE)
    add_test(NAME graphics/xvfb_${name}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/graphics/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/run_script_test.sh
                     $<TARGET_FILE:q47host> ${s})
    # Scripts that add world entities reach the sound engine: OpenAL Soft
    # plays to its null device.
    set_tests_properties(graphics/xvfb_${name} PROPERTIES
                         ENVIRONMENT "LSAN_OPTIONS=use_unaligned=1:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan_x11.supp;ALSOFT_DRIVERS=null;ALSOFT_LOGLEVEL=0")
  endforeach()
  # A render target on OpenGL: Mesa's compiled code keeps allocations whose
  # callers no stack walk can name, as for graphics/xvfb_opengl.
  set_tests_properties(graphics/xvfb_thread_made_targets PROPERTIES
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;ALSOFT_DRIVERS=null;ALSOFT_LOGLEVEL=0")
  # Scripts run under a limit on the size of the files they write (40 KiB),
  # whose signal is ignored so that a write past it fails as on a full disk.
  file(GLOB limited_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/graphics/xvfb_file_limit/*.q47script)
  foreach(s ${limited_scripts})
    get_filename_component(name ${s} NAME_WE)
    add_test(NAME graphics/xvfb_file_limit_${name}
             COMMAND bash -c "ulimit -f 40 && trap '' XFSZ && exec \"$@\"" limited
                     ${CMAKE_CURRENT_SOURCE_DIR}/graphics/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/run_script_test.sh
                     $<TARGET_FILE:q47host> ${s})
    set_tests_properties(graphics/xvfb_file_limit_${name} PROPERTIES
                         ENVIRONMENT "LSAN_OPTIONS=use_unaligned=1:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan_x11.supp")
  endforeach()
  # The memory test reads the process's size: a sanitizer keeping freed
  # blocks aside would grow it with every cycle. It draws on OPENGL too,
  # whose compiled shader code no leak check can follow.
  if(TEST graphics/xvfb_entity_memory)
    set_property(TEST graphics/xvfb_entity_memory APPEND PROPERTY ENVIRONMENT
                 "ASAN_OPTIONS=quarantine_size_mb=0:detect_leaks=0")
  endif()
  # The guide's frame loop opens its first window on OPENGL, and the made
  # textures and the light colours are read on OPENGL too, whose compiled
  # shader code no leak check can follow.
  foreach(opengl_script guide_frame_loop made_textures light_colours lighting)
    if(TEST graphics/xvfb_${opengl_script})
      set_property(TEST graphics/xvfb_${opengl_script} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
    endif()
  endforeach()
endif()
