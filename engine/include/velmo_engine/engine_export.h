#pragma once

#include "velmo_engine/velmo_engine.h"

#define VELMO_ENGINE_API VELMO_ENGINE_EXPORT
