# Makes the uninstaller or the installer with makensis, signed when a
# certificate is given:
#   cmake -DMAKENSIS=makensis -DSCRIPT=Uninstall.nsi -DIDENTITY=Identity.nsh
#         -DICON=VelkTime.ico -DOUTFILE=Uninstall.exe [signing] -P MakeInstaller.cmake
#   cmake -DMAKENSIS=makensis -DSCRIPT=VelkTime.nsi -DIDENTITY=Identity.nsh
#         -DEXE=VelkTime.exe -DUNINSTALLER=Uninstall.exe -DICON=VelkTime.ico
#         -DOUTFILE=setup.exe [signing] -P MakeInstaller.cmake
# where signing is -DVELK_SIGN_PFX=... and the other settings of
# cmake/Sign.cmake. The build runs it, and so does the test of a signed
# build, on the files the build made. With a certificate, makensis signs
# what it writes by running cmake/Sign.cmake on it: Uninstall.exe and the
# uninstaller it holds, the installer.
foreach(var MAKENSIS SCRIPT IDENTITY ICON OUTFILE)
  if(NOT ${var})
    message(FATAL_ERROR "MakeInstaller.cmake needs -D${var}=...")
  endif()
endforeach()

set(defines -DIDENTITY=${IDENTITY} -DICON=${ICON} -DOUTFILE=${OUTFILE})
foreach(var EXE UNINSTALLER)
  if(${var})
    list(APPEND defines -D${var}=${${var}})
  endif()
endforeach()
if(VELK_SIGN_PFX)
  # A command line for the shell makensis runs it with; %1 is the file.
  set(sign "\"${CMAKE_COMMAND}\" \"-DFILE=%1\" \"-DVELK_SIGN_PFX=${VELK_SIGN_PFX}\"")
  foreach(var VELK_SIGN_PASSWORD_FILE VELK_SIGN_TIMESTAMP_URL VELK_SIGN_NAME VELK_OSSLSIGNCODE)
    if(${var})
      string(APPEND sign " \"-D${var}=${${var}}\"")
    endif()
  endforeach()
  string(APPEND sign " -P \"${CMAKE_CURRENT_LIST_DIR}/../../cmake/Sign.cmake\"")
  list(APPEND defines "-DSIGN=${sign}")
endif()
execute_process(COMMAND ${MAKENSIS} -V2 -NOCD ${defines} ${SCRIPT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUTFILE})
  message(FATAL_ERROR "makensis failed (${rc})")
endif()
