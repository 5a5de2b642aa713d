#pragma once
// Ogg Vorbis encoding with libvorbisenc, for the programs that make sound
// files (the demo's sound generator, the tests' fixtures), and Ogg Theora
// movies with an optional Vorbis track with libtheoraenc (the demo's movies,
// the video tests' clips). Programs that make movies link theoraenc too.

#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace xetool
{

// Where a page of a Vorbis stream belongs: the identification header's own
// first page (a movie keeps it apart from the others), the other header
// pages, or the sound's data.
enum class VorbisPage
{
    First,
    Header,
    Data,
};

// Encodes `frames` frames of `channels` channels, sample(c, i) giving channel
// c of frame i in -1..1, handing each page to `page` as it is made. With
// `firstHeaderAlone` the identification header gets a page of its own;
// otherwise all three headers are flushed together. False when libvorbisenc
// refuses the format.
inline bool EncodeVorbisPages(int channels, int frames, int rate, float quality, int serial,
                              bool firstHeaderAlone, const std::function<float(int, int)>& sample,
                              const std::function<void(const ogg_page&, VorbisPage)>& page)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0)
    {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_page pg;
    ogg_stream_packetin(&os, &header);
    if (firstHeaderAlone)
        while (ogg_stream_flush(&os, &pg))
            page(pg, VorbisPage::First);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &pg))
        page(pg, VorbisPage::Header);
    ogg_packet packet;
    auto drain = [&]
    {
        while (vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet))
            {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &pg))
                    page(pg, VorbisPage::Data);
            }
        }
    };
    const int chunk = 4096;
    for (int at = 0; at < frames; at += chunk)
    {
        const int n = std::min(chunk, frames - at);
        float** buf = vorbis_analysis_buffer(&vd, n);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                buf[c][i] = sample(c, at + i);
        vorbis_analysis_wrote(&vd, n);
        drain();
    }
    vorbis_analysis_wrote(&vd, 0); // the end of the stream
    drain();
    while (ogg_stream_flush(&os, &pg))
        page(pg, VorbisPage::Data);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

// An Ogg Vorbis stream of `frames` frames of `channels` channels; sample(c, i)
// gives channel c of frame i in -1..1. Empty when libvorbisenc refuses the
// format.
inline std::string EncodeOggVorbis(int channels, int frames, int rate, float quality, int serial,
                                   const std::function<float(int, int)>& sample)
{
    std::string out;
    const bool ok = EncodeVorbisPages(channels, frames, rate, quality, serial, false, sample,
                                      [&](const ogg_page& page, VorbisPage)
                                      {
                                          out.append(reinterpret_cast<char*>(page.header),
                                                     size_t(page.header_len));
                                          out.append(reinterpret_cast<char*>(page.body),
                                                     size_t(page.body_len));
                                      });
    return ok ? out : std::string();
}

// A movie: width x height pictures (any size; the coded frame is rounded up
// to whole macroblocks) at fps, in 4:2:0, 4:2:2 or 4:4:4 (0, 2 or 3, the
// Theora pixel format codes), and a Vorbis track when channels > 0.
// pixel(frame, plane, x, y) gives plane 0 (Y'), 1 (Cb) or 2 (Cr) at x, y of
// that plane's own size. Without frames the file holds only the sound.
struct OggMovieSpec
{
    int mWidth = 64;
    int mHeight = 48;
    int mFps = 15;
    int mFrames = 0;
    int mPixelFormat = 0;
    int mQuality = 48; // 0..63
    std::function<uint8_t(int, int, int, int)> mPixel;
    int mChannels = 0;
    int mRate = 22050;
    int mAudioFrames = 0;
    float mAudioQuality = 0.1f;
    std::function<float(int, int)> mSample;
};

