// Must not compile: a screen part sees no client.
#include "core/api_client/api_client.h"
