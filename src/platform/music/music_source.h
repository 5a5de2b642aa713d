#pragma once
// Decoders of the music module: every kind of music reads as interleaved
// 16-bit frames of one or two channels at its own rate.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct openmpt_module;

namespace xemusic
{

// The bytes of one file: a copy in memory, or a window of a disk file.
class DataReader
{
public:
    static std::unique_ptr<DataReader> FromMemory(const void* data, size_t size);
    // length 0 = to the end. Null when the file cannot be opened or the window
    // lies outside it.
    static std::unique_ptr<DataReader> FromFile(const std::string& path, uint64_t offset,
                                                uint64_t length);
    ~DataReader();
    DataReader(const DataReader&) = delete;
    DataReader& operator=(const DataReader&) = delete;

    size_t Read(void* out, size_t bytes);
    // whence as fseek; false outside 0..size.
    bool Seek(int64_t offset, int whence);
    uint64_t Tell() const { return mPos; }
    uint64_t Size() const { return mSize; }
    // The whole window; empty when it cannot be read.
    bool ReadAll(std::string& out);

private:
    DataReader() = default;
    std::string mMemory;
    FILE* mFile = nullptr;
    uint64_t mStart = 0;
    uint64_t mSize = 0;
    uint64_t mPos = 0;
};

class Source
{
public:
    virtual ~Source() = default;
    virtual int Channels() const = 0; // 1 or 2
    virtual uint32_t Rate() const = 0;
    // Up to frames frames; fewer only at the end (0 once it is reached).
    virtual size_t Read(int16_t* out, size_t frames) = 0;
    virtual bool SeekFrame(uint64_t frame) = 0;
    // 0 when unknown.
    virtual uint64_t LengthFrames() const = 0;
    // True when the source loops by itself (SetLoop); others are rewound by
    // the channel at their end.
    virtual bool LoopsItself() const { return false; }
    virtual void SetLoop(bool) {}
};

// Error codes are the XM_ERROR_* values.
std::unique_ptr<Source> OpenStream(std::unique_ptr<DataReader> reader, uint32_t* error);

// A tracker module rendered by libopenmpt.
class ModuleSource : public Source
{
public:
    // Null with *error set when the bytes are not a module.
    static std::unique_ptr<ModuleSource> Create(const std::string& bytes, uint32_t rate,
                                                uint32_t* error);
    ~ModuleSource() override;

    int Channels() const override { return 2; }
    uint32_t Rate() const override { return mRate; }
    size_t Read(int16_t* out, size_t frames) override;
    bool SeekFrame(uint64_t frame) override;
    uint64_t LengthFrames() const override;
    bool LoopsItself() const override { return true; }
    void SetLoop(bool loop) override;

    void SetRamp(bool ramp);
    // 0..100, 50 = as written.
    void SetAmplify(uint32_t amplify);
    bool SetOrderRow(int order, int row);
    int Order() const;
    int Row() const;

private:
    ModuleSource() = default;
    ::openmpt_module* mModule = nullptr;
    uint32_t mRate = 44100;
};

// Decoded sound kept whole in memory (the alternative table's samples).
struct SampleData
{
    std::vector<uint8_t> bytes;
    int channels = 1;
    int bits = 16;
    int rate = 44100;
    uint32_t mode = 0;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0; // 0 = to the end
    int volume = 255;
    int pan = 128;
    int priority = 0;

    uint32_t FrameBytes() const { return uint32_t(channels * bits / 8); }
    uint32_t Frames() const { return uint32_t(bytes.size() / FrameBytes()); }
};

// Plays a sample, looping over its loop points when asked.
class SampleSource : public Source
{
public:
    explicit SampleSource(std::shared_ptr<SampleData> data) : mData(std::move(data)) {}
    int Channels() const override { return mData->channels; }
    uint32_t Rate() const override { return uint32_t(mData->rate); }
    size_t Read(int16_t* out, size_t frames) override;
    bool SeekFrame(uint64_t frame) override;
    uint64_t LengthFrames() const override { return mData->Frames(); }
    bool LoopsItself() const override { return true; }
    void SetLoop(bool loop) override { mLoop = loop; }

private:
    std::shared_ptr<SampleData> mData;
    uint32_t mPos = 0;
    bool mLoop = false;
};

// A whole stream decoded into 16-bit PCM; null with *error on failure.
std::shared_ptr<SampleData> DecodeWhole(std::unique_ptr<DataReader> reader, uint32_t* error);

} // namespace xemusic
