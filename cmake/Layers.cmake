# The libraries of the layers, made from tools/layers/layers.txt: one row per
# library with the folders it owns and the libraries it builds on, lowest
# first. A library links what it builds on, so that a file including from a
# layer its library does not build on fails to compile or link, and the
# `layers` test (tools/layers/check_layers.py) names the include.
#
# A folder owns its sub-folders unless a row names them; a file named
# main.cpp or under a runner/ folder is a program, not library code. The
# program's row (q47program) is an object library: its table of script
# modules hands itself to the script managers from a static initialiser, so
# its object file must be part of every program that links it. Rows built by
# their own files (q47io, q47tools) make no library here.

set(Q47_LAYER_TABLE ${CMAKE_CURRENT_SOURCE_DIR}/tools/layers/layers.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${Q47_LAYER_TABLE})
set(Q47_LAYERS_BUILT_APART q47io q47tools)

file(STRINGS ${Q47_LAYER_TABLE} q47_layer_rows)
set(Q47_LAYERS)
set(Q47_LAYER_FOLDERS)
foreach(row IN LISTS q47_layer_rows)
  string(REGEX REPLACE "#.*" "" row "${row}")
  string(STRIP "${row}" row)
  if(row STREQUAL "")
    continue()
  endif()
  string(FIND "${row}" ":" colon)
  string(SUBSTRING "${row}" 0 ${colon} owned)
  math(EXPR after "${colon} + 1")
  string(SUBSTRING "${row}" ${after} -1 uses)
  separate_arguments(owned UNIX_COMMAND "${owned}")
  separate_arguments(uses UNIX_COMMAND "${uses}")
  list(POP_FRONT owned library)
  list(APPEND Q47_LAYERS ${library})
  set(Q47_LAYER_${library}_FOLDERS ${owned})
  set(Q47_LAYER_${library}_USES ${uses})
  foreach(folder IN LISTS owned)
    set(Q47_FOLDER_LAYER_${folder} ${library})
    list(APPEND Q47_LAYER_FOLDERS ${folder})
  endforeach()
endforeach()

# The library that owns a folder (the row naming the longest prefix of it).
function(q47_layer_of folder out)
  set(best "")
  set(length -1)
  foreach(candidate IN LISTS Q47_LAYER_FOLDERS)
    string(LENGTH "${candidate}" candidate_length)
    if((folder STREQUAL candidate OR folder MATCHES "^${candidate}/") AND candidate_length GREATER length)
      set(best ${Q47_FOLDER_LAYER_${candidate}})
      set(length ${candidate_length})
    endif()
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

foreach(library IN LISTS Q47_LAYERS)
  if(library IN_LIST Q47_LAYERS_BUILT_APART)
    continue()
  endif()
  set(sources)
  foreach(folder IN LISTS Q47_LAYER_${library}_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.c)
    foreach(source IN LISTS found)
      get_filename_component(directory ${source} DIRECTORY)
      q47_layer_of(${directory} owner)
      if(owner STREQUAL library AND NOT source MATCHES "(^|/)main\\.cpp$" AND NOT source MATCHES "(^|/)runner/")
        list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${source})
      endif()
    endforeach()
  endforeach()
  if(library STREQUAL "q47program")
    add_library(${library} OBJECT ${sources})
  else()
    add_library(${library} STATIC ${sources} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  target_include_directories(${library} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${library} PUBLIC ${Q47_LAYER_${library}_USES})
endforeach()
