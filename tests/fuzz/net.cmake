# The network's receive path, reassembly and message reads; they share the
# network tests' in-memory socket.
foreach(target packet_fuzz reassembly_fuzz netarchive_fuzz message_fuzz)
  q47_fuzz_target(${target} q47program)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../net ${CMAKE_CURRENT_SOURCE_DIR}/..)
endforeach()
