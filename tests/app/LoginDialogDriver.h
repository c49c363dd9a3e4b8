#pragma once
// The dialog driver of the Qt tests lives with the other Qt test support.
#include "tests/support/gui/WhenShown.h"
