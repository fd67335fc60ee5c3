# The readers of outside video and level files.
q47_fuzz_target(avi_fuzz q47program)
q47_fuzz_target(bsp_fuzz q47program)
