# Controls created on a script thread while the main script removes them.
q47_label_tests(thread q47host "^gui/threads_create_remove$")
# The main state and a script thread whose Gui and user-event listeners
# publish into each other's state.
q47_label_tests(thread q47host "^gui/listeners_exchange$")
