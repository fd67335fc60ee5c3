# With Q47_UNITY, each library and test program compiles its files together
# in batches (CMake's unity build): a batch parses the headers its files share
# and generates the inline functions and templates they use once, where
# separate files did it once each, for a part of the compile time. A batch
# takes up to 64 files, which today holds each library and test program
# whole. tests/run_all.sh builds every tree so.
#
# The files of one batch are one translation unit: names at file scope
# (anonymous namespaces and statics included) must differ between the files of
# a library or test program. A file whose file-scope names meet a neighbour's
# is compiled on its own, from the list below; renaming the clashing helper
# lets it join the batches again.
#
# The script runtime (script/) compiles file by file in an optimised tree:
# its generated code is what bench/run.sh measures. The sanitizer trees
# compile it in the groups below: runs of neighbouring files, in the order the
# target lists them, none of which uses a macro or a file-scope name that a
# file before it in its group defines (Lua's sources share short macro names
# such as next, check and G by design). A file in no group compiles on its
# own.
option(Q47_UNITY "Compile each library's and test program's files together in batches" OFF)
set(Q47_UNITY_BATCH_SIZE 64 CACHE STRING "Files per batch of a unity build")

if(Q47_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${Q47_UNITY_BATCH_SIZE})
  # GCC takes every file but a batch's first for a header, and so warns of
  # each test fixture in an anonymous namespace that a test derives from.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
  endif()
endif()

# Files compiled on their own, each with the neighbour whose names it meets
# (none today: every library's and test program's files share their batches).
set(Q47_UNITY_APART
)

# Source file properties belong to the folder whose targets use the files:
# the top folder (the libraries) and tests/ each call this.
function(q47_unity_apart)
  set(files)
  foreach(f IN LISTS Q47_UNITY_APART)
    list(APPEND files ${PROJECT_SOURCE_DIR}/${f})
  endforeach()
  if(files)
    set_source_files_properties(${files} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

set(Q47_UNITY_RUNTIME_GROUPS
  "LuaDump LuaHandle"
  "LuaImport LuaStackSlot LuaState LuaTableIterator lapi lauxlib"
  "lbaselib lcode ldblib"
  "ldebug ldo ldump lfunc lgc linit liolib llex"
  "lmathlib lmem loadlib lobject lopcodes lparser lslab lstate lstring"
  "lstrlib ltable ltablib ltm lundump lverify lvm"
  "lwstrlib lzio"
)

function(q47_unity_runtime_groups target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(index 0)
  foreach(group IN LISTS Q47_UNITY_RUNTIME_GROUPS)
    math(EXPR index "${index} + 1")
    separate_arguments(names UNIX_COMMAND "${group}")
    set(files)
    foreach(name IN LISTS names)
      list(APPEND files ${PROJECT_SOURCE_DIR}/script/${name}.cpp)
    endforeach()
    set_source_files_properties(${files} PROPERTIES UNITY_GROUP runtime_${index})
  endforeach()
endfunction()
