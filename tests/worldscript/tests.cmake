# The per-kind world scripts add entities to the engines: OpenAL Soft plays
# to its null device and keeps quiet.
foreach(name world_kinds world_kind_files world_kind_settings entity_events every_engine_threads world_script_calls)
  if(TEST worldscript/${name})
    set_tests_properties(worldscript/${name} PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;ALSOFT_LOGLEVEL=0")
  endif()
endforeach()
