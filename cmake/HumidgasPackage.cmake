# A Debian package of whatever this build installs: the library, its headers,
# the CMake and pkg-config files and, when built, the calculator.
#   cpack --config <build>/CPackConfig.cmake      (./dev package)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME humidgas)
set(CPACK_PACKAGE_VENDOR "humidgas")
set(CPACK_PACKAGE_CONTACT "humidgas developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "A C++17 library of thermophysical and psychrometric \
properties of gases carrying a condensable vapour (humid air, carriers of water, steam, \
organic solvents, mixtures), with its headers, CMake and pkg-config files, and the \
humidgas calculator.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# Dependencies read from the binaries by dpkg-shlibdeps (Debian's dpkg-dev),
# and a shlibs file so that packages built against this one depend on it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
include(CPack)
