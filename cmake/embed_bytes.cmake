# cmake -DINPUT=file -DOUTPUT=file.cpp -DHEADER=im/x.h -DFUNCTION=name [-DNAMESPACE=varnel::app] -P embed_bytes.cmake
# Writes a source file whose function answers the input file's bytes.
if(NOT NAMESPACE)
  set(NAMESPACE varnel::im)
endif()
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.
#include \"${HEADER}\"

namespace ${NAMESPACE} {
namespace {
const unsigned char kBytes[] = {
    ${bytes}
};
}  // namespace

std::string_view ${FUNCTION}() { return {reinterpret_cast<const char*>(kBytes), sizeof kBytes}; }

}  // namespace ${NAMESPACE}
")
