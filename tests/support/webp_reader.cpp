/*
 * Reads a WebP file twice from the same bytes. The demuxer first lists the frames as stored, with
 * their offsets, durations and blending; the animation decoder then composes the full canvas after
 * each one. The two passes are matched by index, so a differing frame count fails the whole
 * decode. The callback runs during the second pass, so it may already have seen earlier frames
 * when a later one makes the result std::nullopt.
 */
#include "tests/support/webp_reader.hpp"

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>

namespace ri3::test {

std::optional<DecodedWebp> DecodeWebp(
    const std::string& bytes,
    const std::function<void(std::size_t, long long, const WebpFrameInfo&, const GifCanvas&)>& each) {
  // Only points into `bytes`, which outlives both the demuxer and the decoder because they end
  // with this call.
  WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  const std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data), WebPDemuxDelete);
  if (!demux) return std::nullopt;
  DecodedWebp out;
  out.width = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
  out.height = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
  out.animated = (WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
  out.loops = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_LOOP_COUNT));
  WebPIterator it;
  if (WebPDemuxGetFrame(demux.get(), 1, &it)) {
    do {
      WebpFrameInfo info;
      info.x = it.x_offset;
      info.y = it.y_offset;
      info.w = it.width;
      info.h = it.height;
      info.durationMs = out.animated ? it.duration : 0;
      info.blends = it.blend_method == WEBP_MUX_BLEND;
      WebPBitstreamFeatures features;
      // Format 2 is libwebp's value for lossless; a frame whose header cannot be parsed counts as
      // not lossless.
      info.lossless = WebPGetFeatures(it.fragment.bytes, it.fragment.size, &features) == VP8_STATUS_OK &&
                      features.format == 2;
      out.frames.push_back(info);
    } while (WebPDemuxNextFrame(&it));
    WebPDemuxReleaseIterator(&it);
  }

  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return std::nullopt;
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> decoder(
      WebPAnimDecoderNew(&data, &options), WebPAnimDecoderDelete);
  if (!decoder) return std::nullopt;
  GifCanvas canvas(static_cast<std::size_t>(out.width) * out.height);
  std::size_t index = 0;
  long long start = 0;
  while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
    std::uint8_t* rgba = nullptr;
    int endMs = 0;
    // The index test keeps out.frames[index] in range below.
    if (!WebPAnimDecoderGetNext(decoder.get(), &rgba, &endMs) || index >= out.frames.size())
      return std::nullopt;
    for (std::size_t i = 0; i < canvas.size(); ++i) {
      const std::uint8_t* p = rgba + i * 4;
      // Before any frame covered it the canvas is transparent; the first frame here covers all of it.
      if (p[3] != 255) return std::nullopt;
      // Red ends up highest: bytes 0x12, 0x34, 0x56 give 0x00123456.
      canvas[i] = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    if (each) each(index, start, out.frames[index], canvas);
    // The decoder reports when a frame ends, so that is the next one's start: durations 100 and 50
    // give starts 0 and 100.
    start = endMs;
    ++index;
  }
  if (index != out.frames.size()) return std::nullopt;
  for (const auto& f : out.frames) out.totalMs += f.durationMs;
  return out;
}

}  // namespace ri3::test
