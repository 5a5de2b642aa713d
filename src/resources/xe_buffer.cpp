/*
 * Holds a byte vector addressed by bits, with separate read and write bit positions and a size in
 * bits that marks how far data reaches. Writes may start at any bit, so a byte can straddle two
 * stored bytes. Multi-byte values go low byte first, and the Get calls read them back in the same
 * order. Reads past the data give zeros instead of failing, and ReadDone compares the read
 * position with the size.
 */
#include "resources/xe_buffer.h"

#include "app/core/xe_common.h"

#include <algorithm>
#include <climits>

namespace FrameworkX
{

void Buffer::Reset()
{
    mData.clear();
    mBitSize = 0;
    mReadBitPos = 0;
    mWriteBitPos = 0;
}

void Buffer::Rewind()
{
    mReadBitPos = 0;
}

void Buffer::SetBytes(const unsigned char* data, size_t length)
{
    // With null data the buffer becomes empty. Read and write positions are left as they are.
    if (!data)
        length = 0;
    mData.assign(data, data + length);
    mBitSize = int64_t(length) * 8;
}

// The size never shrinks here, so it holds the furthest point ever written.
void Buffer::GrowBitSize()
{
    mBitSize = std::max(mBitSize, mWriteBitPos);
}

int64_t Buffer::PutByte(int value)
{
    const uint32_t v = uint32_t(value);
    // Example: at write bit 3, value 0xAB ORs 0x58 into the last byte and appends 0x05.
    const int shift = int(mWriteBitPos % 8);
    if (shift == 0)
    {
        mData.push_back((unsigned char)(v & 0xFF));
    }
    else
    {
        if (mData.empty())
            mData.push_back(0);
        mData.back() |= (unsigned char)((v << shift) & 0xFF);
        mData.push_back((unsigned char)((v >> (8 - shift)) & 0xFF));
    }
    mWriteBitPos += 8;
    GrowBitSize();
    return mWriteBitPos;
}

int64_t Buffer::PutBits(int value, int count)
{
    const uint32_t v = uint32_t(value);
    // Bits go least significant first. Counts over 32 write zero bits for the rest.
    for (int i = 0; i < count; ++i)
    {
        if (mWriteBitPos % 8 == 0)
            mData.push_back(0);
        const size_t index = size_t(mWriteBitPos / 8);
        // Writes are meant to land in the last byte; a position left beyond
        // the bytes (after SetBytes with fewer bytes) pads with zeros.
        if (index >= mData.size())
            mData.resize(index + 1, 0);
        if (i < 32 && (v >> i) & 1u)
            mData[index] |= (unsigned char)(1u << (mWriteBitPos % 8));
        ++mWriteBitPos;
    }
    GrowBitSize();
    return mWriteBitPos;
}

void Buffer::PutBool(bool value)
{
    PutByte(value ? 1 : 0);
}

// Low byte first: 0x1234 is written as 0x34, then 0x12.
void Buffer::PutShort(int value)
{
    PutByte(value & 0xFF);
    PutByte((value >> 8) & 0xFF);
}

void Buffer::PutLong(int value)
{
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        PutByte(int((v >> (8 * i)) & 0xFF));
}

void Buffer::PutString(const std::string& text)
{
    // A two-byte length, then the raw bytes, with no terminator.
    PutShort(int(text.size()));
    PutBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

void Buffer::PutBytes(const unsigned char* data, size_t length)
{
    for (size_t i = 0; data && i < length; ++i)
        PutByte(data[i]);
}

unsigned char Buffer::GetByte()
{
    // An unaligned read needs the following byte too. With 2 bytes held, bit 8 reads byte 1, while
    // bit 9 gives (9+7)/8 = 2, which is not below 2, so it returns 0.
    if (mReadBitPos < 0 || size_t((mReadBitPos + 7) / 8) >= mData.size())
        return 0;
    const size_t index = size_t(mReadBitPos / 8);
    const int shift = int(mReadBitPos % 8);
    unsigned char result;
    if (shift == 0)
        result = mData[index];
    else
        result = (unsigned char)((mData[index] >> shift) | (mData[index + 1] << (8 - shift)));
    mReadBitPos += 8;
    return result;
}

int Buffer::GetBits(int count, bool signExtend)
{
    uint32_t result = 0;
    int read = 0;
    bool lastBit = false;
    const int64_t end = int64_t(mData.size()) * 8;
    while (read < count && mReadBitPos < end)
    {
        lastBit = (mData[size_t(mReadBitPos / 8)] >> (mReadBitPos % 8)) & 1;
        if (lastBit && read < 32)
            result |= 1u << read;
        ++mReadBitPos;
        ++read;
    }
    // The last bit read is copied into all higher bits: reading 3 bits 101 gives 5, which becomes
    // -3.
    if (signExtend && read > 0 && lastBit && count < 32)
        result |= ~0u << count;
    return int(result);
}

bool Buffer::GetBool()
{
    return GetByte() != 0;
}

uint16_t Buffer::GetShort()
{
    uint16_t low = GetByte();
    uint16_t high = GetByte();
    return uint16_t(low | (high << 8));
}

int Buffer::GetLong()
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(GetByte()) << (8 * i);
    return int(v);
}

std::string Buffer::GetString()
{
    // The length is read as a signed 16-bit value, so a negative length yields an empty string.
    const int length = int16_t(GetShort());
    std::string text;
    for (int i = 0; i < length; ++i)
        text += char(GetByte());
    return text;
}

void Buffer::GetBytes(unsigned char* out, size_t length)
{
    for (size_t i = 0; out && i < length; ++i)
        out[i] = GetByte();
}

const unsigned char* Buffer::Bytes() const
{
    return mData.empty() ? nullptr : mData.data();
}

size_t Buffer::DataLength() const
{
    // Never more than the bytes held, whatever the write position did.
    return std::min(size_t((mBitSize + 7) / 8), mData.size());
}

bool Buffer::ReadDone() const
{
    // True once the read position reaches the size in bits, even if bytes remain beyond it.
    return mReadBitPos >= mBitSize;
}

std::wstring Buffer::ToWideString() const
{
    std::wstring text;
    const char* cursor = reinterpret_cast<const char*>(mData.data());
    const char* end = cursor + DataLength();
    bool first = true;
    while (cursor < end)
    {
        uint16_t c = 0;
        const int64_t left = std::min<int64_t>(end - cursor, INT_MAX);
        if (DecodeUtf8Char(cursor, int(left), c) == 0)
            break;
        // A byte order mark is dropped only as the first character. Decoding stops at the first
        // character for which DecodeUtf8Char returns 0.
        if (!(first && c == 0xFEFF))
            text += wchar_t(c);
        first = false;
    }
    return text;
}

} // namespace FrameworkX
