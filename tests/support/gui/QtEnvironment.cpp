// The Qt tests share one application object for the whole run.
#include "tests/support/gui/QtTestSupport.h"

#include <gtest/gtest.h>

static ::testing::Environment* const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new korim::test::QtTestEnvironment);
