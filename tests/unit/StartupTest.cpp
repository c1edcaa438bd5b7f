#include "SimFixture.h"

TEST_F(SimTest, FirstRunWritesDefaultsAsDwordsBeforeTheFirstTick) {
    Start();
    EXPECT_EQ(Stored("MPInterval"), sim::RegValue::Dw(180));
    EXPECT_EQ(Stored("RBInterval"), sim::RegValue::Dw(1800));
    EXPECT_EQ(Main->MPInterval, 180);
    EXPECT_EQ(Main->RBInterval, 1800);
    EXPECT_EQ(sim.Now(), 0);
}
