/*
 * Tests the bit-level Buffer: writes pack values least significant bit first and return the total
 * bit count, while reads advance a separate position that SetBytes keeps and Rewind resets. A read
 * asking for more bits than remain returns 0 and leaves the position where it was. Typed values
 * and length-prefixed strings round-trip even when unaligned, and ToWideString decodes the bytes
 * as UTF-8.
 */
#include "resources/xe_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

// An empty buffer has a null Bytes(), so it compares as an empty vector.
std::vector<unsigned char> BytesOf(const Buffer& b)
{
    const unsigned char* p = b.Bytes();
    return p ? std::vector<unsigned char>(p, p + b.DataLength()) : std::vector<unsigned char>();
}

Buffer FromBytes(const std::vector<unsigned char>& bytes)
{
    Buffer b;
    b.SetBytes(bytes.data(), bytes.size());
    return b;
}

TEST(Buffer, BitsAndBytesPackLeastSignificantFirst)
{
    Buffer b;
    EXPECT_EQ(b.Bytes(), nullptr);
    // Worked example: 5 fills bits 0-2 and 0xFF fills bits 3-10, so the first byte is 0xF8|0x05 =
    // 0xFD and the second is 0x07.
    EXPECT_EQ(b.PutBits(5, 3), 3);
    EXPECT_EQ(b.PutByte(0xFF), 11);
    EXPECT_EQ(BytesOf(b), (std::vector<unsigned char>{0xFD, 0x07}));

    EXPECT_EQ(b.GetBits(3, false), 5);
    EXPECT_FALSE(b.ReadDone());
    EXPECT_EQ(b.GetByte(), 0xFF);
    EXPECT_TRUE(b.ReadDone()); // 11 valid bits, all read
}

TEST(Buffer, GetBitsSignExtension)
{
    const struct
    {
        unsigned char byte;
        int count;
        bool signExtend;
        int expected;
    } cases[] = {
        {0x09, 4, true, -7}, // bits 1,0,0,1
        {0x09, 4, false, 9},
        {0x09, 3, true, 1},                // the last bit read is 0
        {0x89, 12, true, int(0xFFFFF089)}, // stops early; bits 8-11 stay 0
        {0x89, 40, true, 0x89},            // nothing to extend beyond 32 bits
        {0x89, 0, true, 0},
    };
    // Each case reads from a fresh one-byte buffer, so no case's position carries into the next.
    for (const auto& c : cases)
    {
        Buffer b = FromBytes({c.byte});
        EXPECT_EQ(b.GetBits(c.count, c.signExtend), c.expected) << c.count;
    }
    // All 32 bits are ones, so the result is -1 with or without extension.
    Buffer wide = FromBytes({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(wide.GetBits(32, true), -1);
}

TEST(Buffer, ShortReadsLeaveThePosition)
{
    Buffer b = FromBytes({0xAB, 0xCD});
    // This read leaves 7 of the 16 bits.
    b.GetBits(9, false);
    EXPECT_EQ(b.GetByte(), 0); // only 7 bits left
    // The refused GetByte did not move the position, so these are bits 1-7 of 0xCD.
    EXPECT_EQ(b.GetBits(7, false), 0xCD >> 1);

    // SetBytes keeps the read position; Rewind starts over.
    b.SetBytes(reinterpret_cast<const unsigned char*>("xy"), 2);
    EXPECT_EQ(b.GetByte(), 0);
    b.Rewind();
    EXPECT_EQ(b.GetByte(), 'x');
}

TEST(Buffer, ValuesRoundTrip)
{
    Buffer b;
    b.PutBool(true);
    b.PutShort(0xBEEF);
    b.PutLong(-123456789);
    b.PutString("hello");
    // A single bit leaves the next string off a byte boundary.
    b.PutBits(1, 1);
    b.PutString("");
    EXPECT_TRUE(b.GetBool());
    EXPECT_EQ(b.GetShort(), 0xBEEF);
    EXPECT_EQ(b.GetLong(), -123456789);
    EXPECT_EQ(b.GetString(), "hello");
    EXPECT_EQ(b.GetBits(1, false), 1);
    EXPECT_EQ(b.GetString(), ""); // read across the byte boundary
    EXPECT_TRUE(b.ReadDone());

    b.Reset();
    EXPECT_EQ(b.DataLength(), 0u);
    EXPECT_TRUE(b.ReadDone());
}

TEST(Buffer, GetStringWithLengthZeroOrNegativeReadsNoBytes)
{
    // GetString consumes exactly two length bytes here, as the following 'a' shows, whether the
    // length reads as zero or negative.
    for (std::vector<unsigned char> bytes :
         {std::vector<unsigned char>{0x00, 0x00, 'a'}, std::vector<unsigned char>{0xFF, 0xFF, 'a'}})
    {
        Buffer b = FromBytes(bytes);
        EXPECT_EQ(b.GetString(), "");
        EXPECT_EQ(b.GetByte(), 'a');
    }
}

TEST(Buffer, ToWideStringDecodesUtf8)
{
    const struct
    {
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "a",
         L"a"},
        {"a\xFF"
         "b",
         L"a"},
        {"a\xEF\xBB\xBF", L"a\xFEFF"}, // only a leading mark is dropped
        {"caf\xC3\xA9 \xE2\x82\xAC", L"caf\xE9 \x20AC"},
        {"x\xC0\x80y", L"x"}, // overlong
        {"", L""},
    };
    // Decoding stops at the first invalid or overlong sequence and keeps the text before it.
    for (const auto& c : cases)
    {
        Buffer b;
        b.SetBytes(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(b.ToWideString(), c.expected) << c.bytes;
    }
}

} // namespace
