# q47crypto's failure test shows the debugger lines among its output.
if(TEST modules/crypto_failures)
  set_tests_properties(modules/crypto_failures PROPERTIES ENVIRONMENT "Q47_DEBUG_OUTPUT=stdout")
endif()

# The zlib files written beside their output, again as an unprivileged user.
q47_gtest_as_user(modules/crypto_files_as_user test_modules "CryptoFileTest.*")

# The C++ tests check zlib's streams and checksums against zlib itself.
if(TARGET test_modules)
  find_package(ZLIB REQUIRED)
  target_link_libraries(test_modules PRIVATE ZLIB::ZLIB)
endif()
