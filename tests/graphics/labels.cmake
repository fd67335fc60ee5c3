# The graphics engine called from another thread while frames run.
q47_label_cases(thread test_graphics "^DeviceTest\\.GraphicsThreads")
