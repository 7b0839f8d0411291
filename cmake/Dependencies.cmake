# Third-party libraries. Only the host and the command line link them.

find_package(CLI11 REQUIRED)
find_package(Eigen3 REQUIRED NO_MODULE)
find_package(fmt REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(ZLIB REQUIRED)

find_package(PkgConfig REQUIRED)
pkg_check_modules(libzip REQUIRED IMPORTED_TARGET libzip)

# The kernel's own CMake package insists on all of its modules; we use only the modelling ones.
find_path(KERNEL_INCLUDE_DIR Standard.hxx PATH_SUFFIXES opencascade REQUIRED)
add_library(geometry_kernel INTERFACE)
target_include_directories(geometry_kernel SYSTEM INTERFACE
  ${KERNEL_INCLUDE_DIR} ${CMAKE_CURRENT_LIST_DIR}/kernel_fallback)
# Handles convert to their bases as standard smart pointers do, and not by a cast of the reference.
target_compile_definitions(geometry_kernel INTERFACE OCCT_HANDLE_NOCAST)
target_link_libraries(geometry_kernel INTERFACE
  TKernel TKMath TKG2d TKG3d TKGeomBase TKBRep TKGeomAlgo TKTopAlgo TKShHealing TKMesh)
