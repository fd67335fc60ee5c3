# The examples run as script tests, each beside its expected output, with the
# parameter that bounds its run: a frame limit for the windowed ones, which
# run under Xvfb with sound on OpenAL Soft's null driver ("play" for the
# editor, which ends when its scripted user is done), and the number of
# moves for the network pair, which runs in a network namespace of its own
# where the machine allows, since its host listens on a fixed port.
set(q47_examples ${PROJECT_SOURCE_DIR}/examples)

foreach(name hello states)
  add_test(NAME examples/${name}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run_script_test.sh $<TARGET_FILE:q47host> ${q47_examples}/${name}.q47script)
endforeach()
# The guide runs the examples from the top folder: the output is the same.
add_test(NAME examples/states_from_top
         COMMAND sh -c "\"$1\" examples/states.q47script 2>/dev/null | diff -u examples/states.expected -"
                 states $<TARGET_FILE:q47host>
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})

add_test(NAME examples/game
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/graphics/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/run_script_test.sh
                 $<TARGET_FILE:q47host> ${q47_examples}/game/game.q47script 300)
add_test(NAME examples/gui
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/graphics/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/run_script_test.sh
                 $<TARGET_FILE:q47host> ${q47_examples}/gui/gui.q47script 200)
# The editor's scripted user clicks for real: xdotool, asked for each click
# once the script has seen what the one before did.
add_test(NAME examples/editor
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/graphics/run_xvfb.sh ${CMAKE_CURRENT_SOURCE_DIR}/run_script_test.sh
                 $<TARGET_FILE:q47host> ${q47_examples}/editor/editor.q47script play)
set_tests_properties(examples/game examples/gui examples/editor PROPERTIES ENVIRONMENT
                     "LSAN_OPTIONS=use_unaligned=1:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan_x11.supp;ALSOFT_DRIVERS=null;ALSOFT_LOGLEVEL=0")

add_test(NAME examples/network
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/net/run_isolated.sh $<TARGET_FILE:q47host>
                 ${q47_examples}/network/host.q47script 3)
