# The sound engine calls OpenAL directly; the device list and the Ogg Vorbis
# library are loaded at run time (vorbisfile is never linked).
find_library(Q47_OPENAL_LIBRARY NAMES openal REQUIRED)
target_link_libraries(q47core PUBLIC ${Q47_OPENAL_LIBRARY})
