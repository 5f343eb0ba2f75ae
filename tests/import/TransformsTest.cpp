#include "import/classCellTransforms.h"

#include <gtest/gtest.h>
