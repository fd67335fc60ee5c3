# Controls created on a script thread while the main script removes them.
q47_label_tests(thread q47host "^gui/threads_create_remove$")
