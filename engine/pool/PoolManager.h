#pragma once
#include "engine/pool/ObjectPool.h"
