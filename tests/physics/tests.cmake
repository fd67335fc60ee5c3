# The world scripts add entities to every engine: OpenAL Soft plays to its
# null device and keeps quiet.
file(GLOB physics_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/physics/*.q47script)
foreach(s ${physics_scripts})
  get_filename_component(name ${s} NAME_WE)
  if(TEST physics/${name})
    set_tests_properties(physics/${name} PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;ALSOFT_LOGLEVEL=0")
  endif()
endforeach()
# Collision caches written beside their file, again as an unprivileged user.
q47_gtest_as_user(physics/collision_caches_as_user test_physics "PhysicsEngineTest.*Cache*")
# The library layer's own tests reach Bullet beside it.
target_link_libraries(test_physics PRIVATE PkgConfig::Q47_BULLET)
# q47physics:init after memory has run out, in the main state and in a script
# thread, under a table of address-space limits; the sanitizers' shadow
# memory does not fit under such a limit. Its 6 runs fill some 1.3 GB between
# them (some 11 s of processor time, much of it the system's; 13 s on a
# machine at load 20).
if(TARGET q47host AND NOT Q47_SANITIZE AND NOT Q47_TSAN)
  add_test(NAME physics/out_of_memory
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/physics/q47host_physics_out_of_memory_test.sh $<TARGET_FILE:q47host>)
  set_tests_properties(physics/out_of_memory PROPERTIES TIMEOUT 1000 ENVIRONMENT "ALSOFT_DRIVERS=null;ALSOFT_LOGLEVEL=0")
  # What changes a world with joints, after memory has run out, from the
  # main state, a script thread and a listener under two limits: 6 runs of
  # some 1 to 4 s each (processor time, half of it the system's).
  add_test(NAME physics/changes_out_of_memory
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/physics/q47host_physics_changes_out_of_memory_test.sh
                   $<TARGET_FILE:q47host>)
  set_tests_properties(physics/changes_out_of_memory PROPERTIES TIMEOUT 1000
                       ENVIRONMENT "ALSOFT_DRIVERS=null;ALSOFT_LOGLEVEL=0")
  # Frames that step the world while memory is too full for the physics
  # thread's stack: 3 runs that fill 700 MB between them.
  add_test(NAME physics/thread_refused
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/physics/q47host_physics_thread_refused_test.sh $<TARGET_FILE:q47host>)
  set_tests_properties(physics/thread_refused PROPERTIES TIMEOUT 1000)
endif()
# Stacks kept awake for a minute of simulated time, stepped by hand: the
# column's 60,000 updates at 1,000 steps a second and the towers' 204 bodies
# cost some 15 and 25 s of processor time in the release build. The checked
# trees stand them ten seconds and at most 2,000 steps (Q47_CHECKED_TREE):
# some 26 and 27 s there, where the whole minute cost some 8 and 3 minutes.
foreach(name stack_column stack_towers)
  if(TEST physics/${name})
    set_tests_properties(physics/${name} PROPERTIES TIMEOUT 1200)
  endif()
endforeach()
# The scene generator (tests/physics/generator): a few hundred of its seeds
# and its fixed fault scenes through the host, in parts of some 6 s of
# processor time each (under ctest -j16 beside busy loops a part gets a
# third of a processor); each fails on a rule break known_breaks.txt does not
# list, and on a listed one that no longer happens. The checked trees run
# every sixteenth run, and only for the host to end well.
find_package(Python3 COMPONENTS Interpreter)
if(TARGET q47host AND Python3_FOUND)
  set(q47_generator ${CMAKE_CURRENT_SOURCE_DIR}/physics/generator/generator.py)
  set(q47_generator_tests "")
  foreach(list seeds:16 fixed:8)
    string(REPLACE ":" ";" list ${list})
    list(GET list 0 kind)
    list(GET list 1 parts)
    foreach(part RANGE 1 ${parts})
      add_test(NAME physics/generator_${kind}_${part}
               COMMAND ${q47_checked_command} ${Python3_EXECUTABLE} ${q47_generator} check $<TARGET_FILE:q47host>
                       suite_${kind}.txt known_breaks.txt --part ${part}/${parts})
      list(APPEND q47_generator_tests physics/generator_${kind}_${part})
    endforeach()
  endforeach()
  set_tests_properties(${q47_generator_tests} PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;ALSOFT_LOGLEVEL=0")
endif()
