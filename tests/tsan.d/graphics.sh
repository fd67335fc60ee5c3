# The graphics engine called from another thread while frames run.
targets+=(test_graphics)
pattern+='|GraphicsThreads'
