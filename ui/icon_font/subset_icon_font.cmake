# Cuts the Material Icons font down to the glyphs the views draw: the code points named in
# Icons.qml, the one list of icons. The whole font is 340 KB with a table of ligatures for icon
# names that the views never use; HarfBuzz reads that table through when it first shapes an icon,
# so every start paid for its pages.
#   cmake -DPYFTSUBSET=... -DICONS_QML=... -DFONT=... -DOUTPUT=... -P subset_icon_font.cmake
file(READ "${ICONS_QML}" icons)
string(REGEX MATCHALL "\\\\u[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]" escapes "${icons}")
if(NOT escapes)
    message(FATAL_ERROR "No \\uXXXX code points found in ${ICONS_QML}")
endif()
set(unicodes "")
foreach(escape IN LISTS escapes)
    string(SUBSTRING "${escape}" 2 4 hex)
    list(APPEND unicodes "U+${hex}")
endforeach()
list(REMOVE_DUPLICATES unicodes)
list(JOIN unicodes "," unicodes)
execute_process(
    COMMAND "${PYFTSUBSET}" "${FONT}" "--unicodes=${unicodes}" "--layout-features=" "--output-file=${OUTPUT}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "pyftsubset failed (${result}) on ${FONT}")
endif()
