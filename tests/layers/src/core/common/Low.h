#pragma once

// Against the order: common sits beneath exchange.
#include "exchange/Top.h"
