// What the PNG of a folder icon costs to encode, and what it would cost otherwise: the program's encoder
// (`encodePng`) beside libpng at each zlib level with one filter or all of them, and libdeflate (which Debian
// packages) compressing the same filtered rows. Each reports the file's size ("bytes"), since a faster level
// that doubles the file costs the disk and every file manager that reads it. Icons as the folder styler draws
// them, at the sizes it draws (a glyph, an emoji, none).
#include "catalogue/IconsModel.h"
#include "platform/FolderIconStore.h"
#include "platform/PngEncoder.h"
#include "render/ColorizationService.h"
#include "storage/BundleResources.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <libdeflate.h>
#include <png.h>

#include <array>
#include <cstring>

using namespace pigmo;

namespace {

const QImage& folderIcon()
{
    static const QImage image = *ColorizationService::generateIcon(
        {HSL{20, 90, 55}, 0.8, IconsModel(BundleResources::directory()).lucideIcon(QStringLiteral("folder-git-2")), 170,
         IconStyle::vibrant()});
    return image;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// libpng's full interface at one zlib level and filter set.
QByteArray encodeWithLibpng(const QImage& source, int level, int filters)
{
    const QImage pixels = source.convertToFormat(QImage::Format_RGBA8888);
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(pixels.width()), png_uint_32(pixels.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_write_info(png, info);
    for (int y = 0; y < pixels.height(); ++y)
        png_write_row(png, pixels.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void appendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    const auto be32 = [&out](uint32_t value) {
        const std::array<char, 4> bytes{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        out.append(bytes.data(), 4);
    };
    be32(uint32_t(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    be32(uint32_t(libdeflate_crc32(0, out.constData() + start, size_t(out.size() - start))));
}

// The rows unfiltered or filtered with "up" (the single filter that suits a smooth icon best), compressed by
// libdeflate at `level`, framed as a PNG by hand.
QByteArray encodeWithLibdeflate(const QImage& source, int level, bool up)
{
    const QImage pixels = source.convertToFormat(QImage::Format_RGBA8888);
    const auto rowBytes = qsizetype(pixels.width()) * 4;
    QByteArray filtered((rowBytes + 1) * pixels.height(), Qt::Uninitialized);
    for (int y = 0; y < pixels.height(); ++y) {
        char* row = filtered.data() + (rowBytes + 1) * y;
        const uchar* line = pixels.constScanLine(y);
        row[0] = up ? 2 : 0;
        if (!up || y == 0) {
            std::memcpy(row + 1, line, size_t(rowBytes));
            continue;
        }
        const uchar* above = pixels.constScanLine(y - 1);
        for (qsizetype x = 0; x < rowBytes; ++x)
            row[1 + x] = char(line[x] - above[x]);
    }
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    QByteArray compressed(qsizetype(libdeflate_zlib_compress_bound(compressor, size_t(filtered.size()))),
                          Qt::Uninitialized);
    compressed.truncate(qsizetype(libdeflate_zlib_compress(compressor, filtered.constData(), size_t(filtered.size()),
                                                           compressed.data(), size_t(compressed.size()))));
    libdeflate_free_compressor(compressor);
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    const auto put32 = [&header](int at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = char(value >> (24 - 8 * i));
    };
    put32(0, uint32_t(pixels.width()));
    put32(4, uint32_t(pixels.height()));
    header[8] = 8; // bits per channel
    header[9] = 6; // RGBA
    appendChunk(out, "IHDR", header);
    appendChunk(out, "IDAT", compressed);
    appendChunk(out, "IEND", {});
    return out;
}

template <class Encode>
void encodeBenchmark(benchmark::State& state, Encode&& encode)
{
    const QImage& image = folderIcon();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray png = encode(image);
        bytes = png.size();
        benchmark::DoNotOptimize(png);
    }
    state.counters["bytes"] = double(bytes);
    state.counters["pixels"] = double(image.width()) * image.height();
}

void BM_EncodePngNow(benchmark::State& state)
{
    encodeBenchmark(state, [](const QImage& image) { return encodePng(image); });
}
BENCHMARK(BM_EncodePngNow)->Unit(benchmark::kMillisecond);

// Arguments: the zlib level and the filter (0 none, 1 sub, 2 up, 3 paeth, 4 all five, libpng choosing per row).
void BM_EncodeLibpng(benchmark::State& state)
{
    constexpr std::array<int, 5> filters{PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_PAETH,
                                         PNG_ALL_FILTERS};
    const int level = int(state.range(0));
    const int filter = filters[size_t(state.range(1))];
    encodeBenchmark(state, [&](const QImage& image) { return encodeWithLibpng(image, level, filter); });
}
BENCHMARK(BM_EncodeLibpng)
    ->ArgsProduct({{1, 3, 6}, {0, 1, 2, 3, 4}})
    ->ArgNames({"level", "filter"})
    ->Unit(benchmark::kMillisecond);

// Arguments: the level and the filter (0 none, 2 up).
void BM_EncodeLibdeflate(benchmark::State& state)
{
    const int level = int(state.range(0));
    const bool up = state.range(1) == 2;
    encodeBenchmark(state, [&](const QImage& image) { return encodeWithLibdeflate(image, level, up); });
}
BENCHMARK(BM_EncodeLibdeflate)
    ->ArgsProduct({{1, 3, 6}, {0, 2}})
    ->ArgNames({"level", "filter"})
    ->Unit(benchmark::kMillisecond);

// The name the icon store gives a folder's PNG, which hashes its content once for each PNG ("new"); naming
// the same PNG again (as its journal line, its change and its storing do) finds the hash.
void BM_StoredName(benchmark::State& state)
{
    const bool fresh = state.range(0) == 1;
    const QByteArray png = encodePng(folderIcon());
    for (auto _ : state) {
        const QByteArray named = fresh ? QByteArray(png.constData(), png.size()) : png;
        benchmark::DoNotOptimize(FolderIconStore::fileName(QStringLiteral("/home/ana/Music"), named));
    }
}
BENCHMARK(BM_StoredName)->Arg(1)->Arg(0)->ArgName("new")->Unit(benchmark::kMicrosecond);

} // namespace
