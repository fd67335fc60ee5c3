# Real input under Xvfb: xdotool types into the software renderer's window
# while the run loop runs; the system skin's pixels on the same renderer.
# Without an X server the tests skip. Nine cases in one process: on a loaded
# machine they take longer than a minute, so the run's own timeout bounds them.
if(TARGET test_gui)
  add_test(NAME gui/xvfb_input
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/graphics/run_xvfb.sh $<TARGET_FILE:test_gui>
                   --gtest_filter=XvfbInputTest.*:XvfbControlsTest.*:XvfbEngineAloneTest.*:SkinPixelTest.*)
  set_tests_properties(gui/xvfb_input PROPERTIES
                       ENVIRONMENT "LSAN_OPTIONS=use_unaligned=1:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan_x11.supp")
endif()


# Script tests that need a real window, each under an X server of its own.
if(TARGET q47host)
  file(GLOB q47_windowed_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/gui/windowed/*.q47script)
  foreach(s ${q47_windowed_scripts})
    get_filename_component(name ${s} NAME_WE)
    add_test(NAME gui/windowed/${name}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/graphics/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/run_script_test.sh
                     $<TARGET_FILE:q47host> ${s})
    set_tests_properties(gui/windowed/${name} PROPERTIES
                         ENVIRONMENT "LSAN_OPTIONS=use_unaligned=1:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan_x11.supp")
  endforeach()
endif()
