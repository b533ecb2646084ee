// The toolkit uses the project's one COM pointer owner.
#pragma once

#include "web/com_ptr.h"
