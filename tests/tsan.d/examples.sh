# The game example: frames on the main thread while the physics thread steps
# its crates and the scripted player drops more.
pattern+='|examples/game'
# The network pair: the guest thread ends by itself and destroys its own
# script state while the host's state shuts down.
pattern+='|examples/network'