// The movie as one Ogg file: every header page first, then the data pages of
// both streams in time order. Empty when an encoder refuses the format.
inline std::string EncodeOggMovie(const OggMovieSpec& spec)
{
    struct Page
    {
        double mTime;
        std::string mBytes;
    };
    auto bytesOf = [](const ogg_page& page)
    {
        std::string b(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        b.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
        return b;
    };
    std::string bos, headers;
    std::vector<Page> videoPages, audioPages;
    const bool withVideo = spec.mFrames > 0;
    const bool withAudio = spec.mChannels > 0;

    if (withVideo)
    {
        th_info ti;
        th_info_init(&ti);
        ti.frame_width = uint32_t((spec.mWidth + 15) & ~15);
        ti.frame_height = uint32_t((spec.mHeight + 15) & ~15);
        ti.pic_width = uint32_t(spec.mWidth);
        ti.pic_height = uint32_t(spec.mHeight);
        ti.pic_x = 0;
        ti.pic_y = 0;
        ti.fps_numerator = uint32_t(spec.mFps);
        ti.fps_denominator = 1;
        ti.aspect_numerator = 1;
        ti.aspect_denominator = 1;
        ti.colorspace = TH_CS_UNSPECIFIED;
        ti.pixel_fmt = th_pixel_fmt(spec.mPixelFormat);
        ti.target_bitrate = 0;
        ti.quality = spec.mQuality;
        ti.keyframe_granule_shift = 6;
        th_enc_ctx* enc = th_encode_alloc(&ti);
        if (!enc)
        {
            th_info_clear(&ti);
            return std::string();
        }
        ogg_stream_state os;
        ogg_stream_init(&os, 1);
        th_comment tc;
        th_comment_init(&tc);
        ogg_packet packet;
        ogg_page page;
        bool first = true;
        while (th_encode_flushheader(enc, &tc, &packet) > 0)
        {
            ogg_stream_packetin(&os, &packet);
            if (first)
            {
                // The first header alone on the stream's first page.
                while (ogg_stream_flush(&os, &page))
                    bos += bytesOf(page);
                first = false;
            }
        }
        while (ogg_stream_flush(&os, &page))
            headers += bytesOf(page);
        const int cw = spec.mPixelFormat == TH_PF_444 ? int(ti.frame_width) : int(ti.frame_width) / 2;
        const int ch = spec.mPixelFormat == TH_PF_420 ? int(ti.frame_height) / 2 : int(ti.frame_height);
        std::vector<uint8_t> planes[3];
        th_ycbcr_buffer buffer;
        for (int p = 0; p < 3; ++p)
        {
            buffer[p].width = p ? cw : int(ti.frame_width);
            buffer[p].height = p ? ch : int(ti.frame_height);
            buffer[p].stride = buffer[p].width;
            planes[p].assign(size_t(buffer[p].width) * size_t(buffer[p].height), 128);
            buffer[p].data = planes[p].data();
        }
        auto timeOf = [&](const ogg_page& pg)
        { return th_granule_time(enc, ogg_page_granulepos(&pg)); };
        for (int f = 0; f < spec.mFrames; ++f)
        {
            for (int p = 0; p < 3; ++p)
                for (int y = 0; y < buffer[p].height; ++y)
                    for (int x = 0; x < buffer[p].width; ++x)
                        planes[p][size_t(y) * size_t(buffer[p].stride) + size_t(x)] =
                            spec.mPixel ? spec.mPixel(f, p, x, y) : uint8_t(p ? 128 : 16);
            th_encode_ycbcr_in(enc, buffer);
            const int last = f + 1 == spec.mFrames;
            while (th_encode_packetout(enc, last, &packet) > 0)
            {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page))
                    videoPages.push_back(Page{timeOf(page), bytesOf(page)});
            }
        }
        while (ogg_stream_flush(&os, &page))
            videoPages.push_back(Page{timeOf(page), bytesOf(page)});
        th_comment_clear(&tc);
        ogg_stream_clear(&os);
        th_encode_free(enc);
        th_info_clear(&ti);
    }

    if (withAudio)
    {
        auto sample = [&](int c, int i) { return spec.mSample ? spec.mSample(c, i) : 0.0f; };
        const bool ok = EncodeVorbisPages(
            spec.mChannels, spec.mAudioFrames, spec.mRate, spec.mAudioQuality, 2, true, sample,
            [&](const ogg_page& page, VorbisPage kind)
            {
                if (kind == VorbisPage::First)
                    bos += bytesOf(page);
                else if (kind == VorbisPage::Header)
                    headers += bytesOf(page);
                else
                    audioPages.push_back(
                        Page{double(ogg_page_granulepos(&page)) / spec.mRate, bytesOf(page)});
            });
        if (!ok)
            return std::string();
    }

    // Both streams' data in time order; on a tie the picture comes first.
    std::string out = bos + headers;
    size_t v = 0, a = 0;
    while (v < videoPages.size() || a < audioPages.size())
    {
        const bool takeVideo = a == audioPages.size() ||
                               (v < videoPages.size() && videoPages[v].mTime <= audioPages[a].mTime);
        out += takeVideo ? videoPages[v++].mBytes : audioPages[a++].mBytes;
    }
    return out;
}

} // namespace xetool
