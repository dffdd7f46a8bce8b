// The hash of the recordings' checksums against the published FNV-1a
// (32-bit) test vectors, whole and byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "app/Fnv1a.h"

namespace {

TEST(Fnv1aTest, GivesThePublishedValues) {
    struct Case {
        std::string text;
        uint32_t hash;
    };
    const Case cases[] = {{"", 0x811c9dc5u}, {"a", 0xe40c292cu}, {"foobar", 0xbf9cf968u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Fnv1a whole;
        whole.AddBytes(c.text.data(), c.text.size());
        EXPECT_EQ(whole.Value(), c.hash);
        Fnv1a bytes;
        for (char ch : c.text) {
            bytes.AddByte(static_cast<uint8_t>(ch));
        }
        EXPECT_EQ(bytes.Value(), c.hash);
    }
}

}  // namespace
