#include <gtest/gtest.h>

#include "game/GameComponents.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Scene files in tests name engine and game types by name.
    registerAllComponents();
    return RUN_ALL_TESTS();
}
