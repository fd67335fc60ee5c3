# The sound engine calls OpenAL directly; the device list and the Ogg Vorbis
# library are loaded at run time (vorbisfile is never linked).
find_library(Q47_OPENAL_LIBRARY NAMES openal REQUIRED)
q47_layer_of(sound q47_openal_user)
target_link_libraries(${q47_openal_user} PUBLIC ${Q47_OPENAL_LIBRARY})
