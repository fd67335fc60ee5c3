# Helpers every test program shares: scratch folders, whole-file reads and
# writes, the source tree's test data, bounded waits. It needs nothing of the
# project, so a test of any layer can link it.
file(GLOB q47_test_support_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(q47testsupport STATIC ${q47_test_support_srcs})
target_include_directories(q47testsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(q47testsupport PUBLIC GTest::gtest)
