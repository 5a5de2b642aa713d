#pragma once
// Ogg Vorbis encoding with libvorbisenc, for the programs that make sound
// files (the demo's sound generator, the tests' fixtures).

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <functional>
#include <string>

namespace xetool
{

// An Ogg Vorbis stream of `frames` frames of `channels` channels; sample(c, i)
// gives channel c of frame i in -1..1. Empty when libvorbisenc refuses the
// format.
inline std::string EncodeOggVorbis(int channels, int frames, int rate, float quality, int serial,
                                   const std::function<float(int, int)>& sample)
{
    std::string out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0)
    {
        vorbis_info_clear(&vi);
        return out;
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
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    auto put = [&]
    {
        out.append(reinterpret_cast<char*>(page.header), size_t(page.header_len));
        out.append(reinterpret_cast<char*>(page.body), size_t(page.body_len));
    };
    while (ogg_stream_flush(&os, &page))
        put();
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
                while (ogg_stream_pageout(&os, &page))
                    put();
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
    while (ogg_stream_flush(&os, &page))
        put();
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

} // namespace xetool
