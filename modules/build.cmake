# Crypto++: q47crypto works over it, and q47misc reads and writes hex text
# with it.
q47_layer_of(modules q47_crypto_user)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(CRYPTOPP QUIET IMPORTED_TARGET libcrypto++)
endif()
if(TARGET PkgConfig::CRYPTOPP)
  target_link_libraries(${q47_crypto_user} PUBLIC PkgConfig::CRYPTOPP)
else()
  find_library(CRYPTOPP_LIBRARY NAMES cryptopp crypto++ REQUIRED)
  target_link_libraries(${q47_crypto_user} PUBLIC ${CRYPTOPP_LIBRARY})
endif()
