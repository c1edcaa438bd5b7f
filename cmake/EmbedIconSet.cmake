# Writes a C++ source that holds the files in INPUTS (a ;-list, smallest
# picture first) as the array gtkb::WindowIcons of TIcon, with
# gtkb::WindowIconCount, so the program carries its icon at every size.
set(arrays "")
set(entries "")
set(n 0)
foreach(input IN LISTS INPUTS)
  file(READ "${input}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
  get_filename_component(name "${input}" NAME)
  string(APPEND arrays "// ${name}\nconst unsigned char data${n}[] = {\n    ${bytes}\n};\n")
  string(APPEND entries "    {data${n}, ${size}},\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from the program's icon pictures; do not edit.\n#include \"WindowIcons.h\"\n\nnamespace {\n${arrays}}\n\nnamespace gtkb {\nconst TIcon WindowIcons[] = {\n${entries}};\nconst std::size_t WindowIconCount = ${n};\n}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
