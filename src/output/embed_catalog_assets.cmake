# Writes OUTPUT, a C++ source that holds the bytes of SCRIPT and STYLE and the
# base64 SHA-256 of each, for the catalog page's Content-Security-Policy.
# usage: cmake -DSCRIPT=catalog.js -DSTYLE=catalog.css -DOUTPUT=catalog_assets.cc -P this

set(BASE64 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")

# The base64 of the bytes that `hex` spells, two hex digits a byte.
function(base64_of_hex hex result)
  string(LENGTH "${hex}" length)
  set(text "")
  set(position 0)
  while(position LESS length)
    math(EXPR left "${length} - ${position}")
    if(left GREATER_EQUAL 6)
      set(group_size 6)
    else()
      set(group_size ${left})
    endif()
    string(SUBSTRING "${hex}" ${position} ${group_size} group)
    # Padded with zero bytes to three, then four digits of six bits each.
    string(SUBSTRING "${group}000000" 0 6 padded)
    math(EXPR value "0x${padded}")
    math(EXPR bytes "${group_size} / 2")
    math(EXPR digits "${bytes} + 1")
    foreach(shift 18 12 6 0)
      if(digits GREATER 0)
        math(EXPR index "(${value} >> ${shift}) & 63")
        string(SUBSTRING "${BASE64}" ${index} 1 digit)
        string(APPEND text "${digit}")
        math(EXPR digits "${digits} - 1")
      else()
        string(APPEND text "=")
      endif()
    endforeach()
    math(EXPR position "${position} + 6")
  endwhile()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# The definition of `name` as the bytes of `file`, and of `name`_SHA256.
function(embed file name result)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  # A line of bytes for each line of the file.
  string(REPLACE "'\\x0a'," "'\\x0a',\n  " bytes "${bytes}")
  file(SHA256 "${file}" digest)
  base64_of_hex("${digest}" digest64)
  string(CONCAT text
    "const char ${name}_BYTES[] = {\n  ${bytes}};\n"
    "}  // namespace\n"
    "const std::string_view ${name}(${name}_BYTES, ${size});\n"
    "const std::string_view ${name}_SHA256 = \"${digest64}\";\n"
    "namespace {\n")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

embed("${SCRIPT}" CATALOG_SCRIPT script)
embed("${STYLE}" CATALOG_STYLE style)
string(CONCAT text
  "// Made by embed_catalog_assets.cmake from catalog.js and catalog.css.\n"
  "#include \"output/catalog_assets.h\"\n\n"
  "namespace {\n" "${script}" "${style}" "}  // namespace\n")
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
