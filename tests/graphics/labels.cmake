# The graphics engine called from another thread while frames run.
q47_label_cases(thread test_graphics "^DeviceTest\\.GraphicsThreads")
# A script thread making textures and a render target while the main state
# holds the window.
q47_label_tests(thread q47host "^graphics/xvfb_thread_made_targets$")
# A script thread colouring, copying, saving and loading lights while frame
# listeners colour another.
q47_label_tests(thread q47host "^graphics/xvfb_thread_light_colours$")
# A script thread reading a light's material values while the main state
# deletes that light.
q47_label_tests(thread q47host "^graphics/material_getters_threads$")
