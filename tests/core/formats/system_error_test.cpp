/*
 * Checks systemErrorText against strerror for common errno values and checks that an unknown
 * value's text contains its number. It also checks that four threads asking at once each get only
 * their own text.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/formats/system_error.h"

namespace vt {
namespace {

TEST(SystemErrorText, MatchesTheSystemsTextForKnownValues)
{
    for (const int error : {ENOENT, EISDIR, ENOSPC, EFBIG, EACCES, EROFS, EDQUOT})
        EXPECT_EQ(systemErrorText(error), std::strerror(error)) << "errno " << error;
}

TEST(SystemErrorText, UnknownValueStillSaysWhichOne)
{
    const std::string text = systemErrorText(98765);
    EXPECT_NE(text.find("98765"), std::string::npos) << text;
}

// Threads asking for different errors at once each get their own text; a
// shared static buffer would hand some of them another thread's.
TEST(SystemErrorText, ThreadsAskingAtOnceGetTheirOwnText)
{
    // The four errors are distinct, so a text meant for another thread always differs from the
    // expected one.
    const std::vector<int> errors{ENOENT, EISDIR, ENOSPC, EFBIG};
    std::vector<std::string> expected;
    for (const int error : errors)
        expected.push_back(std::strerror(error));
    std::vector<int> mismatches(errors.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < errors.size(); ++t)
        threads.emplace_back([&, t] {
            // 20000 calls per thread give the threads many chances to overlap. Each thread counts
            // only its own mismatches, so no counter is shared.
            for (int round = 0; round < 20000; ++round)
                if (systemErrorText(errors[t]) != expected[t])
                    ++mismatches[t];
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < errors.size(); ++t)
        EXPECT_EQ(mismatches[t], 0) << expected[t];
}

} // namespace
} // namespace vt
