# Writes a C++ source that holds INPUT as a byte array named by SYMBOL
# (namespace-qualified), so the program carries the file and reads none.
# RESOURCE is the name the Windows build's resource script gives the file;
# BYTES=OFF leaves the bytes out where the program reads the resource alone.
# NAMESPACE and HEADER (the declaring header) default to the forms'.
if(NOT NAMESPACE)
  set(NAMESPACE forms)
endif()
if(NOT HEADER)
  set(HEADER Layouts.h)
endif()
if(DEFINED BYTES AND NOT BYTES)
  file(WRITE "${OUTPUT}.tmp"
"// Generated from ${NAME}; do not edit.\n#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\nconst TIcon ${SYMBOL}{nullptr, 0, \"${RESOURCE}\"};\n}\n")
  file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUTPUT}.tmp")
  return()
endif()
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${NAME}; do not edit.\n#include \"${HEADER}\"\n\nnamespace {\nconst unsigned char data[] = {\n    ${bytes}\n};\n}\n\nnamespace ${NAMESPACE} {\nconst TIcon ${SYMBOL}{data, ${size}, \"${RESOURCE}\"};\n}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
