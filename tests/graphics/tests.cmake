# The graphics tests that need a window run once more under Xvfb, where the
# software renderer gives exact pixels; without an X server they skip.
if(TARGET test_graphics)
  add_test(NAME graphics/xvfb
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/graphics/run_xvfb.sh $<TARGET_FILE:test_graphics>
                   --gtest_filter=PixelTest.*:RenderTargetTest.*)
  set_tests_properties(graphics/xvfb PROPERTIES
                       ENVIRONMENT "Q47_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR};LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan_x11.supp")
endif()
