#include "core/api_client/network_status.h"
