// The Qt tests need one application object for the whole run.
#include "tests/support/gui/QtTestSupport.h"

int main(int argc, char** argv) {
    return korim::test::RunQtTests(argc, argv);
}
