/*
 * Checks that a box made by Mesh::box passes the closed-solid check.
 */
#include <gtest/gtest.h>

#include "core/mesh.h"
#include "support/solid_check.h"

namespace vt {
namespace {

TEST(MeshSmoke, BoxIsClosed)
{
    Mesh m;
    m.box(0, 0, 0, 1, 2, 3);
    EXPECT_TRUE(test::isClosedSolid(m));
}

} // namespace
} // namespace vt
