#pragma once

#include <string>
#include <string_view>

namespace vek {

// Appends UTF-8 text as a double-quoted YAML scalar that every YAML 1.2 reader reads back as the
// same text: backslash and double quote escaped, line feed, carriage return and tab as \n \r \t,
// and as \xNN or \uNNNN the characters a double-quoted scalar cannot hold as they are: the other C0
// controls, DEL and C1 (YAML does not allow them raw), NEL, LS and PS (line breaks to some
// readers, folded away), the BOM (invisible) and the non-characters U+FFFE and U+FFFF.
void appendYamlQuoted(std::string &out, std::string_view utf8);

} // namespace vek
