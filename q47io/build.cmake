# The file-system extension: a plug-in that carries its own build of the
# script runtime and of the module binding and works on the host's script
# state. It stays mapped once loaded (-z nodelete): functions and objects a
# script kept past unloadExtension still point into it. The static libraries'
# symbols stay private, so nothing of the host is ever bound to them.
add_library(q47io MODULE ${CMAKE_CURRENT_SOURCE_DIR}/q47io/q47io.cpp ${CMAKE_CURRENT_SOURCE_DIR}/q47io/Exports.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/host/script/ScriptClassBinder.cpp)
set_target_properties(q47io PROPERTIES PREFIX "" OUTPUT_NAME q47io CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(q47io PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(q47io PRIVATE q47script)
target_link_options(q47io PRIVATE -Wl,-z,nodelete -Wl,--exclude-libs,ALL)
