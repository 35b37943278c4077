#pragma once

#include "common/Low.h"
// Against the order: core never sees a window.
#include "app/Window.h"
