# The pixel writers and pixel reads over textures of any size, pitch and format.
q47_fuzz_target(pixels_fuzz q47program)
