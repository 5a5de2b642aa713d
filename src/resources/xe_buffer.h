#pragma once
// A growable byte array with separate read and write positions counted in
// bits. Values go in least significant byte first and, inside a byte, least
// significant bit first. Holds whole files read through the archive layer and
// decodes them as UTF-8 text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace FrameworkX
{

class Buffer
{
public:
    Buffer() = default;
    virtual ~Buffer() = default;

    // Empties the bytes; all positions 0.
    void Reset();
    // Read position back to 0.
    void Rewind();
    // The bytes become a copy of data; the positions stay where they are.
    void SetBytes(const unsigned char* data, size_t length);

    // Return the new write position in bits.
    int64_t PutByte(int value);
    int64_t PutBits(int value, int count);
    void PutBool(bool value);
    void PutShort(int value);
    void PutLong(int value);
    // The length as a short, then the bytes.
    void PutString(const std::string& text);
    void PutBytes(const unsigned char* data, size_t length);

    // 0, without moving, when fewer than 8 bits are left.
    unsigned char GetByte();
    // Up to count bits; with signExtend, a last bit of 1 sets the bits above.
    int GetBits(int count, bool signExtend);
    bool GetBool();
    uint16_t GetShort();
    int GetLong();
    // "" for a stored length of 0 or below.
    std::string GetString();
    void GetBytes(unsigned char* out, size_t length);

    // The first byte; null when there are none.
    const unsigned char* Bytes() const;
    size_t DataLength() const;
    bool ReadDone() const;

    // The bytes as UTF-8, one 16-bit character per wide character; a leading
    // U+FEFF is dropped and decoding stops at the first malformed sequence.
    std::wstring ToWideString() const;

private:
    void GrowBitSize();

    std::vector<unsigned char> mData;
    int64_t mBitSize = 0;
    int64_t mReadBitPos = 0;
    int64_t mWriteBitPos = 0;
};

} // namespace FrameworkX
