# The wire-format test: an independent peer in Python talks to a packetiser
# in a helper program over loopback.
add_executable(net_wire_peer_helper ${CMAKE_CURRENT_SOURCE_DIR}/net/peer/wire_peer_helper.cpp)
target_link_libraries(net_wire_peer_helper PRIVATE q47core)
target_include_directories(net_wire_peer_helper PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/net ${CMAKE_CURRENT_SOURCE_DIR})
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME net/wire_peer
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/net/peer/wire_peer.py
                   $<TARGET_FILE:net_wire_peer_helper>)
  set_tests_properties(net/wire_peer PROPERTIES TIMEOUT 60)
endif()
