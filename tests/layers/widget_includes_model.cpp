// Compiles: the UI kit sees the base and the models.
#include "core/widgets/cached_network_image.h"
#include "shared/models/transcript/transcript.h"
