# Packet checksums are zlib's CRC-32.
find_package(ZLIB REQUIRED)
q47_layer_of(net q47_zlib_user)
target_link_libraries(${q47_zlib_user} PUBLIC ZLIB::ZLIB)
