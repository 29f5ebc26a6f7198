// The SDK's header asks for the Windows SDK's EventToken.h; mingw-w64 ships
// the same declarations under a lower-case name.
#include <eventtoken.h>
