# The file-system extension's script tests load the plug-in from where it was
# built and work in a scratch folder of their own under the build tree.
if(TARGET q47io)
  file(GLOB q47io_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/q47io/*.q47script)
  foreach(s ${q47io_scripts})
    get_filename_component(name ${s} NAME_WE)
    set_tests_properties(q47io/${name} PROPERTIES ENVIRONMENT
      "Q47IO_PLUGIN_DIR=$<TARGET_FILE_DIR:q47io>;Q47IO_SCRATCH=${CMAKE_CURRENT_BINARY_DIR}/q47io_scratch/${name}")
  endforeach()
endif()
# Where no second file system is at hand the move tests have nothing to test.
foreach(name io_move_across io_move_race)
  if(TEST q47io/${name})
    set_tests_properties(q47io/${name} PROPERTIES SKIP_REGULAR_EXPRESSION "no second file system to move to")
  endif()
endforeach()
# Every kind of save past the file-size limit, under ulimit -f.
if(TARGET q47io AND TARGET q47host)
  add_test(NAME host/file_size_limit
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/host/q47host_file_size_limit_test.sh $<TARGET_FILE:q47host>
                   $<TARGET_FILE_DIR:q47io>)
endif()
