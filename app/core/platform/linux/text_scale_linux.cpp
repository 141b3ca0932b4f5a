#include "core/platform/text_scale.h"

namespace velmo::platform {

double systemTextScaleFactor()
{
    // The desktop's text scaling reaches the toolkit as its font resolution already.
    return 1.0;
}

} // namespace velmo::platform
