#pragma once

#include "common/Low.h"
#include "exchange/Top.h"
// Against the order: the windows and the headless commands do not meet.
#include "Runner.h"
