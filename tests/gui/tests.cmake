# Real input under Xvfb: xdotool types into the software renderer's window
# while the run loop runs; without an X server the test skips.
if(TARGET test_gui)
  add_test(NAME gui/xvfb_input
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/graphics/run_xvfb.sh $<TARGET_FILE:test_gui>
                   --gtest_filter=XvfbInputTest.*)
  set_tests_properties(gui/xvfb_input PROPERTIES TIMEOUT 60
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan_x11.supp")
endif()

# The system skin's pixels on the software renderer under Xvfb.
if(TARGET test_gui)
  add_test(NAME gui/xvfb_skin
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/graphics/run_xvfb.sh $<TARGET_FILE:test_gui>
                   --gtest_filter=SkinPixelTest.*)
  set_tests_properties(gui/xvfb_skin PROPERTIES TIMEOUT 60
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan_x11.supp")
endif()
