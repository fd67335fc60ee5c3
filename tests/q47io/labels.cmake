# Script threads of one process moving files and folders at once.
q47_label_tests(thread q47host "^q47io/io_move_race$")
# The file-system extension those scripts load.
if(TARGET q47io AND TARGET q47_thread_tests)
  add_dependencies(q47_thread_tests q47io)
endif()
