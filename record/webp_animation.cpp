#include "record/webp_animation.hpp"

#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

namespace ri3 {

namespace {

// The lossless encoder's effort: its fastest method but one, with the search (for lossless, the quality) of
// its default: on these 16-colour pictures within 2 % of the default method's file in four fifths of its time.
// At a quality of 50 or less the encoder leaves out most of its search, and the run's file is 15 - 30 % larger.
constexpr int kMethod = 1;
constexpr float kQuality = 75;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("WebP encoder: " + what);
}

struct Picture {
  WebPPicture p;
  Picture() {
    if (!WebPPictureInit(&p)) Fail("wrong libwebp version");
  }
  ~Picture() { WebPPictureFree(&p); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
};

struct Writer {
  WebPMemoryWriter w;
  Writer() { WebPMemoryWriterInit(&w); }
  ~Writer() { WebPMemoryWriterClear(&w); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
};

struct Mux {
  WebPMux* mux = WebPMuxNew();
  Mux() {
    if (!mux) throw std::bad_alloc();
  }
  ~Mux() { WebPMuxDelete(mux); }
  Mux(const Mux&) = delete;
  Mux& operator=(const Mux&) = delete;
};

struct Assembled {
  WebPData data;
  Assembled() { WebPDataInit(&data); }
  ~Assembled() { WebPDataClear(&data); }
  Assembled(const Assembled&) = delete;
  Assembled& operator=(const Assembled&) = delete;
};

void Check(WebPMuxError error, const char* what) {
  if (error == WEBP_MUX_MEMORY_ERROR) throw std::bad_alloc();
  if (error != WEBP_MUX_OK) Fail(std::string(what) + " failed (" + std::to_string(error) + ")");
}

}  // namespace

WebpEncoder::WebpEncoder() {
#ifdef __GLIBC__
  // libwebp allocates and zeroes buffers of some megabytes for every frame it compresses. Blocks that large
  // come as fresh pages from the system by default, and faulting them in cost a sixth of the WebP's time:
  // kept on the heap, and not handed back at once, they are reused from frame to frame.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

void WebpEncoder::Encode(AnimationFrame& f) const {
  const AnimationFrame::Kept kept = f.KeptColours();
  const int scale = f.scale;
  const int width = f.w * scale, height = f.h * scale;
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height);
  bool blends = false;
  for (int r = 0; r < f.h; ++r) {
    std::uint32_t* out = &argb[static_cast<std::size_t>(r) * scale * width];
    for (int c = 0; c < f.w; ++c) {
      const std::size_t i = static_cast<std::size_t>(r) * f.w + c;
      const bool keep = kept[f.now[i] * 32u + f.before[i]];
      blends = blends || keep;
      // Fully transparent where the frame below shows through; opaque and exact everywhere else.
      const std::uint32_t v = keep ? 0u : 0xFF000000u | f.palette[f.now[i]];
      out = std::fill_n(out, scale, v);
    }
    for (int repeat = 1; repeat < scale; ++repeat)
      std::copy_n(&argb[static_cast<std::size_t>(r) * scale * width], width,
                  &argb[(static_cast<std::size_t>(r) * scale + repeat) * width]);
  }
  WebPConfig config;
  if (!WebPConfigInit(&config)) Fail("wrong libwebp version");
  config.lossless = 1;
  config.method = kMethod;
  config.quality = kQuality;
  config.exact = 0;  // the colour under a transparent pixel is never seen
  Picture picture;
  picture.p.use_argb = 1;
  picture.p.width = width;
  picture.p.height = height;
  picture.p.argb = argb.data();  // 0xAARRGGBB, as the encoder takes it; freed here, not by libwebp
  picture.p.argb_stride = width;
  Writer writer;
  picture.p.writer = WebPMemoryWrite;
  picture.p.custom_ptr = &writer.w;
  if (!WebPEncode(&config, &picture.p)) {
    // The memory writer fails only when it cannot grow.
    if (picture.p.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ||
        picture.p.error_code == VP8_ENC_ERROR_BAD_WRITE)
      throw std::bad_alloc();
    Fail("a frame could not be compressed (" + std::to_string(picture.p.error_code) + ")");
  }
  f.image.assign(writer.w.mem, writer.w.mem + writer.w.size);
  f.mark = blends ? 1 : 0;
}

std::vector<std::uint8_t> WebpEncoder::Assemble(
    int width, int height, std::span<const std::shared_ptr<AnimationFrame>> frames) const {
  Mux mux;
  Check(WebPMuxSetCanvasSize(mux.mux, width, height), "the canvas");
  // Played in a loop, as animated pictures are shared, over black.
  WebPMuxAnimParams params{};
  params.bgcolor = 0xFF000000u;
  params.loop_count = 0;
  Check(WebPMuxSetAnimationParams(mux.mux, &params), "the animation's settings");
  for (const auto& frame : frames) {
    WebPMuxFrameInfo info{};
    info.bitstream.bytes = frame->image.data();
    info.bitstream.size = frame->image.size();
    info.x_offset = frame->x * frame->scale;
    info.y_offset = frame->y * frame->scale;
    info.duration = static_cast<int>(frame->delay * 10);
    info.id = WEBP_CHUNK_ANMF;
    // Each frame stays until the next is drawn over it.
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = frame->mark == 1 ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
    const WebPMuxError pushed = WebPMuxPushFrame(mux.mux, &info, 0);
    // The mux tells a copy it could not make as bad data; a frame of this encoder's own that libwebp reads
    // is good data, so then memory ran out.
    if (pushed == WEBP_MUX_BAD_DATA &&
        WebPGetInfo(info.bitstream.bytes, info.bitstream.size, nullptr, nullptr))
      throw std::bad_alloc();
    Check(pushed, "a frame");
  }
  Assembled data;
  Check(WebPMuxAssemble(mux.mux, &data.data), "putting the frames together");
  return std::vector<std::uint8_t>(data.data.bytes, data.data.bytes + data.data.size);
}

}  // namespace ri3
