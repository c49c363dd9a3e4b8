#include "testservice/TestService.h"
