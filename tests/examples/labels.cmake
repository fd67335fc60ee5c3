# The game example: frames on the main thread while the physics thread steps
# its crates and the scripted player drops more.
q47_label_tests(thread q47host "^examples/game$")
# The network pair: the guest thread ends by itself and destroys its own
# script state while the host's state shuts down.
q47_label_tests(thread q47host "^examples/network$")
