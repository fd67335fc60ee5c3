# Sound runs headless on OpenAL Soft's null driver; the C++ tests set that up
# themselves (SoundTestEnvironment.cpp), the script tests get it here.
if(TARGET test_sound)
  target_link_libraries(test_sound PRIVATE vorbisenc vorbis ogg)
  add_library(q47_partial_vorbisfile MODULE ${CMAKE_CURRENT_SOURCE_DIR}/sound/stub/PartialVorbisFile.cpp)
  add_library(q47_fake_openal MODULE ${CMAKE_CURRENT_SOURCE_DIR}/sound/stub/FakeOpenAL.cpp)
  add_dependencies(test_sound q47_partial_vorbisfile q47_fake_openal)
  target_compile_definitions(test_sound PRIVATE
                             Q47_PARTIAL_LIBRARY="$<TARGET_FILE:q47_partial_vorbisfile>"
                             Q47_FAKE_OPENAL_LIBRARY="$<TARGET_FILE:q47_fake_openal>")

  # Playback captured through OpenAL Soft's wave writer: a program of its own,
  # since the library reads its configuration once per process, and since it
  # stands in front of the library's entry points that queue a stream's
  # buffers, which it reaches by the library's path. Its streams play in real
  # time, seconds in all, and longer on a busy machine.
  file(GLOB capture_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sound/capture/*.cpp)
  add_executable(test_sound_capture ${capture_srcs} ${CMAKE_CURRENT_SOURCE_DIR}/sound/SoundFixtures.cpp)
  target_link_libraries(test_sound_capture PRIVATE q47program q47testsupport vorbisenc vorbis ogg GTest::gtest GTest::gtest_main)
  target_include_directories(test_sound_capture PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(test_sound_capture PRIVATE Q47_OPENAL_LIBRARY_PATH="${Q47_OPENAL_LIBRARY}")
  gtest_discover_tests(test_sound_capture WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES ENVIRONMENT "Q47_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR};ALSOFT_LOGLEVEL=0" TIMEOUT 300
                       DISCOVERY_TIMEOUT 60)
endif()

file(GLOB sound_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/sound/*.q47script)
foreach(s ${sound_scripts})
  get_filename_component(name ${s} NAME_WE)
  set_tests_properties(sound/${name} PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;ALSOFT_LOGLEVEL=0")
endforeach()

# The wave writer stands for the sound device: its file shows when one opened.
if(TEST sound/no_device_until_used)
  set_tests_properties(sound/no_device_until_used PROPERTIES ENVIRONMENT
                       "ALSOFT_DRIVERS=wave;ALSOFT_CONF=${CMAKE_CURRENT_SOURCE_DIR}/scripts/sound/wave_writer.conf;ALSOFT_LOGLEVEL=0")
endif()

# The sounds of the interface are measured in what the wave writer played.
if(TEST sound/guide_interface_sounds)
  set_tests_properties(sound/guide_interface_sounds PROPERTIES ENVIRONMENT
                       "ALSOFT_DRIVERS=wave;ALSOFT_CONF=${CMAKE_CURRENT_SOURCE_DIR}/scripts/sound/wave_int16.conf;ALSOFT_LOGLEVEL=0")
endif()
