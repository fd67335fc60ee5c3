# The game example: frames on the main thread while the physics thread steps
# its crates and the scripted player drops more.
q47_label_tests(thread q47host "^examples/game$")
