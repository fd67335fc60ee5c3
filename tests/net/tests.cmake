# The wire-format test: an independent peer in Python talks to a packetiser
# in a helper program over loopback.
add_executable(net_wire_peer_helper ${CMAKE_CURRENT_SOURCE_DIR}/net/peer/wire_peer_helper.cpp)
target_link_libraries(net_wire_peer_helper PRIVATE q47program)
target_include_directories(net_wire_peer_helper PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/net ${CMAKE_CURRENT_SOURCE_DIR})
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME net/wire_peer
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/net/peer/wire_peer.py
                   $<TARGET_FILE:net_wire_peer_helper>)
  set_tests_properties(net/wire_peer PROPERTIES TIMEOUT 60)
endif()

# Script tests of q47net use fixed loopback ports, so each runs in a network
# namespace of its own where the machine allows it.
if(TARGET q47host)
  file(GLOB net_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/net/scripts/*.q47script)
  foreach(s ${net_scripts})
    get_filename_component(name ${s} NAME_WE)
    add_test(NAME net/${name} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/net/run_isolated.sh $<TARGET_FILE:q47host> ${s})
  endforeach()
endif()

# Two q47host processes exchange reliable messages through a seeded lossy
# UDP proxy in Python.
if(TARGET q47host AND Python3_FOUND)
  add_test(NAME net/two_hosts
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/net/peer/two_hosts.py $<TARGET_FILE:q47host>)
  set_tests_properties(net/two_hosts PROPERTIES TIMEOUT 120)
endif()

# A plain TCP peer in Python against a q47host script: replies of 1, 2 and 20
# values come whole and fast, a flood arrives whole and in order without
# holding the host's frames back, a large string's memory goes with its
# connection and a large string is written without a copy of it (not under
# the sanitizers, whose allocators keep freed memory), and one running short
# of memory while it reads a large string closes its connection instead of
# tearing its stream (not under the sanitizers either, whose shadow memory
# takes the address space).
if(TARGET q47host AND Python3_FOUND)
  set(tcp_cases replies flood)
  if(NOT Q47_SANITIZE AND NOT Q47_TSAN)
    list(APPEND tcp_cases memory writememory lowmemory)
  endif()
  foreach(case ${tcp_cases})
    add_test(NAME net/tcp_${case}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/net/peer/tcp_peer.py $<TARGET_FILE:q47host>
                     ${case})
    set_tests_properties(net/tcp_${case} PROPERTIES TIMEOUT 180)
  endforeach()
  # A sanitizer build reads the flood's backlog slowly.
  if(Q47_SANITIZE OR Q47_TSAN)
    set_tests_properties(net/tcp_flood PROPERTIES TIMEOUT 600)
  endif()
endif()

# Two q47host processes exchange messages of 1 MB and 16 MB over TCP, ten of
# each, in both directions at once, each read with the guide's handler. On a
# busy machine a host may take seconds to hand a 16 MB message to its script
# (a sanitizer build many more), taking none of the other host's bytes
# meanwhile, while that host's write waits for it: the resend timeout is set
# well above such a pause, so that only a host that has stopped makes a write
# give up.
if(TARGET q47host AND Python3_FOUND)
  if(Q47_SANITIZE OR Q47_TSAN)
    set(exchange_resend 60000)
  else()
    set(exchange_resend 20000)
  endif()
  add_test(NAME net/tcp_exchange
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/net/peer/tcp_exchange.py $<TARGET_FILE:q47host>
                   10 1000000 16000000 ${exchange_resend})
  set_tests_properties(net/tcp_exchange PROPERTIES TIMEOUT 600)
endif()
