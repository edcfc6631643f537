// Values fixed by CMake options when the program is built (compile
// definitions of this file only).

#include "context/app_context.h"

#ifndef VORN_OPEN_SERVER_VALUE
#error "VORN_OPEN_SERVER_VALUE must be defined by the build"
#endif
#ifndef VORN_UPDATE_PUBKEY_VALUE
#error "VORN_UPDATE_PUBKEY_VALUE must be defined by the build"
#endif

namespace vorn::context {

const std::string_view OPEN_SERVER = VORN_OPEN_SERVER_VALUE;
const std::string_view UPDATE_PUBLIC_KEY = VORN_UPDATE_PUBKEY_VALUE;

}  // namespace vorn::context
