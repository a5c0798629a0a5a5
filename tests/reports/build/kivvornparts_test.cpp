#include "reports/build/kivvornparts.h"
