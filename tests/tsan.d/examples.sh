# The game example: frames on the main thread while the physics thread steps
# its crates and the scripted player drops more.
pattern+='|examples/game'
