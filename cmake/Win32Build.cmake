# The Windows .exe, cross-built with mingw-w64 in a tree of its own below the
# native one, so that one build (and one ctest) covers every program.
include(ExternalProject)

find_program(VELK_MINGW_CXX NAMES i686-w64-mingw32-g++-win32 i686-w64-mingw32-g++)
if(NOT VELK_MINGW_CXX)
  if(VELK_REQUIRE_ALL)
    message(FATAL_ERROR "No i686-w64-mingw32 compiler (scripts/setup.sh installs it)")
  endif()
  message(STATUS "No i686-w64-mingw32 compiler: the Windows program is not built")
  return()
endif()

set(VELK_WIN32_TOOLCHAIN ${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(VELK_WIN32_BINARY_DIR ${CMAKE_BINARY_DIR}/win32)
set(VELK_WIN32_EXE ${VELK_WIN32_BINARY_DIR}/platform/win32/VelkTime.exe)
# Made next to it by installer/win32/.
set(VELK_WIN32_SETUP ${VELK_WIN32_BINARY_DIR}/platform/win32/${VELK_NAME}-${VELK_VERSION}-setup.exe)
set(VELK_WIN32_ZIP ${VELK_WIN32_BINARY_DIR}/platform/win32/${VELK_NAME}-${VELK_VERSION}-win32.zip)

ExternalProject_Add(velk_win32
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}
  BINARY_DIR ${VELK_WIN32_BINARY_DIR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${VELK_WIN32_TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
             -DVELK_REQUIRE_ALL=${VELK_REQUIRE_ALL}
             -DVELK_SIGN_PFX=${VELK_SIGN_PFX} -DVELK_SIGN_PASSWORD_FILE=${VELK_SIGN_PASSWORD_FILE}
             -DVELK_SIGN_TIMESTAMP_URL=${VELK_SIGN_TIMESTAMP_URL}
  INSTALL_COMMAND ""
  # The sub-build knows its own dependencies; always ask it.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${VELK_WIN32_EXE} ${VELK_WIN32_SETUP} ${VELK_WIN32_ZIP}
  # Its configure output goes to a log below win32-prefix/, shown when it
  # fails; its build output is shown with the native build's, so that a
  # compiler warning of the Windows build is seen where it comes.
  LOG_CONFIGURE ON
  LOG_OUTPUT_ON_FAILURE ON)
