// An Ogg Theora movie ("movies\*.ogv") played as the video widget plays it:
// the headers read, then every frame decoded and converted, and the sound
// read in the widget's chunks. A video stream is chosen only with a frame
// size the widget can hold; frames convert into it; sound comes in whole
// sample frames; a frame's time is never negative.

#include "fuzz_support.h"
#include "widgets/xe_ogg_video_reader.h"
#include "widgets/xe_ycbcr_convert.h"

#include <cmath>
#include <cstdio>
#include <vector>

using namespace xefuzz;
using namespace FrameworkX;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteInput("input.ogv", data, size);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    XE_FUZZ_CHECK(file, path);
    {
        OggVideoReader reader;
        std::string error;
        reader.ReadHeaders(file, &error);
        OggStreamRecord* video = reader.mVideoStream;
        if (video)
        {
            const th_info& info = video->mTheoraInfo;
            XE_FUZZ_CHECK(video->mHasTheoraDecoder && info.frame_width > 0 &&
                              info.frame_width <= unsigned(kMaxVideoSide) &&
                              info.frame_height > 0 &&
                              info.frame_height <= unsigned(kMaxVideoSide) &&
                              info.pic_x + info.pic_width <= info.frame_width &&
                              info.pic_y + info.pic_height <= info.frame_height,
                          "a video stream the widget cannot hold");
            std::vector<uint32_t> pixels(size_t(info.frame_width) * info.frame_height);
            size_t frames = 0;
            th_ycbcr_buffer planes;
            while (reader.NextVideoFrame(file, planes))
            {
                // A packet is at least a byte, or a lacing value of a page.
                XE_FUZZ_CHECK(++frames <= size, "more frames than bytes");
                YCbCrPlane p[3];
                for (int i = 0; i < 3; ++i)
                    p[i] = YCbCrPlane{planes[i].width, planes[i].height, planes[i].stride,
                                      planes[i].data};
                // The widget converts only frames of the size it was given.
                if (p[0].mWidth == int(info.frame_width) && p[0].mHeight == int(info.frame_height))
                    ConvertYCbCrToRGB(p, pixels.data());
                const double t = reader.GranuleTime(reader.mGranule);
                XE_FUZZ_CHECK(std::isfinite(t) && t >= 0, std::to_string(t));
            }
        }
        else
            XE_FUZZ_CHECK(reader.GranuleTime(0) == 0, "a clock without a video stream");
        if (OggStreamRecord* audio = reader.mAudioStream)
        {
            const int channels = audio->mVorbisInfo.channels;
            std::vector<int16_t> chunk(4096);
            size_t total = 0;
            for (int got; (got = reader.ReadAudio(file, chunk.data(), int(chunk.size()))) > 0;)
            {
                XE_FUZZ_CHECK(got <= int(chunk.size()) && channels > 0 && got % channels == 0,
                              std::to_string(got) + " values of " + std::to_string(channels));
                total += size_t(got);
                if (got < int(chunk.size()) || total > (size_t(1) << 24))
                    break; // fewer only at the end; the cap stops a long silence
            }
        }
    }
    std::fclose(file);
    return 0;
}
