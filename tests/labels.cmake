# Labels pick a group of tests for a run of its own (ctest -L '^NAME$'): the
# thread tests, which tests/run_tsan.sh runs under ThreadSanitizer, carry
# "thread". Each area declares its labelled tests in tests/<area>/labels.cmake:
#
#   q47_label_cases(LABEL PROGRAM REGEX...)  cases of a GoogleTest program
#   q47_label_tests(LABEL PROGRAM REGEX...)  tests that PROGRAM runs (scripts)
#
# A regular expression that matches no test is an error (a failing test
# named after it), so a renamed test cannot drop out of its run unnoticed.
# The programs of a label build as one target: q47_LABEL_tests. A tree
# configured with Q47_TEST_LABEL=LABEL builds them from the files that hold
# that label's cases (and those holding no case) only.

function(q47_label_target label program)
  if(NOT TARGET q47_${label}_tests)
    add_custom_target(q47_${label}_tests)
  endif()
  add_dependencies(q47_${label}_tests ${program})
endfunction()

# Script tests exist once configured, so they are labelled here.
function(q47_label_tests label program)
  if(NOT TARGET ${program})
    return()
  endif()
  q47_label_target(${label} ${program})
  get_directory_property(tests TESTS)
  set(index 0)
  foreach(pattern ${ARGN})
    set(matched FALSE)
    foreach(test ${tests})
      if(test MATCHES "${pattern}")
        set_tests_properties(${test} PROPERTIES LABELS ${label})
        set(matched TRUE)
      endif()
    endforeach()
    if(NOT matched)
      math(EXPR index "${index} + 1")
      set(name ${label}_unmatched_${program}_${index})
      add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "no test of ${program} matches ${pattern}")
      set_tests_properties(${name} PROPERTIES LABELS ${label} FAIL_REGULAR_EXPRESSION .)
    endif()
  endforeach()
endfunction()

# A GoogleTest program's cases are known only once it is built and listed
# (gtest_discover_tests), so ctest labels them when it reads that list.
function(q47_label_cases label program)
  if(NOT TARGET ${program})
    return()
  endif()
  q47_label_target(${label} ${program})
  # A tree built for this label alone takes in the files holding its cases.
  get_target_property(sources ${program} Q47_CASE_SOURCES)
  if(label STREQUAL "${Q47_TEST_LABEL}" AND sources)
    get_target_property(built ${program} SOURCES)
    foreach(source IN LISTS sources)
      q47_cases_in(${source} cases)
      foreach(case IN LISTS cases)
        foreach(pattern ${ARGN})
          if(case MATCHES "${pattern}" AND NOT source IN_LIST built)
            target_sources(${program} PRIVATE ${source})
            list(APPEND built ${source})
          endif()
        endforeach()
      endforeach()
    endforeach()
  endif()
  get_property(count GLOBAL PROPERTY q47_label_files)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY q47_label_files ${count})
  set(file "${CMAKE_CURRENT_BINARY_DIR}/labels/${label}_${program}_${count}.cmake")
  # A failing test says what is wrong, in the label's run.
  set(fail "${CMAKE_COMMAND} -E echo")
  string(CONCAT script
         "if(NOT DEFINED ${program}_TESTS)\n"
         "  add_test(${label}_unbuilt_${program}_${count} ${fail} [==[${program} is not built]==])\n"
         "  set_tests_properties(${label}_unbuilt_${program}_${count} PROPERTIES\n"
         "                       LABELS ${label} FAIL_REGULAR_EXPRESSION .)\n"
         "  return()\n"
         "endif()\n")
  set(index 0)
  foreach(pattern ${ARGN})
    math(EXPR index "${index} + 1")
    string(APPEND script
           "set(matched FALSE)\n"
           "foreach(test IN LISTS ${program}_TESTS)\n"
           "  if(test MATCHES [==[${pattern}]==])\n"
           "    set_tests_properties(\"\${test}\" PROPERTIES LABELS ${label})\n"
           "    set(matched TRUE)\n"
           "  endif()\n"
           "endforeach()\n"
           "if(NOT matched)\n"
           "  add_test(${label}_unmatched_${program}_${count}_${index} ${fail}\n"
           "           [==[no case of ${program} matches ${pattern}]==])\n"
           "  set_tests_properties(${label}_unmatched_${program}_${count}_${index} PROPERTIES\n"
           "                       LABELS ${label} FAIL_REGULAR_EXPRESSION .)\n"
           "endif()\n")
  endforeach()
  file(WRITE "${file}" "${script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()

file(GLOB q47_label_declarations CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/labels.cmake)
foreach(f ${q47_label_declarations})
  include(${f})
endforeach()
