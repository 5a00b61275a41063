# Read by cpack when it makes the package (scripts/package runs it).

# The i386 launcher comes from the i386 build tree: cpack -D LAUNCHER_I386_BUILD=<its folder>.
if(NOT LAUNCHER_I386_BUILD OR NOT EXISTS ${LAUNCHER_I386_BUILD}/cmake_install.cmake)
  message(FATAL_ERROR "The package needs the i386 launcher: give -D LAUNCHER_I386_BUILD=<the i386 build "
                      "folder> (scripts/package does).")
endif()
list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${LAUNCHER_I386_BUILD} launcher ALL /)

# The package's dependencies are those of its own processor's binaries only: the i386
# launcher is data here, copied into executables for other machines.
set(SHLIBDEPS_EXECUTABLE ${CMAKE_CURRENT_LIST_DIR}/dpkg-shlibdeps-native CACHE FILEPATH
    "dpkg-shlibdeps, leaving out 32-bit programs")
