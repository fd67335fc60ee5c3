# Packet checksums are zlib's CRC-32.
find_package(ZLIB REQUIRED)
target_link_libraries(q47core PUBLIC ZLIB::ZLIB)
