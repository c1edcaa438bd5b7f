# Signs one Windows file in place with a code-signing certificate
# (Authenticode, SHA-256), so that Windows names the publisher instead of
# warning of an unknown one:
#   cmake -DFILE=X.exe -DVELK_SIGN_PFX=cert.pfx [-DVELK_SIGN_PASSWORD_FILE=pass]
#         [-DVELK_SIGN_TIMESTAMP_URL=URL] [-DVELK_SIGN_NAME=VelkTime]
#         [-DVELK_OSSLSIGNCODE=osslsigncode] -P Sign.cmake
# The build runs it on the .exe and, through makensis, on the uninstaller and
# the installer; its tests run it the same way. The password is read from a
# file by osslsigncode itself, so it appears on no command line. A timestamp
# keeps the signature valid after the certificate expires.
foreach(var FILE VELK_SIGN_PFX)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "Sign.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT VELK_OSSLSIGNCODE)
  find_program(VELK_OSSLSIGNCODE osslsigncode)
  if(NOT VELK_OSSLSIGNCODE)
    message(FATAL_ERROR "No osslsigncode to sign ${FILE} (scripts/setup.sh installs it)")
  endif()
endif()

set(args sign -pkcs12 ${VELK_SIGN_PFX} -h sha256)
if(VELK_SIGN_PASSWORD_FILE)
  list(APPEND args -readpass ${VELK_SIGN_PASSWORD_FILE})
endif()
if(VELK_SIGN_NAME)
  list(APPEND args -n ${VELK_SIGN_NAME})
endif()
if(VELK_SIGN_TIMESTAMP_URL)
  list(APPEND args -ts ${VELK_SIGN_TIMESTAMP_URL})
endif()
# osslsigncode writes a new file; the signed one replaces the original only
# once it is complete.
set(signed ${FILE}.signed)
file(REMOVE ${signed})
execute_process(COMMAND ${VELK_OSSLSIGNCODE} ${args} -in ${FILE} -out ${signed}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  file(REMOVE ${signed})
  message(FATAL_ERROR "Signing ${FILE} failed:\n${out}")
endif()
file(RENAME ${signed} ${FILE})
