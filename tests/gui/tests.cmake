# Real input under Xvfb: xdotool types into the software renderer's window
# while the run loop runs; the system skin's pixels on the same renderer.
# Without an X server the tests skip.
if(TARGET test_gui)
  add_test(NAME gui/xvfb_input
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/graphics/run_xvfb.sh $<TARGET_FILE:test_gui>
                   --gtest_filter=XvfbInputTest.*:XvfbControlsTest.*:SkinPixelTest.*)
  set_tests_properties(gui/xvfb_input PROPERTIES TIMEOUT 60
                       ENVIRONMENT "LSAN_OPTIONS=use_unaligned=1:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan_x11.supp")
endif()

