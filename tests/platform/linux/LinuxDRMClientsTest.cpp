#include "platform/linux/LinuxDRMClients.h"

#include <gtest/gtest.h>

namespace tarvello::platform {
namespace {

TEST(LinuxDRMClients, FileDescriptorInfo) {
    auto client =
        parseDRMFileDescriptorInfo("pos:\t0\nflags:\t02100002\ndrm-driver:\tamdgpu\n"
                                   "drm-pdev:\t0000:03:00.0\ndrm-client-id:\t42\n"
                                   "drm-engine-gfx:\t1000 ns\ndrm-engine-compute:\t 24 ns\n"
                                   "drm-engine-capacity-gfx:\t2\n"
                                   "drm-engine-dec:\t7 ms\ndrm-memory-vram:\t1024 KiB\n");
    ASSERT_TRUE(client);
    EXPECT_EQ(*client, (LinuxDRMClient{"0000:03:00.0", 42, 1024}));
    EXPECT_EQ(parseDRMFileDescriptorInfo("pos:\t0\nflags:\t0100002\n"), std::nullopt)
        << "not a graphics client";
    EXPECT_EQ(parseDRMFileDescriptorInfo("drm-client-id:\tseven\n"), std::nullopt);
    auto huge = parseDRMFileDescriptorInfo("drm-client-id:\t1\ndrm-engine-a:\t18446744073709551615 "
                                           "ns\ndrm-engine-b:\t9 ns\n");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->engineNanoseconds, 18446744073709551615u) << "stays at the largest count";
}

} // namespace
} // namespace tarvello::platform
