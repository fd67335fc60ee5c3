# The per-kind world scripts add entities to the engines: OpenAL Soft plays
# to its null device and keeps quiet.
foreach(name world_kinds world_kind_files world_kind_settings entity_events every_engine_threads world_script_calls)
  if(TEST worldscript/${name})
    set_tests_properties(worldscript/${name} PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;ALSOFT_LOGLEVEL=0")
  endif()
endforeach()
# The saves again as an unprivileged user, to whom a read-only file is one.
if(TEST worldscript/save_keeps_the_file)
  add_test(NAME worldscript/save_keeps_the_file_as_user
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_as_user.sh ${CMAKE_CURRENT_SOURCE_DIR}/run_script_test.sh
                   $<TARGET_FILE:q47host> ${CMAKE_CURRENT_SOURCE_DIR}/scripts/worldscript/save_keeps_the_file.q47script)
  set_tests_properties(worldscript/save_keeps_the_file_as_user PROPERTIES SKIP_RETURN_CODE 77)
endif()
