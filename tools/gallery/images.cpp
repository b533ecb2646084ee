// PNG bytes of GDI+ images, the pictures the samples show, and the saved composition.
#include "tools/gallery/gallery.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/com_ptr.h"
#include "dui/controls/paint_routines.h"
#include "dui/core/drawing.h"
#include "dui/core/host.h"

namespace tandrel::gallery {

namespace {

// Finds GDI+'s PNG encoder once, in the static initialiser. Later calls return the cached pointer,
// or null if the encoder list could not be read or has no image/png entry. The buffer is static
// because the returned CLSID pointer points into it and must stay valid after the lambda returns.
const CLSID* PngEncoder() {
  static std::vector<std::uint8_t> buffer;
  static const CLSID* found = []() -> const CLSID* {
    UINT count = 0, size = 0;
    gp::GdipGetImageEncodersSize(&count, &size);
    buffer.resize(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (gp::GdipGetImageEncoders(count, size, codecs) != Gdiplus::Ok) return nullptr;
    for (UINT i = 0; i < count; ++i) {
      if (std::wstring_view(codecs[i].MimeType) == L"image/png") return &codecs[i].Clsid;
    }
    return nullptr;
  }();
  return found;
}

// Encodes the image into a growing in-memory stream and copies its bytes out; any failed step
// yields an empty vector.
std::vector<std::uint8_t> PngBytes(Gdiplus::GpImage* image) {
  const CLSID* png = PngEncoder();
  ComPtr<IStream> stream;
  if (png == nullptr || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) ||
      gp::GdipSaveImageToStream(image, stream.get(), png, nullptr) != Gdiplus::Ok) {
    return {};
  }
  HGLOBAL block = nullptr;
  // Stat gives the encoded length; the global block under the stream may be larger, so the block's
  // size is not used.
  STATSTG stat{};
  if (FAILED(GetHGlobalFromStream(stream.get(), &block)) ||
      FAILED(stream->Stat(&stat, STATFLAG_NONAME))) {
    return {};
  }
  LockedGlobal locked(block);
  const auto* data = static_cast<const std::uint8_t*>(locked.data());
  if (data == nullptr) return {};
  // The copy is taken while the stream, which owns the block, is still alive.
  return std::vector<std::uint8_t>(data, data + stat.cbSize.QuadPart);
}

}  // namespace

std::vector<std::uint8_t> SkinBytes() {
  BitmapHandle skin = gdip::CreateBitmap(kWindowWidth, kWindowHeight);
  GraphicsHandle graphics = gdip::GraphicsOnImage(skin.get());
  FillGradient(graphics.get(), Rect{0, 0, kWindowWidth + 1.0f, kWindowHeight + 1.0f}, 0xFFF4F7FB,
               0xFFD8E2EE, Gdiplus::LinearGradientModeVertical);
  // The dark band runs from x 380 to 521, under the right-hand column of samples at x 388 to 508.
  FillGradient(graphics.get(), Rect{380, 0, 140 + 1.0f, kWindowHeight + 1.0f},
               0xFF2B3A4F, 0xFF1B2533, Gdiplus::LinearGradientModeVertical);
  // The Graphics is released before the bitmap is encoded, as in each picture function here.
  graphics.reset();
  return PngBytes(skin.get());
}

std::vector<std::uint8_t> IconBytes() {
  BitmapHandle icon = gdip::CreateBitmap(16, 16);
  GraphicsHandle graphics = gdip::GraphicsOnImage(icon.get());
  gdip::SetDefaultQuality(graphics.get());
  SolidBrushHandle green = gdip::CreateSolidBrush(0xFF2E9E4F);
  // The disc is inset half a pixel and is 14.5 across, so its antialiased edge ends at 15 and
  // stays inside the 16 x 16 picture.
  gp::GdipFillEllipse(graphics.get(), green.get(), 0.5f, 0.5f, 14.5f, 14.5f);
  PenHandle white = MakePen(graphics.get(), 0xFFFFFFFF, 2.0f);
  const Gdiplus::PointF tick[] = {{4, 8}, {7, 11}, {12, 5}};
  gp::GdipDrawLines(graphics.get(), white.get(), tick, 3);
  graphics.reset();
  return PngBytes(icon.get());
}

std::vector<std::uint8_t> TileBytes() {
  BitmapHandle tile = gdip::CreateBitmap(12, 12);
  GraphicsHandle graphics = gdip::GraphicsOnImage(tile.get());
  gdip::SetDefaultQuality(graphics.get());
  PathHandle path = RoundedPath(Rect{0, 0, 12, 12}, 6);
  SolidBrushHandle fill = gdip::CreateSolidBrush(0xFFE3EEFA);
  gdip::FillPath(graphics.get(), fill.get(), path.get());
  DrawRoundedOutline(graphics.get(), Rect{0, 0, 12, 12}, 6, 0xFF3A6EA5);
  graphics.reset();
  return PngBytes(tile.get());
}

std::vector<std::uint32_t> ComposedPixels(ExHost& host) {
  // Redraws the whole logical area, then flushes GDI+ and GDI so all batched drawing has reached
  // the memory DC's bitmap before GetDIBits reads it.
  host.Compose(Rect{0, 0, host.LogicalWidth(), host.LogicalHeight()}, false);
  gp::GdipFlush(host.Graphics(), Gdiplus::FlushIntentionSync);
  GdiFlush();
  // These are device pixel counts, which differ from the logical size when the screen is scaled.
  const int w = host.DeviceWidth();
  const int h = host.DeviceHeight();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  auto* bitmap = static_cast<HBITMAP>(GetCurrentObject(host.MemoryDc(), OBJ_BITMAP));
  if (GetDIBits(host.MemoryDc(), bitmap, 0, static_cast<UINT>(h), pixels.data(), &info,
                DIB_RGB_COLORS) == 0) {
    // SavePixels treats an empty result as a failed save.
    return {};
  }
  return pixels;
}

bool SavePixels(std::vector<std::uint32_t>& pixels, int w, int h, const std::wstring& path) {
  if (pixels.empty()) return false;
  BitmapHandle view;
  // Wraps the pixels in place as premultiplied 32-bit ARGB with a stride of w * 4 bytes. The
  // vector must stay alive and unchanged until the save below finishes, and it is taken by
  // non-const reference because the scan0 pointer is non-const.
  if (gp::GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppPARGB,
                                    reinterpret_cast<BYTE*>(pixels.data()),
                                    view.put()) != Gdiplus::Ok) {
    return false;
  }
  const CLSID* png = PngEncoder();
  return png != nullptr &&
         gp::GdipSaveImageToFile(view.get(), path.c_str(), png, nullptr) == Gdiplus::Ok;
}

bool SaveComposed(ExHost& host, const std::wstring& path) {
  std::vector<std::uint32_t> pixels = ComposedPixels(host);
  return SavePixels(pixels, host.DeviceWidth(), host.DeviceHeight(), path);
}

}  // namespace tandrel::gallery
