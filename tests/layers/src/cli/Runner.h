#pragma once

#include "exchange/Top.h"
